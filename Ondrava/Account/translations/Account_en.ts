<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Account</name>
    <message>
        <location filename="../AccountErrors.cpp" line="15"/>
        <source>邮箱或密码不对。</source>
        <translation>Wrong e-mail or password.</translation>
    </message>
    <message>
        <location filename="../AccountErrors.cpp" line="16"/>
        <source>验证码不对或已过期。</source>
        <translation>The code is wrong or has expired.</translation>
    </message>
    <message>
        <location filename="../AccountErrors.cpp" line="17"/>
        <source>请检查邮箱地址。</source>
        <translation>Please check the e-mail address.</translation>
    </message>
    <message>
        <location filename="../AccountErrors.cpp" line="18"/>
        <source>尝试次数太多，请稍后再试。</source>
        <translation>Too many attempts. Please try again later.</translation>
    </message>
    <message>
        <location filename="../AccountErrors.cpp" line="19"/>
        <source>邮件发送失败，请稍后再试。</source>
        <translation>The e-mail could not be sent. Please try again later.</translation>
    </message>
    <message>
        <location filename="../AccountErrors.cpp" line="21"/>
        <source>这个邮箱已经用密码注册过，请用邮箱和密码登录。</source>
        <translation>This e-mail is already registered with a password. Please sign in with e-mail and password.</translation>
    </message>
    <message>
        <location filename="../AccountErrors.cpp" line="22"/>
        <location filename="../AccountErrors.cpp" line="23"/>
        <source>登录没有完成，请再试一次。</source>
        <translation>The sign-in did not complete. Please try again.</translation>
    </message>
    <message>
        <location filename="../AccountErrors.cpp" line="28"/>
        <source>网络连接失败，请检查网络。</source>
        <translation>Network connection failed. Please check your network.</translation>
    </message>
    <message>
        <location filename="../AccountErrors.cpp" line="31"/>
        <source>服务暂时不可用，请稍后再试。</source>
        <translation>The service is unavailable. Please try again later.</translation>
    </message>
</context>
<context>
    <name>AccountActions</name>
    <message>
        <location filename="../AccountActions.qml" line="12"/>
        <source>家庭</source>
        <translation>Family</translation>
    </message>
    <message>
        <location filename="../AccountActions.qml" line="25"/>
        <source>修改密码</source>
        <translation>Change password</translation>
    </message>
    <message>
        <location filename="../AccountActions.qml" line="32"/>
        <source>正在退出同步圈…</source>
        <translation>Leaving the sync circle…</translation>
    </message>
    <message>
        <location filename="../AccountActions.qml" line="32"/>
        <location filename="../AccountActions.qml" line="51"/>
        <source>退出登录</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <location filename="../AccountActions.qml" line="41"/>
        <source>注销账号</source>
        <translation>Delete account</translation>
    </message>
    <message>
        <location filename="../AccountActions.qml" line="55"/>
        <source>退出登录后，这台设备会退出同步圈，其他设备的设备列表里不再有它。要保留这台设备上的数据吗？</source>
        <translation>After signing out, this device leaves the sync circle and disappears from your other devices’ lists. Keep the data on this device?</translation>
    </message>
    <message>
        <location filename="../AccountActions.qml" line="56"/>
        <source>这台设备也会退出家庭『%1』，家人的资料会从本机移除，重新登录后会自动回来。</source>
        <translation>This device also leaves the family “%1”; family members’ records are removed from this device and come back after you sign in again.</translation>
    </message>
    <message>
        <location filename="../AccountActions.qml" line="61"/>
        <source>退出并保留本机数据</source>
        <translation>Sign out and keep this device’s data</translation>
    </message>
    <message>
        <location filename="../AccountActions.qml" line="67"/>
        <source>退出并清除本机数据</source>
        <translation>Sign out and erase this device’s data</translation>
    </message>
    <message>
        <location filename="../AccountActions.qml" line="72"/>
        <location filename="../AccountActions.qml" line="104"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../AccountActions.qml" line="85"/>
        <source>没能通知到其他设备</source>
        <translation>Your other devices could not be told</translation>
    </message>
    <message>
        <location filename="../AccountActions.qml" line="90"/>
        <source>可能没有网络。仍然退出的话，其他设备上会暂时还显示这台设备，可以在那边把它移除。</source>
        <translation>There may be no network. If you sign out anyway, your other devices will still list this one for a while; you can remove it there.</translation>
    </message>
    <message>
        <location filename="../AccountActions.qml" line="94"/>
        <source>仍然退出</source>
        <translation>Sign out anyway</translation>
    </message>
