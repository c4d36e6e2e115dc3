<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message>
        <source>依赖 %1 个 · 失守影响 %2 个</source>
        <translation>Depends on %1 · exposes %2 if lost</translation>
    </message>
    <message>
        <source>邮箱</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>社交</source>
        <translation>Social</translation>
    </message>
    <message>
        <source>AI 服务</source>
        <translation>AI services</translation>
    </message>
    <message>
        <source>开发者</source>
        <translation>Developer</translation>
    </message>
    <message>
        <source>金融支付</source>
        <translation>Finance &amp; payments</translation>
    </message>
    <message>
        <source>加密钱包</source>
        <translation>Crypto wallet</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>API 密钥</source>
        <translation>API keys</translation>
    </message>
    <message>
        <source>其他账号</source>
        <translation>Other accounts</translation>
    </message>
    <message>
        <source>安全笔记</source>
        <translation>Secure notes</translation>
    </message>
    <message>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>用户名</source>
        <translation>Username</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>手机号</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>网址</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>2FA 密钥</source>
        <translation>2FA secret</translation>
    </message>
    <message>
        <source>API Key</source>
        <translation>API key</translation>
    </message>
    <message>
        <source>机密文本</source>
        <translation>Secret text</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>验证 / 找回邮箱</source>
        <translation>Verification / recovery email</translation>
    </message>
    <message>
        <source>登录邮箱</source>
        <translation>Login email</translation>
    </message>
    <message>
        <source>第三方登录 (SSO)</source>
        <translation>Sign in with (SSO)</translation>
    </message>
    <message>
        <source>绑定手机号</source>
        <translation>Bound phone</translation>
    </message>
    <message>
        <source>2FA 验证</source>
        <translation>2FA</translation>
    </message>
    <message>
        <source>付款方式</source>
        <translation>Payment method</translation>
    </message>
    <message>
        <source>隶属于</source>
        <translation>Belongs to</translation>
    </message>
    <message>
        <source>同一邮箱 · 别名</source>
        <translation>Same mailbox · alias</translation>
    </message>
    <message>
        <source>其他依赖</source>
        <translation>Other dependency</translation>
    </message>
    <message>
        <source>作为验证邮箱</source>
        <translation>Verification email for</translation>
    </message>
    <message>
        <source>作为登录邮箱</source>
        <translation>Login email for</translation>
    </message>
    <message>
        <source>作为登录方式</source>
        <translation>Sign-in for</translation>
    </message>
    <message>
        <source>作为绑定手机</source>
        <translation>Bound phone for</translation>
    </message>
    <message>
        <source>提供 2FA</source>
        <translation>Provides 2FA for</translation>
    </message>
    <message>
        <source>为其付款</source>
        <translation>Pays for</translation>
    </message>
    <message>
        <source>包含</source>
        <translation>Contains</translation>
    </message>
    <message>
        <source>被依赖</source>
        <translation>Depended on by</translation>
    </message>
    <message>
        <source>查看数字资产</source>
        <translation>View digital assets</translation>
    </message>
    <message>
        <source>查看账号</source>
        <translation>View account</translation>
    </message>
    <message>
        <source>查看账号关系</source>
        <translation>View account relations</translation>
    </message>
    <message>
        <source>账号安全体检</source>
        <translation>Account security check</translation>
    </message>
    <message>
        <source>保存账号</source>
        <translation>Save account</translation>
    </message>
    <message>
        <source>关联账号</source>
        <translation>Link accounts</translation>
    </message>
    <message>
        <source>移除账号关系</source>
        <translation>Remove account relation</translation>
    </message>
    <message>
        <source>更新订阅额度</source>
        <translation>Update subscription quota</translation>
    </message>
    <message>
        <source>删除账号</source>
        <translation>Delete account</translation>
    </message>
