<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ConnectDeviceModel</name>
    <message>
        <source>这台新设备</source>
        <translation>This new device</translation>
    </message>
    <message>
        <source>把『%1』加入同步圈</source>
        <translation>Add “%1” to the sync circle</translation>
    </message>
</context>
<context>
    <name>ConnectDeviceSheet</name>
    <message>
        <source>连接新设备</source>
        <translation>Connect new device</translation>
    </message>
    <message>
        <source>这台设备还没有开启同步。先在「我的 → 多设备同步」里开启，再来连接新设备。</source>
        <translation>Sync is not on for this device. Turn it on under “Me → Multi-device sync” first, then connect a new device.</translation>
    </message>
    <message>
        <source>好</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>在新设备上打开岚朵：多设备同步 → 加入已有的同步圈，然后用这台设备扫描那里显示的二维码。</source>
        <translation>On the new device open Velmor: Multi-device sync → Join an existing sync circle, then scan the QR code shown there with this device.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>把『%1』加入同步圈？</source>
        <translation>Add “%1” to the sync circle?</translation>
    </message>
    <message>
        <source>加入后它能读取和修改同步圈里的全部数据，包括档案、证件、对话和记录。只确认你自己的设备。</source>
        <translation>Once joined, it can read and change all data in the sync circle, including profiles, documents, conversations and records. Only confirm your own devices.</translation>
    </message>
    <message>
        <source>同步密钥加密后才发出，只有那台设备能解开</source>
        <translation>The sync key is encrypted before it is sent; only that device can open it</translation>
    </message>
    <message>
        <source>加入</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>正在发送给『%1』…</source>
        <translation>Sending to “%1”…</translation>
    </message>
    <message>
        <source>已发送</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>稍等几秒，『%1』上会显示加入成功，然后开始下载同步圈的数据。</source>
        <translation>In a few seconds “%1” will show that it joined, then start downloading the circle's data.</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>二维码已过期</source>
        <translation>The QR code has expired</translation>
    </message>
    <message>
        <source>请在『%1』上重新生成二维码，再扫一次。</source>
        <translation>Generate a new QR code on “%1” and scan again.</translation>
    </message>
    <message>
        <source>这个二维码已经用过了</source>
        <translation>This QR code has already been used</translation>
    </message>
    <message>
        <source>如果『%1』还没有加入，请在它上面重新生成二维码。</source>
        <translation>If “%1” has not joined yet, generate a new QR code on it.</translation>
    </message>
    <message>
        <source>重新扫描</source>
        <translation>Scan again</translation>
    </message>
    <message>
        <source>没有发送成功</source>
        <translation>Not sent</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
</context>
<context>
    <name>DeviceList</name>
    <message>
        <source>版本 %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>很久未同步</source>
        <translation>Not synced for a long time</translation>
    </message>
    <message>
        <source>%1同步过</source>
        <translation>Synced %1</translation>
    </message>
    <message>
        <source>刚刚</source>
        <translation>Just now</translation>
    </message>
    <message>
        <source>%1 分钟前</source>
        <translation>%1 min ago</translation>
    </message>
    <message>
        <source>%1 小时前</source>
        <translation>%1 h ago</translation>
    </message>
    <message numerus="yes">
        <source>%n 天前</source>
        <translation>
            <numerusform>%n day ago</numerusform>
            <numerusform>%n days ago</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 条</source>
        <translation>%1</translation>
    </message>
</context>
<context>
    <name>DeviceListGroup</name>
    <message>
        <source>还没有其他设备加入</source>
        <translation>No other device has joined yet</translation>
    </message>
    <message>
        <source>在另一台设备上登录同一账号后，会出现在这里</source>
        <translation>Devices signed in to the same account will appear here</translation>
    </message>