</context>
<context>
    <name>AccountContent</name>
    <message>
        <location filename="../AccountContent.qml" line="34"/>
        <source>登录已失效，可能是在其他设备上修改了密码，或这台设备被移除了。请重新登录。</source>
        <translation>Your sign-in has expired: the password may have been changed on another device, or this device was removed. Please sign in again.</translation>
    </message>
    <message>
        <location filename="../AccountContent.qml" line="43"/>
        <source>这台设备正在用扫码配对的方式同步。登录岚朵账号后，在其他设备登录同一账号就能加入，原来的同步数据会保留。</source>
        <translation>This device syncs through a scanned pairing. After you sign in to a Velmor account, other devices join by signing in to the same account; the existing sync data stays.</translation>
    </message>
    <message>
        <location filename="../AccountContent.qml" line="74"/>
        <source>账号</source>
        <translation>Account</translation>
    </message>
</context>
<context>
    <name>AccountPageModel</name>
    <message>
        <location filename="../AccountPageModel.cpp" line="51"/>
        <source>今日已用：请求 %1 / %2，Token %3 / %4</source>
        <translation>Used today: requests %1 / %2, tokens %3 / %4</translation>
    </message>
    <message>
        <location filename="../AccountPageModel.cpp" line="164"/>
        <source>已退出登录，本机数据已保留</source>
        <translation>Signed out; data on this device was kept</translation>
    </message>
    <message>
        <location filename="../AccountPageModel.cpp" line="164"/>
        <source>已退出登录，并已清除本机数据</source>
        <translation>Signed out; data on this device was erased</translation>
    </message>
    <message>
        <location filename="../AccountPageModel.cpp" line="208"/>
        <source>密码已修改</source>
        <translation>Password changed</translation>
    </message>
    <message>
        <location filename="../AccountPageModel.cpp" line="281"/>
        <source>已登录，请选择这台设备怎么同步</source>
        <translation>Signed in. Choose how this device syncs</translation>
    </message>
    <message>
        <location filename="../AccountPageModel.cpp" line="285"/>
        <source>注册成功，已登录</source>
        <translation>Registered and signed in</translation>
    </message>
    <message>
        <location filename="../AccountPageModel.cpp" line="287"/>
        <source>密码已重置，已登录</source>
        <translation>Password reset, signed in</translation>
    </message>
    <message>
        <location filename="../AccountPageModel.cpp" line="289"/>
        <source>登录成功</source>
        <translation>Signed in</translation>
    </message>
</context>
<context>
    <name>AccountScreen</name>
    <message>
        <location filename="../AccountScreen.qml" line="12"/>
        <source>岚朵账号</source>
        <translation>Velmor account</translation>
    </message>
