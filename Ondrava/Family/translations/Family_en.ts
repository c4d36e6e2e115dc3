<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>ClaimSelfModel</name>
    <message numerus="yes">
        <source>你名下的 %n 份证件也会放进家庭，家里每个人都能看到和修改。</source>
        <translation>
            <numerusform>Your document will go into the family too; everyone in the family can see and change it.</numerusform>
            <numerusform>Your %n documents will go into the family too; everyone in the family can see and change them.</numerusform>
        </translation>
    </message>
    <message>
        <source>没有成功：</source>
        <translation>That didn&apos;t work: </translation>
    </message>
</context>
<context>
    <name>ClaimSelfScreen</name>
    <message>
        <source>我是：</source>
        <translation>I am:</translation>
    </message>
    <message>
        <source>家里哪一位是你？选中后，这一位的证件就是「我的」证件。</source>
        <translation>Which one in the family is you? Their documents become “my” documents.</translation>
    </message>
    <message>
        <source>正在加载家庭成员信息</source>
        <translation>Loading the family members</translation>
    </message>
    <message>
        <source>家里的成员和档案马上就好</source>
        <translation>The family&apos;s members and records are almost ready</translation>
    </message>
    <message>
        <source>我不在列表里</source>
        <translation>I&apos;m not on the list</translation>
    </message>
    <message>
        <source>用我的个人资料新建一位</source>
        <translation>Add me from my own profile</translation>
    </message>
</context>
<context>
    <name>FamilyApprovalSheet</name>
    <message>
        <source>确认加入家庭</source>
        <translation>Confirm joining the family</translation>
    </message>
    <message>
        <source>加入后，家里的人和他们的证件都会出现在这台设备上，对方也能修改。只在确认是你的家人时继续。</source>
        <translation>Once joined, the family&apos;s people and their documents appear on that device, and it can change them. Continue only if this is your family.</translation>
    </message>
    <message>
        <source>允许</source>
        <translation>Allow</translation>
    </message>
</context>
<context>
    <name>FamilyLinkCheck</name>
    <message>
        <source>这不是家庭邀请链接</source>
        <translation>This is not a family invitation link</translation>
    </message>
</context>
<context>
    <name>FamilyScan</name>
    <message>
        <source>没有识别到二维码，请对准后重试</source>
        <translation>No QR code found. Aim at it and try again</translation>
    </message>
    <message>
        <source>这不是岚朵的二维码</source>
        <translation>This is not a Velmor QR code</translation>
    </message>
    <message>
        <source>这是添加设备的二维码，不是家庭邀请。在这台电脑上打开二维码里的链接，岚朵会转到添加设备</source>
        <translation>This QR code adds a device; it is not a family invitation. Open the link it holds on this computer and Velmor takes you to adding the device</translation>
    </message>
    <message>
        <source>这是添加自己设备的请求，不是加入家庭。新设备登录同一个岚朵账号就会加入同步：『设置 → 岚朵账号 → 多设备同步』</source>
        <translation>This request adds one of your own devices; it does not join the family. A new device joins sync once it signs in to the same Velmor account: “Settings → Velmor account → Sync across devices”</translation>
    </message>
    <message>
        <source>扫描家庭邀请</source>
        <translation>Scan a family invitation</translation>
    </message>
    <message>
        <source>把家人「邀请家人」页上的二维码放进框内</source>
        <translation>Fit the QR code from your family member&apos;s “Invite family” page in the frame</translation>
    </message>
</context>
<context>
    <name>InviteFamilyModel</name>
    <message>
        <source>『%@』已加入家庭『%@』</source>
        <translation>“%@” joined the family “%@”</translation>
    </message>
    <message>
        <source>家庭</source>
        <translation>Family</translation>
    </message>
    <message>
        <source>正在等待『%@』加入</source>
        <translation>Waiting for “%@” to join</translation>
    </message>
    <message>
        <source>没等到『%@』加入</source>
        <translation>“%@” did not join in time</translation>
    </message>
    <message>
        <source>家庭密钥在等待期间换了新的，『%@』收到的旧密钥已经不能加入。请重新邀请。</source>
        <translation>The family key changed while waiting: the old key “%@” received can no longer join. Invite them again.</translation>
    </message>
    <message>
        <source>那台设备可能没联网，或者需要重新扫码</source>
        <translation>That device may be offline, or the code needs to be scanned again</translation>
    </message>
    <message>
        <source>『%@』请求加入家庭『%@』</source>
        <translation>“%@” asks to join the family “%@”</translation>
    </message>
    <message>
        <source>允许「%@」加入家庭</source>
        <translation>allow “%@” to join the family</translation>
    </message>
    <message>
        <source>这个配对码已经用过了，请让家人重新输入</source>
        <translation>This pairing code has been used. Ask your family member to enter the new one</translation>
    </message>
    <message>
        <source>发送失败：%@</source>
        <translation>Sending failed: %@</translation>
    </message>
    <message>
        <source>有设备输入的配对码不对，已经换了一个新码。请让家人输入新的配对码。</source>
        <translation>A device entered the wrong pairing code, so a new code was made. Ask your family member to enter the new one.</translation>
    </message>