</context>
<context>
    <name>VaultUnlockModel</name>
    <message>
        <source>设置主密码</source>
        <translation>Set master password</translation>
    </message>
    <message>
        <source>解锁机密内容</source>
        <translation>Unlock secrets</translation>
    </message>
    <message>
        <source>请稍候…</source>
        <translation>Please wait…</translation>
    </message>
    <message>
        <source>解锁</source>
        <translation>Unlock</translation>
    </message>
    <message>
        <source>主密码至少 8 位</source>
        <translation>The master password needs at least 8 characters</translation>
    </message>
    <message>
        <source>两次输入不一致</source>
        <translation>The two entries differ</translation>
    </message>
    <message>
        <source>主密码错误</source>
        <translation>Wrong master password</translation>
    </message>
    <message>
        <source>操作失败</source>
        <translation>The operation failed</translation>
    </message>
    <message>
        <source>数据暂时无法读取，请稍后再试</source>
        <translation>The data cannot be read right now; please try again later</translation>
    </message>
</context>
<context>
    <name>SecretFieldList</name>
    <message>
        <source>这个字段是用另一个主密码加密的（同步前在别的设备上设置的）。</source>
        <translation>This field was encrypted with another master password (set on another device before syncing).</translation>
    </message>
    <message>
        <source>这个字段无法解开。</source>
        <translation>This field cannot be opened.</translation>
    </message>
    <message>
        <source>代办进行中，为防止被截屏，暂时不能显示明文。</source>
        <translation>A task is running on your behalf; to keep it out of screenshots, plain text cannot be shown now.</translation>
    </message>
    <message>
        <source>已复制</source>
        <translation>Copied</translation>
    </message>
</context>
<context>
    <name>AssetSettingsModel</name>
    <message>
        <source>已锁定</source>
        <translation>Locked</translation>
    </message>
    <message>
        <source>主密码已修改</source>
        <translation>Master password changed</translation>
    </message>
    <message>
        <source>主密码至少 8 位</source>
        <translation>The master password needs at least 8 characters</translation>
    </message>
    <message>
        <source>两次输入不一致</source>
        <translation>The two entries differ</translation>
    </message>
    <message>
        <source>操作失败</source>
        <translation>The operation failed</translation>
    </message>
</context>
<context>
    <name>AssetEditorModel</name>
    <message>
        <source>新建资产</source>
        <translation>New asset</translation>
    </message>
    <message>
        <source>编辑「%1」</source>
        <translation>Edit “%1”</translation>
    </message>
    <message>
        <source>请填写名称</source>
        <translation>Please enter a name</translation>
    </message>
    <message>
        <source>主密码错误</source>
        <translation>Wrong master password</translation>
    </message>
    <message>
        <source>操作失败</source>
        <translation>The operation failed</translation>
    </message>
    <message>
        <source>保存后关联「%1」</source>
        <translation>Linked to “%1” on save</translation>
    </message>
    <message>
        <source>已加密，输入新值可替换</source>
        <translation>Encrypted; type a new value to replace it</translation>
    </message>
    <message>
        <source>%1 就是已录入的「%2」</source>
        <translation>%1 is the stored “%2”</translation>
    </message>
    <message>
        <source>「%1」里，%2。关联后，邮箱失守时会提示这个账号也受影响。</source>
        <translation>In “%1”, %2. Once linked, losing the mailbox will warn that this account is affected too.</translation>
    </message>