</context>
<context>
    <name>AccountSignedInHeader</name>
    <message>
        <location filename="../AccountSignedInHeader.qml" line="12"/>
        <source>家庭</source>
        <translation>Family</translation>
    </message>
    <message>
        <location filename="../AccountSignedInHeader.qml" line="15"/>
        <source>这台设备在家庭『%1』里，而这个账号已经有自己的同步数据。一个账号只能在一个家庭里：加入账号的同步前，这台设备要先退出这个家庭，家里的资料会在本机保留一份副本。</source>
        <translation>This device is in the family “%1”, while this account already has sync data of its own. An account can be in one family only: before joining the account’s sync, this device must leave the family; a copy of the family’s records stays on this device.</translation>
    </message>
    <message>
        <location filename="../AccountSignedInHeader.qml" line="31"/>
        <source>在其他设备上登录这个账号后，在已登录的设备上点「允许」，它就会加入同步。数据在本机加密，我们读不到。</source>
        <translation>Sign in to this account on another device, then tap “Allow” on a signed-in device and it joins the sync. Data is encrypted on your devices; we cannot read it.</translation>
    </message>
    <message>
        <location filename="../AccountSignedInHeader.qml" line="32"/>
        <source>在其他设备上登录这个账号，就会自动加入同步。数据在本机加密，只有你的密码能解开。</source>
        <translation>Sign in to this account on another device and it joins the sync by itself. Data is encrypted on your devices; only your password opens it.</translation>
    </message>
    <message>
        <location filename="../AccountSignedInHeader.qml" line="80"/>
        <location filename="../AccountSignedInHeader.qml" line="128"/>
        <location filename="../AccountSignedInHeader.qml" line="136"/>
        <source>退出家庭并加入账号的同步</source>
        <translation>Leave the family and join the account’s sync</translation>
    </message>
    <message>
        <location filename="../AccountSignedInHeader.qml" line="93"/>
        <source>这台设备和账号用的不是同一个同步圈，请选择保留哪一个。</source>
        <translation>This device and the account use different sync circles. Choose which one to keep.</translation>
    </message>
    <message>
        <location filename="../AccountSignedInHeader.qml" line="100"/>
        <source>切换到账号的同步（合并本机数据）</source>
        <translation>Switch to the account’s sync (merge this device’s data)</translation>
    </message>
    <message>
        <location filename="../AccountSignedInHeader.qml" line="108"/>
        <source>用本机的同步覆盖账号</source>
        <translation>Replace the account’s sync with this device’s</translation>
    </message>
    <message>
        <location filename="../AccountSignedInHeader.qml" line="144"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>AccountSignedOut</name>
    <message>
        <location filename="../AccountSignedOut.qml" line="44"/>
        <source>登录后多台设备自动同步，还能直接用岚朵云端模型。数据先在本机加密，我们读不到。</source>
        <translation>Once signed in, your devices sync by themselves and you can use the Velmor cloud model. Data is encrypted on your device first; we cannot read it.</translation>
    </message>
    <message>
        <location filename="../AccountSignedOut.qml" line="65"/>
        <source>更换</source>
        <translation>Change</translation>
    </message>
    <message>
        <location filename="../AccountSignedOut.qml" line="75"/>
        <source>邮箱</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <location filename="../AccountSignedOut.qml" line="89"/>
        <location filename="../AccountSignedOut.qml" line="90"/>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <location filename="../AccountSignedOut.qml" line="89"/>
        <source>设置密码</source>
        <translation>Set a password</translation>
    </message>
    <message>
        <location filename="../AccountSignedOut.qml" line="89"/>
        <source>新密码</source>
        <translation>New password</translation>
    </message>
    <message>
        <location filename="../AccountSignedOut.qml" line="90"/>
        <source>至少 8 位</source>
        <translation>At least 8 characters</translation>
    </message>
    <message>
        <location filename="../AccountSignedOut.qml" line="109"/>
        <location filename="../AccountSignedOut.qml" line="135"/>
        <source>邮箱验证码</source>
        <translation>E-mail code</translation>
    </message>
    <message>
        <location filename="../AccountSignedOut.qml" line="162"/>
        <source>我们无法替你恢复数据。重置后会用这台设备上的数据重新开始同步，其他设备需要重新登录。只存在其他设备上的数据，要在那台设备重新登录后才会同步过来。</source>
        <translation>We cannot recover your data for you. After the reset, sync starts over from this device’s data and your other devices must sign in again. Data that exists only on another device syncs once that device signs in again.</translation>
    </message>
    <message>
        <location filename="../AccountSignedOut.qml" line="180"/>
        <source>请稍候…</source>
        <translation>Please wait…</translation>
    </message>
    <message>
        <location filename="../AccountSignedOut.qml" line="180"/>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
    <message>
        <location filename="../AccountSignedOut.qml" line="181"/>
        <location filename="../AccountSignedOut.qml" line="183"/>
        <source>登录</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <location filename="../AccountSignedOut.qml" line="182"/>
        <source>注册</source>
        <translation>Register</translation>
    </message>
    <message>
        <location filename="../AccountSignedOut.qml" line="183"/>
        <source>重置密码</source>
        <translation>Reset password</translation>
    </message>
    <message>
        <location filename="../AccountSignedOut.qml" line="194"/>
        <source>使用验证码登录</source>
        <translation>Sign in with a code</translation>
    </message>
    <message>
        <location filename="../AccountSignedOut.qml" line="199"/>
        <source>忘记密码</source>
        <translation>Forgot password</translation>
    </message>
    <message>
        <location filename="../AccountSignedOut.qml" line="208"/>
        <source>使用密码登录</source>
        <translation>Sign in with password</translation>
    </message>