</context>
<context>
    <name>InviteFamilyScreen</name>
    <message>
        <source>邀请家人</source>
        <translation>Invite family</translation>
    </message>
    <message>
        <source>这台设备还没有加入家庭。</source>
        <translation>This device has not joined a family yet.</translation>
    </message>
    <message>
        <source>对方选好自己是谁后，就会出现在家庭成员里</source>
        <translation>They appear among the family members once they have picked who they are</translation>
    </message>
    <message>
        <source>家庭密钥正在更新</source>
        <translation>The family key is being updated</translation>
    </message>
    <message>
        <source>更新完成后就能邀请家人，请稍后再试</source>
        <translation>You can invite family once the update is done. Please try again later</translation>
    </message>
    <message>
        <source>在家人的手机上打开岚朵：我的 → 家庭 → 加入家庭，然后扫这个码，或者输入下面的配对码。</source>
        <translation>On your family member&apos;s device, open Velmor: Me → Family → Join family, then scan this code or enter the pairing code below.</translation>
    </message>
    <message>
        <source>还没有人加入</source>
        <translation>Nobody has joined yet</translation>
    </message>
    <message>
        <source>用家人的手机扫这个码</source>
        <translation>Scan this code with your family member&apos;s device</translation>
    </message>
    <message>
        <source>扫码或输入配对码的设备，都要等你在这里允许后才能加入</source>
        <translation>A device that scans this code or enters the pairing code joins only after you allow it here</translation>
    </message>
    <message>
        <source>或者用配对码</source>
        <translation>Or use the pairing code</translation>
    </message>
</context>
<context>
    <name>JoinFamilyModel</name>
    <message>
        <source>家人那台设备发来的配对数据不对，请让他换一个配对码。</source>
        <translation>The pairing data from your family member’s device is not right. Ask them for a new pairing code.</translation>
    </message>
    <message>
        <source>已发送，正在等家人那台设备回应…</source>
        <translation>Sent. Waiting for your family member’s device to respond…</translation>
    </message>
    <message>
        <source>先写上你的名字：家人会在家庭里看到它。</source>
        <translation>Enter your name first: your family will see it in the family.</translation>
    </message>
    <message>
        <source>已经在家庭『%@』里。先退出才能加入另一个家庭。</source>
        <translation>Already in the family “%@”. Leave it first to join another family.</translation>
    </message>
    <message>
        <source>正在等 %@ 那台手机确认…</source>
        <translation>Waiting for the device showing %@ to confirm…</translation>
    </message>
    <message>
        <source>正在等家庭『%@』的家人允许…</source>
        <translation>Waiting for someone in the family “%@” to let you in…</translation>
    </message>
    <message>
        <source>加入家庭『%@』？</source>
        <translation>Join the family “%@”?</translation>
    </message>
    <message>
        <source>已发送，请在家人的手机上确认。核对码是 %@，两边一致才继续。</source>
        <translation>Sent. Confirm it on your family member&apos;s device. The check code is %@; continue only if both sides match.</translation>
    </message>
    <message>
        <source>这个配对码已经被用过了。请让家人在「邀请家人」页上等它换一个新码再试。</source>
        <translation>This pairing code has already been used. Ask your family member to wait for a new code on the “Invite family” page and try again.</translation>
    </message>
    <message>
        <source>这个邀请已经被用过了。请让家人在「邀请家人」页上等二维码换新后再扫。</source>
        <translation>This invitation was already used. Ask your family member to wait on the “Invite family” page until the QR code changes, then scan it again.</translation>
    </message>
    <message>
        <source>尝试次数太多，请 10 分钟后再试。</source>
        <translation>Too many attempts. Please try again in 10 minutes.</translation>
    </message>
    <message>
        <source>发送失败：%@</source>
        <translation>Sending failed: %@</translation>
    </message>
    <message>
        <source>请检查网络</source>
        <translation>Please check the network</translation>
    </message>
    <message>
        <source>家人还没有确认。请让他在「邀请家人」页上确认，或重新输入配对码。</source>
        <translation>Your family member hasn&apos;t confirmed yet. Ask them to confirm on the “Invite family” page, or enter the pairing code again.</translation>
    </message>
    <message>
        <source>家人还没有允许。请让他在「邀请家人」页上允许，或重新扫码。</source>
        <translation>Your family member has not let you in yet. Ask them to allow it on the “Invite family” page, or scan the code again.</translation>
    </message>
    <message>
        <source>%@。先退出才能加入另一个家庭。</source>
        <translation>%@. Leave it first to join another family.</translation>
    </message>
    <message>
        <source>加入失败：%@</source>
        <translation>Joining failed: %@</translation>
    </message>
    <message>
        <source>这台设备的签名密钥读不出来：请先解锁系统钥匙串，再输入配对码。</source>
        <translation>This device’s signing key cannot be read. Unlock the system keyring first, then enter the pairing code.</translation>
    </message>