</context>
<context>
    <name>DeviceRemovalModel</name>
    <message>
        <source>移除『%1』并清除它上面的数据</source>
        <translation>Remove “%1” and erase its data</translation>
    </message>
    <message numerus="yes">
        <source>移除『%1』和它加进来的 %n 台设备，并清除『%1』上的数据</source>
        <translation>
            <numerusform>Remove “%1” and the %n device it added, and erase the data on “%1”</numerusform>
            <numerusform>Remove “%1” and the %n devices it added, and erase the data on “%1”</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>移除『%1』和它加进来的 %n 台设备</source>
        <translation>
            <numerusform>Remove “%1” and the %n device it added</numerusform>
            <numerusform>Remove “%1” and the %n devices it added</numerusform>
        </translation>
    </message>
    <message>
        <source>以下旧版本设备也会断开，升级后登录岚朵账号即可重新加入：%1</source>
        <translation>These devices on older versions will also be disconnected; after updating, they can rejoin by signing in: %1</translation>
    </message>
    <message>
        <source>它也会被移出家庭『%1』。</source>
        <translation>It will also be removed from the family “%1”.</translation>
    </message>
    <message>
        <source>家庭</source>
        <translation>Family</translation>
    </message>
    <message>
        <source>移除『%1』</source>
        <translation>Remove “%1”</translation>
    </message>
    <message>
        <source>网络不通，稍后会自动完成移除</source>
        <translation>No network; the removal will finish automatically later</translation>
    </message>
    <message>
        <source>移除失败：%1</source>
        <translation>Removal failed: %1</translation>
    </message>
</context>
<context>
    <name>DeviceRemovalSheet</name>
    <message>
        <source>移除并清除『%1』？</source>
        <translation>Remove and erase “%1”?</translation>
    </message>
    <message>
        <source>它上面岚朵的记录、图片和模型服务的密钥会全部清除，清除后无法恢复。</source>
        <translation>Its Ondrava records, pictures and model service keys will all be erased. This cannot be undone.</translation>
    </message>
    <message>
        <source>移除并清除</source>
        <translation>Remove and erase</translation>
    </message>
    <message>
        <source>这些设备是它加进来的，也一起移除（不清除它们上面的数据）。认得的可以留下：</source>
        <translation>These devices were added by it and are removed with it (their data is not erased). Keep the ones you know:</translation>
    </message>
    <message>
        <source>移除『%1』？</source>
        <translation>Remove “%1”?</translation>
    </message>
    <message>
        <source>只移除</source>
        <translation>Remove only</translation>
    </message>
    <message>
        <source>移除并清除它上面的数据</source>
        <translation>Remove and erase its data</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>移除后它不再收到任何新数据，同步密钥会更换，它也会退出岚朵账号。</source>
        <translation>It will receive no new data, the sync key will change, and it will be signed out.</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>DeviceRow</name>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>重命名</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>正在移除…</source>
        <translation>Removing…</translation>
    </message>
</context>
<context>
    <name>EnterCodeField</name>
    <message>
        <source>输入对方的配对码</source>
        <translation>Enter the other device's pair code</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
</context>
<context>
    <name>JoinConfirmModel</name>
    <message>
        <source>这台设备上已经有数据</source>
        <translation>This device already has data</translation>
    </message>
    <message>
        <source>加入同步圈</source>
        <translation>Join sync circle</translation>
    </message>
    <message>
        <source>加入编号为 %1 的同步圈</source>
        <translation>Join sync circle %1</translation>
    </message>
    <message>
        <source>已加入，两边的数据正在合并</source>
        <translation>Joined; merging the data of both sides</translation>
    </message>
    <message>
        <source>已加入，正在下载同步圈的数据</source>
        <translation>Joined; downloading the sync circle's data</translation>
    </message>
</context>
<context>
    <name>JoinConfirmSheet</name>
    <message>
        <source>这台设备已加入同步圈</source>
        <translation>This device joined the sync circle</translation>
    </message>
    <message>
        <source>正在加入同步圈</source>
        <translation>Joining the sync circle</translation>
    </message>
    <message>
        <source>正在下载同步圈的数据，可能需要一会儿</source>
        <translation>Downloading the sync circle's data; this may take a while</translation>
    </message>
    <message>
        <source>同步圈编号 %1</source>
        <translation>Sync circle %1</translation>
    </message>
    <message>
        <source>这台设备已经在这个同步圈里了。</source>
        <translation>This device is already in this sync circle.</translation>
    </message>
    <message>
        <source>好</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>加入同步圈后，这台设备上原有的数据怎么处理？</source>
        <translation>After joining, what should happen to the data already on this device?</translation>
    </message>
    <message>
        <source>加入后，同步圈里的数据会下载到这台设备，之后在任何一台设备上的修改都会同步过来。</source>
        <translation>After joining, the circle's data is downloaded to this device, and changes on any device will sync here.</translation>
    </message>
    <message>
        <source>这台设备目前在另一个同步圈里，加入后将离开原来的同步圈。</source>
        <translation>This device is in another sync circle and will leave it on joining.</translation>
    </message>
    <message>
        <source>用同步圈的数据替换本机数据（推荐）</source>
        <translation>Replace this device's data with the circle's (recommended)</translation>
    </message>
    <message>
        <source>这台设备上现有的档案、记忆、对话和记录会被删除，换成同步圈里的数据。只影响这台设备，同步圈里其他设备的数据不会被删。</source>
        <translation>Profiles, memories, conversations and records on this device will be deleted and replaced with the circle's data. Only this device is affected; data on other devices is kept.</translation>
    </message>
    <message>
        <source>替换本机数据</source>
        <translation>Replace this device's data</translation>
    </message>
    <message>
        <source>合并两边的数据</source>
        <translation>Merge both sides' data</translation>
    </message>
    <message>
        <source>这台设备上的数据会加入同步圈，和其他设备的数据放在一起。两边各自录过的同一个人、同一份证件会出现两条，需要你手动删掉重复的。</source>
        <translation>This device's data joins the circle alongside the other devices' data. A person or document entered on both sides will appear twice; delete the duplicates yourself.</translation>
    </message>
    <message>
        <source>合并</source>
        <translation>Merge</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>数据端到端加密传输，服务器无法读取</source>
        <translation>Data is end-to-end encrypted; the server cannot read it</translation>
    </message>
    <message>
        <source>加入</source>
        <translation>Join</translation>
    </message>