</context>
<context>
    <name>ChangePasswordSheet</name>
    <message>
        <location filename="../ChangePasswordSheet.qml" line="21"/>
        <source>修改密码</source>
        <translation>Change password</translation>
    </message>
    <message>
        <location filename="../ChangePasswordSheet.qml" line="27"/>
        <source>当前密码</source>
        <translation>Current password</translation>
    </message>
    <message>
        <location filename="../ChangePasswordSheet.qml" line="33"/>
        <source>新密码</source>
        <translation>New password</translation>
    </message>
    <message>
        <location filename="../ChangePasswordSheet.qml" line="34"/>
        <source>至少 8 位</source>
        <translation>At least 8 characters</translation>
    </message>
    <message>
        <location filename="../ChangePasswordSheet.qml" line="41"/>
        <source>其他设备需要重新登录，本机数据不受影响。</source>
        <translation>Your other devices must sign in again; data on this device is not affected.</translation>
    </message>
    <message>
        <location filename="../ChangePasswordSheet.qml" line="56"/>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <location filename="../ChangePasswordSheet.qml" line="63"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CloudAccount</name>
    <message>
        <source>那台设备发来的核对信息和它的请求对不上，这次加入请求已作废。如果是你自己在登录，请在那台设备上重试。</source>
        <translation>What that device sent does not match its request, so this request to join is void. If it is you signing in, try again on that device.</translation>
    </message>
    <message>
        <source>这台设备的密钥和先前记下的不一样，没有允许。</source>
        <translation>This device's key differs from the one recorded for it before, so it was not allowed in.</translation>
    </message>
    <message>
        <location filename="../CloudAccount.cpp" line="113"/>
        <source>Google 账号</source>
        <translation>Google account</translation>
    </message>
    <message>
        <location filename="../CloudAccount.cpp" line="113"/>
        <source>Apple 账号</source>
        <translation>Apple account</translation>
    </message>
    <message>
        <location filename="../CloudAccount.cpp" line="502"/>
        <source>账号已注销。中继上的同步数据还没删掉，下次启动时会再试。</source>
        <translation>Account deleted. The sync data on the relay is not deleted yet; it is tried again at the next start.</translation>
    </message>
    <message>
        <location filename="../CloudAccount.cpp" line="809"/>
        <source>账号里的同步密钥打不开，请重新登录。</source>
        <translation>The sync key in the account cannot be opened. Please sign in again.</translation>
    </message>
    <message>
        <location filename="../CloudAccount.cpp" line="1026"/>
        <source>已加入同步</source>
        <translation>Joined the sync</translation>
    </message>
    <message>
        <location filename="../CloudAccount.cpp" line="1078"/>
        <source>已允许『%1』加入。请在那台设备上核对确认码 %2。</source>
        <translation>“%1” was allowed to join. Check the confirmation code %2 on that device.</translation>
    </message>
    <message>
        <source>两边的确认码不一致，这台设备没有加入。请在允许的那台设备上点「不一致」，同步密钥会随即更换。</source>
        <translation>The confirmation codes differ, so this device did not join. On the device that allowed it, tap “Don’t match”: the sync key changes at once.</translation>
    </message>
    <message>
        <source>同步密钥已经更换，那台设备已被移出同步</source>
        <translation>The sync key has been changed and that device is out of sync</translation>
    </message>
    <message>
        <source>账号里的同步密钥是旧的（有人把它换回了早先的版本），没有采用。</source>
        <translation>The sync key in the account is an old one (someone put back an earlier version), so it was not used.</translation>
    </message>
    <message>
        <source>账号里的同步密钥是一台已经移除的设备放上去的，没有采用。请修改账号密码，让它再也放不上来。</source>
        <translation>The sync key in the account was put there by a device that has been removed, so it was not used. Change the account password so that it cannot put one there again.</translation>
    </message>
    <message>
        <source>账号同步换了新的保护方式：请输入一次账号密码。</source>
        <translation>Account sync is protected in a new way: enter the account password once.</translation>
    </message>