</context>
<context>
    <name>AssetDetailModel</name>
    <message>
        <source>操作失败</source>
        <translation>The operation failed</translation>
    </message>
    <message>
        <source>该关系已存在</source>
        <translation>This relation already exists</translation>
    </message>
    <message>
        <source>若失守会影响：%1</source>
        <translation>If lost, this affects: %1</translation>
    </message>
    <message>
        <source>密码强度较弱</source>
        <translation>Weak password</translation>
    </message>
    <message>
        <source>与其他账号使用相同密码</source>
        <translation>Same password as another account</translation>
    </message>
    <message>
        <source>被其他账号依赖，但没有记录 2FA</source>
        <translation>Other accounts depend on it, but no 2FA is recorded</translation>
    </message>
    <message>
        <source>一年以上没改过密码</source>
        <translation>Password unchanged for over a year</translation>
    </message>
    <message>
        <source>与「%1」互相依赖</source>
        <translation>Depends mutually on “%1”</translation>
    </message>
    <message>
        <source>别名</source>
        <translation>Alias</translation>
    </message>
    <message>
        <source>同一邮箱的其他地址</source>
        <translation>Other addresses of the same mailbox</translation>
    </message>
    <message>
        <source>此账号依赖</source>
        <translation>This account depends on</translation>
    </message>
    <message>
        <source>依赖此账号</source>
        <translation>Depend on this account</translation>
    </message>
    <message>
        <source>未命名</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>删除「%1」？</source>
        <translation>Delete “%1”?</translation>
    </message>
    <message>
        <source>帮我看看「%1」这个账号有什么风险，应该怎么做</source>
        <translation>What are the risks of my “%1” account, and what should I do?</translation>
    </message>
    <message numerus="yes">
        <source>失守会影响 %n 个账号</source>
        <translation>
            <numerusform>If lost, %n account is affected</numerusform>
            <numerusform>If lost, %n accounts are affected</numerusform>
        </translation>
    </message>
    <message>
        <source>未填写计划</source>
        <translation>No plan entered</translation>
    </message>
    <message>
        <source> / 月</source>
        <translation> / month</translation>
    </message>
    <message>
        <source>额度重置 </source>
        <translation>Quota resets </translation>
    </message>
    <message>
        <source>下次续费 </source>
        <translation>Next renewal </translation>
    </message>
</context>
<context>
    <name>AssetVault</name>
    <message>
        <source>开启系统身份验证解锁</source>
        <translation>Turn on unlocking with system authentication</translation>
    </message>
</context>
<context>
    <name>VaultUnlockSheet</name>
    <message>
        <source>主密码</source>
        <translation>Master password</translation>
    </message>
    <message>
        <source>再次输入</source>
        <translation>Enter again</translation>
    </message>
    <message>
        <source>主密码无法找回，忘记后机密字段也无法解开，请务必牢记。</source>
        <translation>The master password cannot be recovered; if you forget it, the secret fields cannot be opened. Keep it safe.</translation>
    </message>
    <message>
        <source>用系统身份验证解锁</source>
        <translation>Unlock with system authentication</translation>
    </message>
    <message>
        <source>密码和密钥都是加密的，岚朵永远读不到。</source>
        <translation>Passwords and keys are encrypted; the assistant can never read them.</translation>
    </message>
    <message>
        <source>主密码只保护机密字段（密码、2FA 密钥、API Key、助记词、私钥）。其他内容照常可看，岚朵也能读取和回答。</source>
        <translation>The master password protects only secret fields (passwords, 2FA keys, API keys, recovery phrases, private keys). Everything else stays readable, and Velmor can still read it and answer.</translation>
    </message>
</context>
<context>
    <name>AssetFieldRow</name>
    <message>
        <source>查看</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>隐藏</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>密钥格式无效（需 Base32）</source>
        <translation>Invalid secret (Base32 needed)</translation>
    </message>
</context>
<context>
    <name>AssetLibraryScreen</name>
    <message>
        <source>关系图谱</source>
        <translation>Relation graph</translation>
    </message>
    <message>
        <source>数字资产</source>
        <translation>Digital assets</translation>
    </message>
    <message>
        <source>新建资产</source>
        <translation>New asset</translation>
    </message>
    <message>
        <source>数字资产设置</source>
        <translation>Vault settings</translation>
    </message>
    <message>
        <source>搜索名称、登录名、标签</source>
        <translation>Search names, logins, tags</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>收藏</source>
        <translation>Favourites</translation>
    </message>
    <message>
        <source>安全体检</source>
        <translation>Security check</translation>
    </message>
    <message numerus="yes">
        <source>%n 个问题</source>
        <translation>
            <numerusform>%n issue</numerusform>
            <numerusform>%n issues</numerusform>
        </translation>
    </message>
    <message>
        <source>没有问题</source>
        <translation>No issues</translation>
    </message>
    <message>
        <source>还没有数字资产</source>
        <translation>No digital assets yet</translation>
    </message>
    <message>
        <source>主密码</source>
        <translation>Master password</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>搜索名称、账号、标签</source>
        <translation>Search names, accounts, tags</translation>
    </message>
    <message>
        <source>资产</source>
        <translation>Assets</translation>
    </message>
    <message>
        <source>关系</source>
        <translation>Relations</translation>
    </message>
    <message>
        <source>需关注</source>
        <translation>Need attention</translation>
    </message>
    <message>
        <source>没有匹配的结果</source>
        <translation>No matches</translation>
    </message>