</context>
<context>
    <name>PairApprovalView</name>
    <message>
        <source>「%1」请求加入同步圈</source>
        <translation>“%1” asks to join the sync circle</translation>
    </message>
    <message>
        <source>核对码</source>
        <translation>Check code</translation>
    </message>
    <message numerus="yes">
        <source>对方屏幕上显示的也是这 %n 位数字才继续</source>
        <translation>
            <numerusform>Continue only if the other screen shows the same %n digit</numerusform>
            <numerusform>Continue only if the other screen shows the same %n digits</numerusform>
        </translation>
    </message>
    <message>
        <source>正在发送…</source>
        <translation>Sending…</translation>
    </message>
    <message>
        <source>拒绝</source>
        <translation>Decline</translation>
    </message>
</context>
<context>
    <name>PairCodeCard</name>
    <message>
        <source>这台设备的配对码</source>
        <translation>This device's pair code</translation>
    </message>
    <message numerus="yes">
        <source>核对码 %1：对方确认时会看到同样的 %n 位数字</source>
        <translation>
            <numerusform>Check code %1: the other device shows the same %n digit when confirming</numerusform>
            <numerusform>Check code %1: the other device shows the same %n digits when confirming</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PairQRView</name>
    <message>
        <source>这台设备的二维码</source>
        <translation>This device's QR code</translation>
    </message>
</context>
<context>
    <name>PairViews</name>
    <message>
        <source>%1:%2 后更换 · 在另一台设备上输入它</source>
        <translation>Changes in %1:%2 · Enter it on your other device</translation>
    </message>
</context>
<context>
    <name>RenameDeviceSheet</name>
    <message>
        <source>这台设备的名字</source>
        <translation>This device's name</translation>
    </message>
    <message>
        <source>同步圈里的其他设备会看到这个名字。</source>
        <translation>Other devices in the sync circle will see this name.</translation>
    </message>
    <message>
        <source>例如：书房的电脑</source>
        <translation>For example: Study computer</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>ScanButtons</name>
    <message>
        <source>选择二维码图片</source>
        <translation>Choose QR code picture</translation>
    </message>
    <message>
        <source>图片 (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff)</source>
        <translation>Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff)</translation>
    </message>
</context>
<context>
    <name>SyncAccount</name>
    <message>
        <source>网络连接失败，请检查网络。</source>
        <translation>Network connection failed. Please check your network.</translation>
    </message>
    <message>
        <source>服务暂时不可用，请稍后再试。</source>
        <translation>The service is temporarily unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>登录岚朵账号后才能重建同步圈</source>
        <translation>Sign in to rebuild the sync circle</translation>
    </message>