</context>
<context>
    <name>CloudClient</name>
    <message>
        <location filename="../CloudClient.cpp" line="99"/>
        <source>没有设置岚朵服务地址</source>
        <translation>No Velmor server address is set</translation>
    </message>
    <message>
        <location filename="../CloudClient.cpp" line="106"/>
        <source>岚朵服务地址无效：%1</source>
        <translation>Invalid Velmor server address: %1</translation>
    </message>
    <message>
        <location filename="../CloudClient.cpp" line="111"/>
        <source>岚朵服务必须使用 https 地址（本机除外）</source>
        <translation>The Velmor server needs an https address (except on this machine)</translation>
    </message>
</context>
<context>
    <name>CloudProviderNote</name>
    <message>
        <location filename="../CloudProviderNote.qml" line="18"/>
        <source>不用填 API Key，每天有免费额度。和同步不同，每次请求需要的内容会经过岚朵服务和模型服务商，这样模型才能回答；岚朵服务不保存、不记录这些内容。数字资产里的密码不会发送。</source>
        <translation>No API key needed, with a free daily allowance. Unlike sync, what each request needs passes through the Velmor service and the model provider so the model can answer; the Velmor service neither keeps nor logs it. Passwords in your digital assets are never sent.</translation>
    </message>
    <message>
        <location filename="../CloudProviderNote.qml" line="27"/>
        <source>已登录：%1</source>
        <translation>Signed in: %1</translation>
    </message>
    <message>
        <location filename="../CloudProviderNote.qml" line="35"/>
        <source>登录后使用</source>
        <translation>Sign in to use</translation>
    </message>
    <message>
        <location filename="../CloudProviderNote.qml" line="55"/>
        <source>完成</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>CloudProviderScreen</name>
    <message>
        <location filename="../CloudProviderScreen.qml" line="43"/>
        <source>设为当前</source>
        <translation>Make current</translation>
    </message>
    <message>
        <location filename="../CloudProviderScreen.qml" line="46"/>
        <source>已切换到 %1</source>
        <translation>Switched to %1</translation>
    </message>
    <message>
        <location filename="../CloudProviderScreen.qml" line="54"/>
        <source>岚朵账号</source>
        <translation>Velmor account</translation>
    </message>
</context>
<context>
    <name>DeleteAccountSheet</name>
    <message>
        <location filename="../DeleteAccountSheet.qml" line="23"/>
        <location filename="../DeleteAccountSheet.qml" line="61"/>
        <source>注销账号</source>
        <translation>Delete account</translation>
    </message>
    <message>
        <location filename="../DeleteAccountSheet.qml" line="30"/>
        <source>账号、加密的同步密钥、中继上的同步数据和用量记录都会删除，所有设备停止同步。各设备上的本机数据保留。</source>
        <translation>The account, the encrypted sync key, the sync data on the relay and the usage records are deleted, and all devices stop syncing. The data on each device stays.</translation>
    </message>
    <message>
        <location filename="../DeleteAccountSheet.qml" line="38"/>
        <source>你也会退出家庭『%1』，家里的资料在本机保留一份副本。</source>
        <translation>You will also leave the family “%1”; a copy of the family’s records stays on this device.</translation>
    </message>
    <message>
        <location filename="../DeleteAccountSheet.qml" line="45"/>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <location filename="../DeleteAccountSheet.qml" line="68"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>LinkPromptModel</name>
    <message numerus="yes">
        <source>有 %n 台设备想加入你的同步</source>
        <translation>
            <numerusform>%n device wants to join your sync</numerusform>
            <numerusform>%n devices want to join your sync</numerusform>
        </translation>
    </message>
    <message>
        <source>如果是你自己刚在另一台设备上登录，请点「是我」，然后核对两边显示的核对码。如果不是你，请拒绝。</source>
        <translation>If you just signed in on another device yourself, click “It’s me”, then compare the check codes both show. If it wasn’t you, decline.</translation>
    </message>
    <message numerus="yes">
        <source>同时有 %n 个加入请求，其中可能有人冒充。请只选你自己刚才登录的那台设备，其余的拒绝。</source>
        <translation>
            <numerusform>There is %n request to join at once; someone may be posing as you. Pick only the device you just signed in on yourself and decline the rest.</numerusform>
            <numerusform>There are %n requests to join at once; someone may be posing as you. Pick only the device you just signed in on yourself and decline the rest.</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../LinkPromptModel.cpp" line="73"/>
        <source>『%1』想加入你的同步</source>
        <translation>“%1” wants to join your sync</translation>
    </message>
    <message>
        <location filename="../LinkPromptModel.cpp" line="81"/>
        <source>核对码 %1。请确认和那台设备上显示的一致。如果不是你自己在登录，请拒绝。</source>
        <translation>Code %1. Check that it matches the one on that device. If you are not signing in yourself, decline.</translation>
    </message>
    <message>
        <location filename="../LinkPromptModel.cpp" line="84"/>
        <source>这台电脑上没法验证你的身份（%1），所以不能允许加入。</source>
        <translation>Your identity cannot be verified on this computer (%1), so the request cannot be allowed.</translation>
    </message>
    <message>
        <location filename="../LinkPromptModel.cpp" line="102"/>
        <source>允许『%1』加入同步</source>
        <translation>Allow “%1” to join the sync</translation>
    </message>
    <message>
        <location filename="../LinkPromptModel.cpp" line="112"/>
        <source>已允许『%1』加入</source>
        <translation>“%1” was allowed to join</translation>
    </message>
    <message>
        <source>正在和那台设备交换核对码…</source>
        <translation>Exchanging the check code with that device…</translation>
    </message>
