<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>RelayClient</name>
    <message>
        <source>列表中的批次编号无效或顺序不对</source>
        <translation>The listing holds batch ids that are invalid or out of order</translation>
    </message>
    <message>
        <source>列表超出所请求的数量</source>
        <translation>The listing holds more batches than were asked for</translation>
    </message>
    <message>
        <source>同步密钥与服务器记录不符，请重新加入同步圈</source>
        <translation>The sync key does not match the server's record; please join the sync circle again</translation>
    </message>
    <message>
        <source>同步服务器地址无效：%1</source>
        <translation>The sync server address is not valid: %1</translation>
    </message>
    <message>
        <source>同步服务器必须使用 https 地址（本机除外）</source>
        <translation>The sync server needs an https address (except on this computer)</translation>
    </message>
    <message>
        <source>同步服务器暂时不可用（%1）</source>
        <translation>The sync server is unavailable for now (%1)</translation>
    </message>
    <message>
        <source>同步服务器的存储空间已满（%1）</source>
        <translation>The sync server&apos;s storage is full (%1)</translation>
    </message>
    <message>
        <source>同步服务器的回答无法读取</source>
        <translation>The sync server's answer cannot be read</translation>
    </message>
    <message>
        <source>回答过大</source>
        <translation>answer too large</translation>
    </message>
    <message>
        <source>批次编号无效</source>
        <translation>invalid batch id</translation>
    </message>
    <message>
        <source>没有设置同步服务器地址，同步不可用</source>
        <translation>No sync server address is set; sync is unavailable</translation>
    </message>
    <message>
        <source>等待超时</source>
        <translation>timed out</translation>
    </message>
    <message>
        <source>连不上同步服务器</source>
        <translation>Cannot reach the sync server</translation>
    </message>
    <message>
        <source>连不上同步服务器：%1</source>
        <translation>Cannot reach the sync server: %1</translation>
    </message>
</context>
<context>
    <name>SyncState</name>
    <message>
        <source>同步操作含有无法保存的数值</source>
        <translation>A sync operation holds a number that cannot be stored</translation>
    </message>
    <message>
        <source>同步记录写入失败</source>
        <translation>Writing the sync records failed</translation>
    </message>
    <message>
        <source>同步记录含有无法保存的数值</source>
        <translation>The sync records hold a number that cannot be stored</translation>
    </message>
    <message>
        <source>同步记录无法加密</source>
        <translation>The sync records cannot be encrypted</translation>
    </message>
    <message>
        <source>同步记录语句无法执行</source>
        <translation>A sync records statement cannot run</translation>
    </message>
    <message>
        <source>同步记录读取失败</source>
        <translation>Reading the sync records failed</translation>
    </message>
    <message>
        <source>数据库未打开</source>
        <translation>the database is not open</translation>
    </message>
    <message>
        <source>无法打开同步记录 %1：%2</source>
        <translation>Cannot open the sync records %1: %2</translation>
    </message>
    <message>
        <source>钥匙串不可用，无法保存同步记录的加密密钥</source>
        <translation>The keyring is unavailable; the sync records' key cannot be saved</translation>
    </message>
    <message>
        <source>钥匙串不可用，无法读取同步记录的加密密钥</source>
        <translation>The keyring is unavailable; the sync records' key cannot be read</translation>
    </message>
    <message>
        <source>钥匙串中的同步记录密钥已损坏</source>
        <translation>The sync records' key in the keyring is damaged</translation>
    </message>
</context>
<context>
    <name>FamilyError</name>
    <message>
        <source>没有这个人</source>
        <translation>There is no such person</translation>
    </message>
    <message>
        <source>不能移出自己，请用退出家庭</source>
        <translation>You cannot remove yourself; leave the family instead</translation>
    </message>
    <message>
        <source>这台设备还没有加入家庭</source>
        <translation>This device has not joined a family yet</translation>
    </message>
    <message>
        <source>家庭密钥正在更新，请稍后再试</source>
        <translation>The family key is being updated; please try again later</translation>
    </message>
    <message>
        <source>退出失败，请检查网络后重试</source>
        <translation>Leaving failed; check the network and try again</translation>
    </message>
    <message>
        <source>已经在家庭『%1』里</source>
        <translation>Already in the family “%1”</translation>
    </message>
    <message>
        <source>这是%1本人的档案，只有他自己能移回或删除。</source>
        <translation>This is %1’s own profile; only they can move it back or delete it.</translation>
    </message>
    <message>
        <source>你的另一台设备已经在家庭『%1』里</source>
        <translation>Another of your devices is already in the family “%1”</translation>
    </message>