</context>
<context>
    <name>AssetSettingsScreen</name>
    <message>
        <source>数字资产设置</source>
        <translation>Vault settings</translation>
    </message>
    <message>
        <source>立即锁定</source>
        <translation>Lock now</translation>
    </message>
    <message>
        <source>设置主密码</source>
        <translation>Set master password</translation>
    </message>
    <message>
        <source>修改主密码</source>
        <translation>Change master password</translation>
    </message>
    <message>
        <source>新主密码</source>
        <translation>New master password</translation>
    </message>
    <message>
        <source>再次输入</source>
        <translation>Enter again</translation>
    </message>
    <message>
        <source>请稍候…</source>
        <translation>Please wait…</translation>
    </message>
    <message>
        <source>系统身份验证解锁</source>
        <translation>Unlock with system authentication</translation>
    </message>
    <message>
        <source>用主密码解锁一次后，本次运行中可用系统身份验证再次解锁；退出后需要主密码</source>
        <translation>After one unlock with the master password, system authentication can unlock again while the app runs; after quitting the master password is needed</translation>
    </message>
    <message>
        <source>主密码</source>
        <translation>Master password</translation>
    </message>
    <message>
        <source>主密码只保护机密字段。忘记后无法找回。</source>
        <translation>The master password protects secret fields only. It cannot be recovered if forgotten.</translation>
    </message>
    <message>
        <source>保存密码前需要设置</source>
        <translation>Needed before saving passwords</translation>
    </message>
    <message>
        <source>安全体检</source>
        <translation>Security check</translation>
    </message>
    <message>
        <source>数据不变，只重新加密钥匙，很快完成。</source>
        <translation>Your data stays as it is; only the keys are encrypted again. It is quick.</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>AssetEditorScreen</name>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>服务模板</source>
        <translation>Service templates</translation>
    </message>
    <message>
        <source>基本信息</source>
        <translation>Basics</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>字段</source>
        <translation>Fields</translation>
    </message>
    <message>
        <source>添加字段</source>
        <translation>Add field</translation>
    </message>
    <message>
        <source>字段名</source>
        <translation>Field name</translation>
    </message>
    <message>
        <source>已加密保存，留空保持不变</source>
        <translation>Stored encrypted; leave empty to keep</translation>
    </message>
    <message>
        <source>生成强密码</source>
        <translation>Generate a strong password</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>密码、2FA 密钥、API Key、机密文本用主密码加密，岚朵读不到。</source>
        <translation>Passwords, 2FA secrets, API keys and secret texts are encrypted with the master password; the assistant cannot read them.</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>标签</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>关联已录入的邮箱？</source>
        <translation>Link the mailboxes already recorded?</translation>
    </message>
    <message>
        <source>关联</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>不关联</source>
        <translation>Don't link</translation>
    </message>
    <message>
        <source>例如：Outlook 主邮箱</source>
        <translation>e.g. Outlook main mailbox</translation>
    </message>
    <message>
        <source>分类</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>服务</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>还没有字段</source>
        <translation>No fields yet</translation>
    </message>
    <message>
        <source>逗号分隔</source>
        <translation>Separated by commas</translation>
    </message>
    <message>
        <source>岚朵可以读取备注，不要写密码</source>
        <translation>Velmor can read notes; do not put passwords here</translation>
    </message>
    <message>
        <source>暂不</source>
        <translation>Not now</translation>
    </message>
</context>
<context>
    <name>AccountCardSection</name>
    <message>
        <source>填写密码</source>
        <translation>Enter password</translation>
    </message>
    <message>
        <source>详情</source>
        <translation>Details</translation>
    </message>