</context>
<context>
    <name>LinkAllowedAlert</name>
    <message>
        <location filename="../LinkAllowedAlert.qml" line="24"/>
        <source>好</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>不一致</source>
        <translation>Don’t match</translation>
    </message>
</context>
<context>
    <name>LinkRequestAlert</name>
    <message>
        <source>是我</source>
        <translation>It’s me</translation>
    </message>
    <message>
        <source>是我：%1</source>
        <translation>It’s me: %1</translation>
    </message>
    <message>
        <source>全部拒绝</source>
        <translation>Decline all</translation>
    </message>
    <message>
        <location filename="../LinkRequestAlert.qml" line="24"/>
        <source>允许</source>
        <translation>Allow</translation>
    </message>
    <message>
        <location filename="../LinkRequestAlert.qml" line="30"/>
        <source>拒绝</source>
        <translation>Decline</translation>
    </message>
</context>
<context>
    <name>LinkWaitCard</name>
    <message>
        <location filename="../LinkWaitCard.qml" line="34"/>
        <source>确认码 %1：和允许的那台设备上显示的一致吗？</source>
        <translation>Confirmation code %1: does it match the one on the device that allowed this one?</translation>
    </message>
    <message>
        <location filename="../LinkWaitCard.qml" line="35"/>
        <source>在你已登录的其他设备上确认</source>
        <translation>Confirm on another device where you are signed in</translation>
    </message>
    <message>
        <location filename="../LinkWaitCard.qml" line="43"/>
        <source>在已登录这个账号的手机或电脑上打开岚朵，会看到加入请求。请确认那边显示的核对码和这里一致，然后点「允许」。</source>
        <translation>Open Velmor on a phone or computer signed in to this account to see the join request. Check that the code shown there matches this one, then tap “Allow”.</translation>
    </message>
    <message>
        <location filename="../LinkWaitCard.qml" line="52"/>
        <source>核对码</source>
        <translation>Code</translation>
    </message>
    <message>
        <location filename="../LinkWaitCard.qml" line="74"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../LinkWaitCard.qml" line="83"/>
        <source>一致，加入</source>
        <translation>They match, join</translation>
    </message>
    <message>
        <location filename="../LinkWaitCard.qml" line="88"/>
        <source>不一致</source>
        <translation>They differ</translation>
    </message>
    <message>
        <location filename="../LinkWaitCard.qml" line="104"/>
        <source>没有收到确认：请求被拒绝或已过期。</source>
        <translation>No confirmation: the request was declined or has expired.</translation>
    </message>
    <message>
        <location filename="../LinkWaitCard.qml" line="109"/>
        <source>再试一次</source>
        <translation>Try again</translation>
    </message>