</context>
<context>
    <name>SyncMerger</name>
    <message>
        <source>本地记录没有读全（%1），这次不同步，以免误删</source>
        <translation>The local records could not all be read (%1); nothing is synced this time so nothing is deleted by mistake</translation>
    </message>
</context>
<context>
    <name>SyncEngine</name>
    <message>
        <source>这台设备的密钥已经不在系统钥匙串里了，其他设备不再接受它的改动。请重新配对这台设备。</source>
        <translation>This device's keys are no longer in the system keyring, so your other devices no longer accept its changes. Please pair this device again.</translation>
    </message>
    <message>
        <source>系统钥匙串不可用，解锁后才能同步。</source>
        <translation>The system keyring is unavailable; sync resumes once it is unlocked.</translation>
    </message>
    <message>
        <source>没有设置同步服务器地址，同步不可用</source>
        <translation>No sync server address is set, so sync is unavailable</translation>
    </message>
    <message>
        <source>同步操作含有无法保存的数值</source>
        <translation>A sync change holds a value that cannot be saved</translation>
    </message>
    <message>
        <source>本机数据暂时无法读取，这次没有同步</source>
        <translation>The data on this computer could not be read, so nothing was synced this time</translation>
    </message>
    <message>
        <source>同步记录读取失败</source>
        <translation>The sync records could not be read</translation>
    </message>
    <message>
        <source>同步记录写入失败</source>
        <translation>The sync records could not be written</translation>
    </message>
    <message>
        <source>已下载 %1 条修改</source>
        <translation>Downloaded %1 changes</translation>
    </message>
    <message numerus="yes">
        <source>已上传 %n 条修改</source>
        <translation>
            <numerusform>Uploaded %n change</numerusform>
            <numerusform>Uploaded %n changes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>正在整理本机记录… 已整理 %n 条</source>
        <translation>
            <numerusform>Preparing the records on this computer… %n done</numerusform>
            <numerusform>Preparing the records on this computer… %n done</numerusform>
        </translation>
    </message>
    <message>
        <source>本机数据没能全部清除，没有加入同步</source>
        <translation>Not all data on this computer could be erased, so sync was not joined</translation>
    </message>
    <message>
        <source>系统钥匙串不可用，本机数据没有清除，也没有加入同步。解锁钥匙串后再试。</source>
        <translation>The system keyring is not available: nothing on this computer was erased and sync was not joined. Unlock the keyring and try again.</translation>
    </message>
    <message>
        <source>这台设备还没有开启同步</source>
        <translation>Sync is not turned on on this device</translation>
    </message>
    <message>
        <source>二维码里的公钥无效</source>
        <translation>The public key in the QR code is not valid</translation>
    </message>
    <message>
        <source>没有网络，联网后会自动同步</source>
        <translation>No network; sync resumes once you are online</translation>
    </message>
    <message>
        <source>网络错误：%1</source>
        <translation>Network error: %1</translation>
    </message>
    <message>
        <source>同步数据无法加密或解开</source>
        <translation>The sync data could not be sealed or opened</translation>
    </message>
    <message>
        <source>正在下载图片 %1/%2</source>
        <translation>Downloading pictures %1/%2</translation>
    </message>
    <message>
        <source>同步失败</source>
        <translation>Sync failed</translation>
    </message>
    <message>
        <source>数字资产</source>
        <translation>Digital assets</translation>
    </message>
    <message>
        <source>对话</source>
        <translation>Conversations</translation>
    </message>
    <message>
        <source>证件</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>记账</source>
        <translation>Expenses</translation>
    </message>
    <message>
        <source>家庭</source>
        <translation>Family</translation>
    </message>
    <message>
        <source>目标</source>
        <translation>Goals</translation>
    </message>
    <message>
        <source>健康记录</source>
        <translation>Health records</translation>
    </message>
    <message>
        <source>饮食</source>
        <translation>Meals</translation>
    </message>
    <message>
        <source>记忆</source>
        <translation>Memories</translation>
    </message>
    <message>
        <source>心情</source>
        <translation>Moods</translation>
    </message>
    <message>
        <source>笔记</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>亲友</source>
        <translation>People</translation>
    </message>
    <message>
        <source>还款计划</source>
        <translation>Repayment plans</translation>
    </message>
    <message>
        <source>个人信息</source>
        <translation>Personal details</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Reminders</translation>
    </message>
    <message>
        <source>首页卡片</source>
        <translation>Home cards</translation>
    </message>
    <message>
        <source>设备清单</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>设置与其他</source>
        <translation>Settings and other</translation>
    </message>
    <message>
        <source>不能移除本设备</source>
        <translation>This device cannot be removed</translation>
    </message>
    <message>
        <source>同步密钥正在更新，请稍后再试</source>
        <translation>The sync key is being updated; please try again later</translation>
    </message>
    <message>
        <source>设备 %1</source>
        <translation>Device %1</translation>
    </message>
    <message>
        <source>另一台设备</source>
        <translation>Another device</translation>
    </message>
    <message>
        <source>这台新设备的版本太旧：请先把它更新到最新版本，再让它显示二维码。</source>
        <translation>This new device runs an old version: update it to the latest version first, then have it show its QR code again.</translation>
    </message>
    <message>
        <source>二维码里的设备密钥和这台设备先前的不一样，没有连接。</source>
        <translation>The device key in the QR code differs from the one this device had before, so it was not connected.</translation>
    </message>
    <message>
        <source>同步服务器上少了『%1』的修改记录：可能有人动过服务器上的数据。</source>
        <translation>Changes from “%1” are missing on the sync server: someone may have tampered with the server's data.</translation>
    </message>
    <message>
        <source>同步服务器把『%1』早先的修改又发了一遍，已经忽略：可能有人动过服务器上的数据。</source>
        <translation>The sync server sent earlier changes from “%1” again; they were ignored. Someone may have tampered with the server's data.</translation>
    </message>
    <message>
        <source>『%1』的修改记录出现了两个不同的版本，已经忽略后来的那个：这台设备可能被还原过，或者有人冒用了它。</source>
        <translation>Two different versions of the changes from “%1” turned up; the later one was ignored. That device may have been restored from a backup, or someone is posing as it.</translation>
    </message>
    <message>
        <source>同步服务器没让『%1』看到这台设备更换同步密钥，它还在旧的同步圈里写：已经把这次更换重新发了一遍。可能有人动过服务器上的数据。</source>
        <translation>The sync server kept this device's change of the sync key from “%1”, which is still writing into the old circle. The change has been sent again. Someone may have tampered with the server's data.</translation>
    </message>
    <message>
        <source>岚朵账号里的同步密钥已经换过，同步服务器上却没有这次更换：可能有人动过服务器上的数据。输入账号密码后，这台设备会跟上新的同步圈。</source>
        <translation>The sync key in your Velmor account has changed, but the sync server shows no such change. Someone may have tampered with the server's data. Enter your account password and this device will follow into the new circle.</translation>
    </message>
    <message>
        <source>岚朵账号里的同步密钥已经换过，同步服务器上却没有这次更换：可能有人动过服务器上的数据。请在已经跟上的设备上重新连接这台设备。</source>
        <translation>The sync key in your Velmor account has changed, but the sync server shows no such change. Someone may have tampered with the server's data. Connect this device again from a device that has followed.</translation>
    </message>
    <message>
        <source>同步服务器给不同设备看的同步密钥更换不一样，把同步圈分成了两个：所有设备已经按同一个规则回到一个同步圈，这台设备在另一边写的修改会一起带过去。可能有人动过服务器上的数据。</source>
        <translation>The sync server showed the devices different changes of the sync key and split the circle in two. All devices have gone back into one circle by the same rule, and what this device wrote on the other side goes with it. Someone may have tampered with the server's data.</translation>
    </message>
    <message numerus="yes">
        <source>『%1』已经 %n 天没有同步了，其他设备一直在同步。如果它一直开着，可能是同步服务器扣下了它的修改，比如它更换同步密钥的记录。</source>
        <translation>
            <numerusform>“%1” has not synced for %n day while the other devices went on syncing. If it has been on all along, the sync server may be holding back its changes, such as a change of the sync key.</numerusform>
            <numerusform>“%1” has not synced for %n days while the other devices went on syncing. If it has been on all along, the sync server may be holding back its changes, such as a change of the sync key.</numerusform>
        </translation>
    </message>
    <message>
        <source>收到一份签名对不上的修改，已经丢弃：有人在冒用『%1』。</source>
        <translation>A change whose signature does not match was discarded: someone is posing as “%1”.</translation>
    </message>
</context>
<context>
    <name>RecordSyncSource</name>
    <message>
        <source>本机数据暂时无法读取，这次没有同步</source>
        <translation>The data on this computer could not be read, so nothing was synced this time</translation>
    </message>
    <message>
        <source>同步记录写入失败</source>
        <translation>The sync records could not be written</translation>
    </message>
    <message>
        <source>新对话</source>
        <translation>New chat</translation>
    </message>
</context>
<context>
    <name>PairCode</name>
    <message>
        <source>新设备</source>
        <translation>New device</translation>
    </message>
    <message>
        <source>找不到这个配对码：请核对家人手机上显示的码（它每 5 分钟换一次），或者先把家人那台设备更新到最新版本。</source>
        <translation>No such pairing code: check the code on your family member’s phone (it changes every 5 minutes), or update that device to the latest version first.</translation>
    </message>
</context>
</TS>