</context>
<context>
    <name>SyncDetailModel</name>
    <message>
        <source>待上传的内容</source>
        <translation>Waiting to upload</translation>
    </message>
    <message>
        <source>同步详情</source>
        <translation>Sync details</translation>
    </message>
    <message>
        <source>已重建同步圈，其他设备稍后会自动跟上</source>
        <translation>The sync circle was rebuilt; your other devices will follow shortly</translation>
    </message>
    <message numerus="yes">
        <source>%n 张图片太大，没有同步</source>
        <translation>
            <numerusform>%n picture is too large and was not synced</numerusform>
            <numerusform>%n pictures are too large and were not synced</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SyncDetailSheet</name>
    <message>
        <source>同步服务器不收这么大的图片，它们只留在这台设备上</source>
        <translation>The sync server does not take pictures this large; they stay on this device only</translation>
    </message>
    <message>
        <source>正在统计…</source>
        <translation>Counting…</translation>
    </message>
    <message>
        <source>当前</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>同步圈编号</source>
        <translation>Sync circle number</translation>
    </message>
    <message>
        <source>同一账号的各台设备应当相同</source>
        <translation>Should be the same on every device of one account</translation>
    </message>
    <message>
        <source>已合并的修改批次</source>
        <translation>Merged change batches</translation>
    </message>
    <message>
        <source>还没下载的图片</source>
        <translation>Pictures not yet downloaded</translation>
    </message>
    <message>
        <source>等关联记录到达的</source>
        <translation>Waiting for linked records</translation>
    </message>
    <message>
        <source>比如证件先到了、它的主人还没到</source>
        <translation>For example, a document arrived before its owner</translation>
    </message>
    <message>
        <source>本机已同步的记录</source>
        <translation>Synced records on this device</translation>
    </message>
    <message>
        <source>还没有收到任何记录。如果其他设备上有数据，请在那台设备上打开岚朵，等它把数据上传完。</source>
        <translation>No records received yet. If another device has data, open Velmor there and let it finish uploading.</translation>
    </message>
    <message>
        <source>同步卡住了</source>
        <translation>Sync is stuck</translation>
    </message>
    <message>
        <source>比如移除一直显示「正在移除」、或一直提示同步密钥正在更新。重建会用这台设备的数据建一个新的同步圈，同一账号的其他设备会自动跟过来，各自的数据都会保留。</source>
        <translation>For example, a removal that keeps showing “Removing”, or a sync key that keeps updating. Rebuilding makes a new sync circle from this device's data; the other devices of the same account follow automatically and keep their data.</translation>
    </message>
    <message>
        <source>正在重建…</source>
        <translation>Rebuilding…</translation>
    </message>
    <message>
        <source>重建同步圈</source>
        <translation>Rebuild sync circle</translation>
    </message>
    <message>
        <source>这些修改已经保存在本机，联网后会自动上传到你的其他设备。</source>
        <translation>These changes are saved on this device and will upload to your other devices once online.</translation>
    </message>
    <message>
        <source>没有待上传的修改</source>
        <translation>No changes waiting to upload</translation>
    </message>
    <message>
        <source>用这台设备的数据重建同步圈？同一账号的其他设备会自动跟过来；没登录账号、用二维码加入的设备需要重新扫码加入。</source>
        <translation>Rebuild the sync circle from this device's data? Other devices of the same account follow automatically; devices that joined by QR code without signing in must scan again.</translation>
    </message>
</context>
<context>
    <name>SyncIllustration</name>
    <message>
        <source>手机</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>电脑</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>平板</source>
        <translation>Tablet</translation>
    </message>
    <message>
        <source>多设备同步示意：手机、电脑和平板通过加密中继互相同步。每台设备都存一份完整资料，改动加密后经中继互相送达，中继只看得到密文</source>
        <translation>Multi-device sync: phone, computer and tablet sync through an encrypted relay. Every device keeps a full copy; changes are encrypted and delivered through the relay, which sees only ciphertext</translation>
    </message>
    <message>
        <source>加密中继</source>
        <translation>Encrypted relay</translation>
    </message>
    <message>
        <source>每台设备都存一份完整资料，改动加密后经中继互相送达，中继只看得到密文</source>
        <translation>Every device keeps a full copy; changes are encrypted and delivered through the relay, which sees only ciphertext</translation>
    </message>
</context>
<context>
    <name>SyncKeyNoticesModel</name>
    <message>
        <source>这台设备换了新密钥。请在另一台设备上把它重新连接进同步（扫码或输入配对码）。</source>
        <translation>This device has new keys. Connect it to sync again from another device (scan the code or enter the pair code).</translation>
    </message>
    <message>
        <source>同步密钥已更换，正在等你的其他设备完成更换，完成后这台设备会自动恢复同步。</source>
        <translation>The sync key was changed. Waiting for your other devices to finish; this device will resume syncing automatically.</translation>
    </message>
    <message>
        <source>这台设备已被移出同步，请重新登录。</source>
        <translation>This device was removed from sync. Please sign in again.</translation>
    </message>
    <message>
        <source>立即检查</source>
        <translation>Check now</translation>
    </message>
    <message>
        <source>重新登录</source>
        <translation>Sign in again</translation>
    </message>
    <message>
        <source>还在等其他设备完成更换。等了很久的话，在另一台设备的「同步详情」里点「重建同步圈」</source>
        <translation>Still waiting for other devices to finish. If it takes very long, tap “Rebuild sync circle” in “Sync details” on another device</translation>
    </message>
    <message>
        <source>已恢复同步</source>
        <translation>Sync resumed</translation>
    </message>