</context>
<context>
    <name>OAuthSignIn</name>
    <message>
        <location filename="../OAuthSignIn.cpp" line="200"/>
        <source>登录完成，可以回到岚朵了。</source>
        <translation>Signed in. You can go back to Velmor now.</translation>
    </message>
</context>
<context>
    <name>ServerAddressForm</name>
    <message>
        <location filename="../ServerAddressForm.qml" line="19"/>
        <source>先填写岚朵服务器的地址（https，或本机的 http 地址），账号和同步都通过它。</source>
        <translation>First enter the address of your Velmor server (https, or http on this machine); the account and sync go through it.</translation>
    </message>
    <message>
        <location filename="../ServerAddressForm.qml" line="26"/>
        <source>服务器地址</source>
        <translation>Server address</translation>
    </message>
    <message>
        <location filename="../ServerAddressForm.qml" line="42"/>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>SignInFlow</name>
    <message>
        <location filename="../SignInFlow.cpp" line="101"/>
        <source>正在发送验证码…</source>
        <translation>Sending the code…</translation>
    </message>
    <message>
        <location filename="../SignInFlow.cpp" line="102"/>
        <source>验证码已发送到 %1，10 分钟内有效。</source>
        <translation>Code sent to %1; valid for 10 minutes.</translation>
    </message>
    <message>
        <location filename="../SignInFlow.cpp" line="108"/>
        <source>正在发送…</source>
        <translation>Sending…</translation>
    </message>
    <message>
        <location filename="../SignInFlow.cpp" line="110"/>
        <source>重新发送</source>
        <translation>Resend</translation>
    </message>
    <message>
        <location filename="../SignInFlow.cpp" line="110"/>
        <source>%1 秒后重发</source>
        <translation>Resend in %1 s</translation>
    </message>
    <message>
        <location filename="../SignInFlow.cpp" line="199"/>
        <source>验证码发送失败：%1</source>
        <translation>Could not send the code: %1</translation>
    </message>
</context>
<context>
    <name>SocialSignIn</name>
    <message>
        <location filename="../SocialSignIn.cpp" line="94"/>
        <source>这个邮箱已经用密码注册过，请在下面用邮箱和密码登录。</source>
        <translation>This e-mail is already registered with a password. Please sign in with e-mail and password below.</translation>
    </message>
</context>
<context>
    <name>SocialSignInButtons</name>
    <message>
        <location filename="../SocialSignInButtons.qml" line="38"/>
        <source>或</source>
        <translation>or</translation>
    </message>
    <message>
        <location filename="../SocialSignInButtons.qml" line="81"/>
        <source>通过 Apple 继续</source>
        <translation>Continue with Apple</translation>
    </message>
    <message>
        <location filename="../SocialSignInButtons.qml" line="90"/>
        <source>通过 Google 继续</source>
        <translation>Continue with Google</translation>
    </message>
    <message>
        <location filename="../SocialSignInButtons.qml" line="108"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>UnlockSyncCard</name>
    <message>
        <source>正在核对密码…</source>
        <translation>Checking the password…</translation>
    </message>
    <message>
        <source>正在加入同步…</source>
        <translation>Joining sync…</translation>
    </message>
    <message>
        <source>可能需要一会儿，请不要关闭岚朵</source>
        <translation>This may take a while; please keep Velmor open</translation>
    </message>
    <message>
        <location filename="../UnlockSyncCard.qml" line="25"/>
        <source>输入密码开启同步</source>
        <translation>Enter your password to turn on sync</translation>
    </message>
    <message>
        <location filename="../UnlockSyncCard.qml" line="32"/>
        <source>你用验证码登录了这台设备。同步的数据是用密码加密的，输入一次密码后这台设备才会加入同步。</source>
        <translation>You signed in on this device with a code. Synced data is encrypted with your password; enter it once and this device joins the sync.</translation>
    </message>
    <message>
        <location filename="../UnlockSyncCard.qml" line="38"/>
        <location filename="../UnlockSyncCard.qml" line="39"/>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <location filename="../UnlockSyncCard.qml" line="54"/>
        <source>请稍候…</source>
        <translation>Please wait…</translation>
    </message>
    <message>
        <location filename="../UnlockSyncCard.qml" line="54"/>
        <source>开启同步</source>
        <translation>Turn on sync</translation>
    </message>
</context>
</TS>