</context>
<context>
    <name>JoinFamilyScreen</name>
    <message>
        <source>你的名字</source>
        <translation>Your name</translation>
    </message>
    <message>
        <source>家人会在家庭里看到它，如：小红</source>
        <translation>Your family will see it, e.g. Alex</translation>
    </message>
    <message>
        <source>加入家庭</source>
        <translation>Join a family</translation>
    </message>
    <message>
        <source>正在加入家庭</source>
        <translation>Joining the family</translation>
    </message>
    <message>
        <source>正在下载家庭成员和家里的档案，可能需要一会儿</source>
        <translation>Downloading the family members and records; this may take a while</translation>
    </message>
    <message>
        <source>在家里已经加入的那台手机上打开：我的 → 家庭 → 邀请家人，然后扫那里的二维码，或者输入那里的配对码。</source>
        <translation>On a device already in the family, open Me → Family → Invite family, then scan the QR code there or enter its pairing code.</translation>
    </message>
    <message>
        <source>或者用二维码图片、邀请链接</source>
        <translation>Or use a QR code picture or an invitation link</translation>
    </message>
    <message>
        <source>加入</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FamilyInviteSheet</name>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>FamilyLinkField</name>
    <message>
        <source>邀请链接</source>
        <translation>Invitation link</translation>
    </message>
    <message>
        <source>打开链接</source>
        <translation>Open link</translation>
    </message>