</context>
<context>
    <name>SyncSection</name>
    <message>
        <source>多设备同步</source>
        <translation>Multi-device sync</translation>
    </message>
    <message>
        <source>正在开启同步…</source>
        <translation>Turning on sync…</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>正在同步…</source>
        <translation>Syncing…</translation>
    </message>
    <message>
        <source>同步状态</source>
        <translation>Sync status</translation>
    </message>
    <message>
        <source>待上传</source>
        <translation>Waiting to upload</translation>
    </message>
    <message>
        <source>立即同步</source>
        <translation>Sync now</translation>
    </message>
    <message>
        <source>同步圈里的设备</source>
        <translation>Devices in the sync circle</translation>
    </message>
    <message>
        <source>选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>同步模型 API Key</source>
        <translation>Sync model API keys</translation>
    </message>
    <message>
        <source>默认不同步。开启后，Key 也会加密同步到同样开启了此项的设备</source>
        <translation>Off by default. When on, keys sync encrypted to devices that also turned this on</translation>
    </message>
    <message>
        <source>关闭同步</source>
        <translation>Turn off sync</translation>
    </message>
    <message>
        <source>同步在后台自动进行：打开 App、修改数据后几秒、网络恢复时都会同步一次。</source>
        <translation>Sync runs in the background: when the app opens, a few seconds after a change, and when the network returns.</translation>
    </message>
    <message>
        <source>关闭后这台设备不再同步。数据仍保留在本机，其他设备上的数据不受影响。之后登录岚朵账号即可重新同步。</source>
        <translation>This device will stop syncing. Its data stays here and the data on your other devices is not affected. Sign in again later to resume syncing.</translation>
    </message>
</context>
<context>
    <name>SyncSectionModel</name>
    <message>
        <source>这台设备</source>
        <translation>This device</translation>
    </message>
    <message>
        <source>上次没成功：%1，会自动重试</source>
        <translation>Last attempt failed: %1. It will retry automatically</translation>
    </message>
    <message>
        <source>未登记</source>
        <translation>Not registered</translation>
    </message>
    <message>
        <source>这台设备的版本较旧，升级后才能出现在设备清单里。</source>
        <translation>This device runs an older version; update it to appear in the device list.</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>上次没有成功：%1</source>
        <translation>Last attempt failed: %1</translation>
    </message>
    <message>
        <source>在其他设备上登录 %1，就能加入同步。</source>
        <translation>Sign in as %1 on your other devices to join sync.</translation>
    </message>
    <message>
        <source>已关闭同步</source>
        <translation>Sync is off</translation>
    </message>
</context>
<context>
    <name>SyncStatusText</name>
    <message>
        <source>等待首次同步</source>
        <translation>Waiting for the first sync</translation>
    </message>
    <message>
        <source>上次同步 %1</source>
        <translation>Last synced %1</translation>
    </message>
    <message>
        <source>正在和你的其他设备交换最新的修改</source>
        <translation>Exchanging the latest changes with your other devices</translation>
    </message>
</context>
<context>
    <name>SyncKeyNotices</name>
    <message>
        <source>重新配对</source>
        <translation>Pair again</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
</context>
<context>
    <name>SyncEngineScreens</name>
    <message>
        <source>同步已升级：其他设备要重新连接才能继续同步。请把它们更新到最新版本，再用这台设备扫它们的二维码。</source>
        <translation>Sync was upgraded: your other devices must connect again to keep syncing. Update them to the latest version, then scan their QR codes with this device.</translation>
    </message>
    <message>
        <source>%1 的版本较旧：它的修改照常同步，但同步服务器扣下或分开的记录它发现不了。请把它更新到最新版本。</source>
        <translation>%1 runs an older version: its changes sync as before, but it cannot tell what the sync server holds back or splits. Update it to the latest version.</translation>
    </message>
    <message>
        <source>%1 的版本太旧，它的修改不再同步：请把它更新到最新版本，再重新连接。</source>
        <translation>%1 runs a version that is too old, so its changes no longer sync: update it to the latest version, then connect it again.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
</context>
</TS>