</context>
<context>
    <name>AssetGraphScreen</name>
    <message>
        <source>关系图谱</source>
        <translation>Relation graph</translation>
    </message>
    <message>
        <source>箭头指向被依赖的账号，虚线是别名，点节点看影响范围</source>
        <translation>Arrows point at the account depended on, dashed lines are aliases; tap a node to see its reach</translation>
    </message>
    <message>
        <source>还没有关系，在账号详情里添加。</source>
        <translation>No relations yet. Add them on an account's detail page.</translation>
    </message>
    <message>
        <source>详情</source>
        <translation>Details</translation>
    </message>
</context>
<context>
    <name>SecurityCheckModel</name>
    <message>
        <source>共 %1，发现 %2</source>
        <translation>%1, %2 found</translation>
    </message>
    <message numerus="yes">
        <source>%n 项资产</source>
        <translation>
            <numerusform>%n asset</numerusform>
            <numerusform>%n assets</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个问题</source>
        <translation>
            <numerusform>%n issue</numerusform>
            <numerusform>%n issues</numerusform>
        </translation>
    </message>
    <message>
        <source>弱密码</source>
        <translation>Weak passwords</translation>
    </message>
    <message>
        <source>使用相同密码</source>
        <translation>Same password</translation>
    </message>
    <message>
        <source>被其他账号依赖、但没记录 2FA</source>
        <translation>Other accounts depend on it, but no 2FA is recorded</translation>
    </message>
    <message>
        <source>互相依赖（可能同时失守）</source>
        <translation>Depend on each other (can be lost together)</translation>
    </message>
    <message>
        <source>一年以上没改过密码</source>
        <translation>Password unchanged for over a year</translation>
    </message>
    <message>
        <source>重复使用的密码</source>
        <translation>Reused passwords</translation>
    </message>
    <message>
        <source>被依赖、但没有 2FA 的账号</source>
        <translation>Depended on, but without 2FA</translation>
    </message>
    <message>
        <source>互相依赖</source>
        <translation>Mutual dependencies</translation>
    </message>
    <message numerus="yes">
        <source>另有 %n 个密码还没评估强度，下次保存后会有结果。</source>
        <translation>
            <numerusform>%n more password has not been rated yet; it will be after its next save.</numerusform>
            <numerusform>%n more passwords have not been rated yet; they will be after their next save.</numerusform>
        </translation>
    </message>
    <message>
        <source>帮我做一次账号安全体检，告诉我先处理什么</source>
        <translation>Run a security check of my accounts and tell me what to fix first</translation>
    </message>
</context>
<context>
    <name>AssetDetailScreen</name>
    <message>
        <source>收藏</source>
        <translation>Favourite</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>字段</source>
        <translation>Fields</translation>
    </message>
    <message>
        <source>订阅</source>
        <translation>Subscription</translation>
    </message>
    <message>
        <source>订阅与额度</source>
        <translation>Subscription &amp; quota</translation>
    </message>
    <message>
        <source>关系</source>
        <translation>Relationships</translation>
    </message>
    <message>
        <source>添加关系</source>
        <translation>Add relationship</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>如果此账号丢失或被盗，以下账号可能被接管或无法找回。</source>
        <translation>If this account is lost or stolen, the accounts below may be taken over or become unrecoverable.</translation>
    </message>
    <message>
        <source>存在互相依赖</source>
        <translation>Mutual dependency</translation>
    </message>
    <message>
        <source>这些账号互为验证方式，同时失守时可能都无法找回。</source>
        <translation>These accounts verify each other; if both are lost, neither may be recoverable.</translation>
    </message>
    <message>
        <source>凭据</source>
        <translation>Credentials</translation>
    </message>
    <message>
        <source>还没有字段</source>
        <translation>No fields yet</translation>
    </message>
    <message>
        <source>更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set up</translation>
    </message>
    <message>
        <source>记录订阅计划、用量与重置时间。</source>
        <translation>Record the subscription plan, usage and reset date.</translation>
    </message>
    <message>
        <source>记录这个账号依赖哪些账号：验证邮箱、SSO、绑定手机、付款方式；同一个邮箱的不同地址可以关联为别名。</source>
        <translation>Record which accounts this one depends on: verification mail, SSO, bound phone, payment method; two addresses of one mailbox can be linked as aliases.</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>问问岚朵</source>
        <translation>Ask Velmor</translation>
    </message>
    <message>
        <source>此操作无法撤销。</source>
        <translation>This cannot be undone.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>PasswordGeneratorSheet</name>
    <message>
        <source>生成强密码</source>
        <translation>Generate a strong password</translation>
    </message>
    <message>
        <source>长度 %1</source>
        <translation>Length %1</translation>
    </message>
    <message>
        <source>大写</source>
        <translation>Uppercase</translation>
    </message>
    <message>
        <source>数字</source>
        <translation>Digits</translation>
    </message>
    <message>
        <source>符号</source>
        <translation>Symbols</translation>
    </message>
    <message>
        <source>重新生成</source>
        <translation>Regenerate</translation>
    </message>
    <message>
        <source>使用</source>
        <translation>Use</translation>
    </message>
    <message>
        <source>使用此密码</source>
        <translation>Use this password</translation>
    </message>
