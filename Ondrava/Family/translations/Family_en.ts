<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>ClaimSelfModel</name>
    <message>
        <source>你名下的 %lld 份证件也会放进家庭，家里每个人都能看到和修改。</source>
        <translation>Your %lld documents will go into the family too; everyone in the family can see and change them.</translation>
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
        <translation>This is not an Ondrava QR code</translation>
    </message>
    <message>
        <source>这是添加设备的二维码，请在『设置 → 多设备同步 → 添加设备』里使用</source>
        <translation>This QR code adds a device. Use it in “Settings → Sync across devices → Add device”</translation>
    </message>
    <message>
        <source>这是添加设备的请求，请在『设置 → 多设备同步 → 添加设备』里确认</source>
        <translation>This request adds a device. Confirm it in “Settings → Sync across devices → Add device”</translation>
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
        <translation>On your family member&apos;s device, open Ondrava: Me → Family → Join family, then scan this code or enter the pairing code below.</translation>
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
        <source>或者用配对码</source>
        <translation>Or use the pairing code</translation>
    </message>
</context>
<context>
    <name>JoinFamilyModel</name>
    <message>
        <source>已经在家庭『%@』里。先退出才能加入另一个家庭。</source>
        <translation>Already in the family “%@”. Leave it first to join another family.</translation>
    </message>
    <message>
        <source>正在等 %@ 那台手机确认…</source>
        <translation>Waiting for the device showing %@ to confirm…</translation>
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
        <source>%@。先退出才能加入另一个家庭。</source>
        <translation>%@. Leave it first to join another family.</translation>
    </message>
    <message>
        <source>加入失败：%@</source>
        <translation>Joining failed: %@</translation>
    </message>
</context>
<context>
    <name>JoinFamilyScreen</name>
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
    <name>MacFamilyInviteSheet</name>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>MacFamilyLinkField</name>
    <message>
        <source>邀请链接</source>
        <translation>Invitation link</translation>
    </message>
    <message>
        <source>打开链接</source>
        <translation>Open link</translation>
    </message>
</context>
</TS>