</context>
<context>
    <name>Ondrava</name>
    <message numerus="yes">
        <source>%@ · %n 位成员</source>
        <translation>
            <numerusform>%@ · %n member</numerusform>
            <numerusform>%@ · %n members</numerusform>
        </translation>
    </message>
    <message>
        <source>%@会从家庭里移除，家里其他人将看不到他。已经同步到他们设备上的内容无法收回。</source>
        <translation>%@ will be taken out of the family and others in it will no longer see them. What already reached their devices cannot be taken back.</translation>
    </message>
    <message>
        <source>%@家</source>
        <translation>The %@ Family</translation>
    </message>
    <message numerus="yes">
        <source>%n 台设备</source>
        <translation>
            <numerusform>%n device</numerusform>
            <numerusform>%n devices</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 份证件</source>
        <translation>
            <numerusform>%n document</numerusform>
            <numerusform>%n documents</numerusform>
        </translation>
    </message>
    <message>
        <source>创建失败</source>
        <translation>Could not create the family</translation>
    </message>
    <message>
        <source>删除后，家里每个人的设备上都会删除%@和他的证件。</source>
        <translation>%@ and their documents will be removed from every family member&apos;s devices.</translation>
    </message>
    <message>
        <source>加入于 </source>
        <translation>Joined </translation>
    </message>
    <message>
        <source>和家人共用档案</source>
        <translation>Share records with your family</translation>
    </message>
    <message>
        <source>家庭</source>
        <translation>Family</translation>
    </message>
    <message>
        <source>已放进家庭『%@』</source>
        <translation>Added to the family “%@”</translation>
    </message>
    <message>
        <source>已移回私人</source>
        <translation>Moved back to private</translation>
    </message>
    <message>
        <source>我</source>
        <translation>Me</translation>
    </message>
    <message>
        <source>我的家</source>
        <translation>My family</translation>
    </message>
    <message numerus="yes">
        <source>把%@和他的 %n 份证件放进家庭『%@』？</source>
        <translation>
            <numerusform>Put %@ and their document into the family “%@”?</numerusform>
            <numerusform>Put %@ and their %n documents into the family “%@”?</numerusform>
        </translation>
    </message>
    <message>
        <source>把%@移回私人？</source>
        <translation>Move %@ back to private?</translation>
    </message>
    <message>
        <source>放进家庭</source>
        <translation>Add to family</translation>
    </message>
    <message>
        <source>放进家庭（%lld）</source>
        <translation>Add to family (%lld)</translation>
    </message>
    <message>
        <source>没有成功：</source>
        <translation>That didn&apos;t work: </translation>
    </message>
    <message>
        <source>移回私人</source>
        <translation>Move back to private</translation>
    </message>
    <message>
        <source>成员 · 还没有档案</source>
        <translation>Member · no record yet</translation>
    </message>
    <message>
        <source>上次同步没有成功：%@</source>
        <translation>The last sync did not work: %@</translation>
    </message>
    <message>
        <source>退出家庭『%@』？</source>
        <translation>Leave the family “%@”?</translation>
    </message>
    <message>
        <source>移出%@？</source>
        <translation>Remove %@?</translation>
    </message>
    <message>
        <source>已移出%@</source>
        <translation>Removed %@</translation>
    </message>
    <message>
        <source>移出失败：%@</source>
        <translation>Could not remove: %@</translation>
    </message>
    <message>
        <source>退出失败，请检查网络后重试</source>
        <translation>Could not leave. Check the network and try again.</translation>
    </message>
    <message>
        <source>已退出家庭</source>
        <translation>You left the family</translation>
    </message>
    <message>
        <source>你的『%1』版本较旧，放进家庭前请先升级它。</source>
        <translation>Your “%1” runs an older version. Update it before you put people into a family.</translation>
    </message>
</context>
<context>
    <name>CreateFamilyScreen</name>
    <message>
        <source>创建家庭</source>
        <translation>Create family</translation>
    </message>
    <message>
        <source>创建</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>家庭名</source>
        <translation>Family name</translation>
    </message>
    <message>
        <source>如：熊家</source>
        <translation>e.g. The Bears</translation>
    </message>
    <message>
        <source>放进家庭的人</source>
        <translation>People in the family</translation>
    </message>
    <message>
        <source>你的证件</source>
        <translation>Your documents</translation>
    </message>
    <message>
        <source>放进家庭的人和他的证件，家里每个人都能看到和修改。以后也可以在亲友的详情页里放进或移回。</source>
        <translation>Everyone in the family can see and change the people you put in and their documents. You can add or move people back later on their detail pages.</translation>
    </message>
</context>
<context>
    <name>FamilyAddSheet</name>
    <message>
        <source>添加到家庭</source>
        <translation>Add to family</translation>
    </message>
    <message>
        <source>从我的亲友中选</source>
        <translation>Choose from my people</translation>
    </message>
    <message>
        <source>可以选几个，TA 们的证件一起放进家庭</source>
        <translation>Pick several; their documents go into the family too</translation>
    </message>
    <message>
        <source>新建一个人</source>
        <translation>New person</translation>
    </message>
    <message>
        <source>直接建在家庭里</source>
        <translation>Created right in the family</translation>
    </message>
    <message>
        <source>选择亲友</source>
        <translation>Choose people</translation>
    </message>
    <message>
        <source>没有可以添加的亲友，都已经在家庭里了。</source>
        <translation>There is no one left to add; everyone is in the family already.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FamilyMemberScreen</name>
    <message>
        <source>TA 还没有在家庭里建立自己的档案。TA 在自己的设备上认领或新建「我」之后，这里会显示 TA 的资料。</source>
        <translation>They have no record of their own in the family yet. Once they claim or create “Me” on their device, their details show here.</translation>
    </message>
</context>
<context>
    <name>FamilyMergeCard</name>
    <message>
        <source>合并后，私人记录的证件放进家庭，空着的信息补上，私人记录删除。</source>
        <translation>Merging puts the private record&apos;s documents into the family, fills in what is missing and deletes the private record.</translation>
    </message>
    <message>
        <source>不是</source>
        <translation>No</translation>
    </message>
    <message>
        <source>合并</source>
        <translation>Merge</translation>
    </message>