</context>
<context>
    <name>QuotaSheet</name>
    <message>
        <source>订阅与额度</source>
        <translation>Subscription &amp; quota</translation>
    </message>
    <message>
        <source>计划</source>
        <translation>Plan</translation>
    </message>
    <message>
        <source>月费</source>
        <translation>Monthly fee</translation>
    </message>
    <message>
        <source>已用</source>
        <translation>Used</translation>
    </message>
    <message>
        <source>上限</source>
        <translation>Limit</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>额度重置</source>
        <translation>Quota resets</translation>
    </message>
    <message>
        <source>下次续费</source>
        <translation>Next renewal</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>RelationSheet</name>
    <message>
        <source>添加关系</source>
        <translation>Add relationship</translation>
    </message>
    <message>
        <source>「%1」和哪个邮箱是同一个邮箱的不同地址？</source>
        <translation>Which address reaches the same mailbox as “%1”?</translation>
    </message>
    <message>
        <source>「%1」依赖于哪个账号？</source>
        <translation>Which account does “%1” depend on?</translation>
    </message>
    <message>
        <source>两个地址收的是同一个邮箱，仍是两个资产，只是互相关联，不算依赖。</source>
        <translation>Two addresses of the same mailbox stay two assets: they are linked, which is not a dependency.</translation>
    </message>
    <message>
        <source>搜索名称、账号、标签</source>
        <translation>Search names, accounts and tags</translation>
    </message>
    <message>
        <source>说明（可选）</source>
        <translation>Note (optional)</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
</context>
<context>
    <name>SecurityCheckScreen</name>
    <message>
        <source>安全体检</source>
        <translation>Security check</translation>
    </message>
    <message>
        <source>没有发现问题</source>
        <translation>No problems found</translation>
    </message>
    <message>
        <source>问问岚朵</source>
        <translation>Ask Velmor</translation>
    </message>
</context>
<context>
    <name>StrengthLine</name>
    <message>
        <source>弱</source>
        <translation>Weak</translation>
    </message>
    <message>
        <source>一般</source>
        <translation>Fair</translation>
    </message>
    <message>
        <source>强</source>
        <translation>Strong</translation>
    </message>
    <message>
        <source>很强</source>
        <translation>Excellent</translation>
    </message>
</context>
<context>
    <name>PasswordStrength</name>
    <message>
        <source>弱</source>
        <translation>Weak</translation>
    </message>
    <message>
        <source>一般</source>
        <translation>Fair</translation>
    </message>
    <message>
        <source>强</source>
        <translation>Strong</translation>
    </message>
    <message>
        <source>很强</source>
        <translation>Excellent</translation>
    </message>
</context>
<context>
    <name>AssetLibraryModel</name>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>收藏</source>
        <translation>Favourites</translation>
    </message>
    <message numerus="yes">
        <source>被 %n 个依赖</source>
        <translation>
            <numerusform>%n depends on it</numerusform>
            <numerusform>%n depend on it</numerusform>
        </translation>
    </message>
    <message>
        <source>未命名</source>
        <translation>Untitled</translation>
    </message>
</context>
</TS>