</context>
<context>
    <name>FamilyPersonRow</name>
    <message>
        <source>在家庭里</source>
        <translation>In the family</translation>
    </message>
</context>
<context>
    <name>JoinedFamilyScreen</name>
    <message>
        <source>改家庭名</source>
        <translation>Rename family</translation>
    </message>
    <message>
        <source>还没选你是谁</source>
        <translation>You haven&apos;t picked yourself yet</translation>
    </message>
    <message>
        <source>从家里的人里选出你自己</source>
        <translation>Pick yourself among the family&apos;s people</translation>
    </message>
    <message>
        <source>成员</source>
        <translation>Members</translation>
    </message>
    <message>
        <source>家庭里的人</source>
        <translation>People in the family</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>正在加载家庭成员信息</source>
        <translation>Loading the family&apos;s members</translation>
    </message>
    <message>
        <source>家里的成员和档案马上就好</source>
        <translation>Members and records will be here in a moment</translation>
    </message>
    <message>
        <source>邀请家人</source>
        <translation>Invite family</translation>
    </message>
    <message>
        <source>退出家庭</source>
        <translation>Leave family</translation>
    </message>
    <message>
        <source>移出后他不再收到家里的更新。他的档案会留在家庭里；已经同步到他设备上的内容无法收回。</source>
        <translation>They will no longer get the family&apos;s updates. Their record stays in the family; what already reached their devices cannot be taken back.</translation>
    </message>
    <message>
        <source>移出</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保留一份副本到我的档案</source>
        <translation>Keep a copy in my records</translation>
    </message>
    <message>
        <source>全部删除</source>
        <translation>Delete all</translation>
    </message>
    <message>
        <source>全部删除？</source>
        <translation>Delete all?</translation>
    </message>
    <message>
        <source>你放进家庭的人和你自己的证件也会从你所有设备上删除，家里其他人那里仍会保留。</source>
        <translation>The people you put into the family and your own documents will be deleted from all your devices; others in the family keep theirs.</translation>
    </message>
</context>
<context>
    <name>MeTag</name>
    <message>
        <source>我</source>
        <translation>Me</translation>
    </message>
</context>
<context>
    <name>MemberRow</name>
    <message>
        <source>更多</source>
        <translation>More</translation>
    </message>
    <message>
        <source>移出</source>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>MoveInSheet</name>
    <message>
        <source>家里每个人都能看到和修改。</source>
        <translation>Everyone in the family can see and change them.</translation>
    </message>
    <message>
        <source>放进家庭</source>
        <translation>Add to family</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>NoFamilyScreen</name>
    <message>
        <source>家庭</source>
        <translation>Family</translation>
    </message>
    <message>
        <source>放进家庭的人和他的证件，家里每个人都能看到和修改。对话、记忆、记账等其他内容不会共享。</source>
        <translation>Everyone in the family can see and change the people you put in and their documents. Chats, memories, expenses and the rest are not shared.</translation>
    </message>
    <message>
        <source>创建家庭</source>
        <translation>Create family</translation>
    </message>
    <message>
        <source>加入家庭</source>
        <translation>Join family</translation>
    </message>
    <message>
        <source>家庭在几个人之间同步资料，需要先登录岚朵账号。登录后，你的其他设备也会自动加入同一个家庭。</source>
        <translation>A family syncs records between several people, so sign in to your Velmor account first. Your other devices then join the same family by themselves.</translation>
    </message>
    <message>
        <source>登录岚朵账号</source>
        <translation>Sign in to Velmor account</translation>
    </message>
</context>
<context>
    <name>OldDevicesNotice</name>
    <message>
        <source>这台设备已经不用了？移除它</source>
        <translation>Not using this device any more? Remove it</translation>
    </message>
</context>
<context>
    <name>PersonFamilyMenu</name>
    <message>
        <source>更多</source>
        <translation>More</translation>
    </message>
    <message>
        <source>移回私人</source>
        <translation>Move back to private</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>RenameFamilySheet</name>
    <message>
        <source>家庭名</source>
        <translation>Family name</translation>
    </message>
    <message>
        <source>如：熊家</source>
        <translation>e.g. The Bears</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>FamilySync</name>
    <message>
        <source>这台设备的密钥和先前记下的不一样，没有邀请。</source>
        <translation>This device's key differs from the one recorded for it before, so it was not invited.</translation>
    </message>
</context>
<context>
    <name>FamilyRow</name>
    <message>
        <source>家人</source>
        <translation>Family member</translation>
    </message>
</context>
</TS>
