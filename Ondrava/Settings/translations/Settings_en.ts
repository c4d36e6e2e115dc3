<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AuditScreen</name>
    <message>
        <source>操作记录</source>
        <translation>Activity</translation>
    </message>
    <message>
        <source>它还没有替你做过事。</source>
        <translation>It hasn't done anything for you yet.</translation>
    </message>
</context>
<context>
    <name>MemoriesScreen</name>
    <message>
        <source>记忆</source>
        <translation>Memories</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>还没有记忆。和我多聊聊，我会慢慢了解你。</source>
        <translation>No memories yet. Talk with me and I'll get to know you.</translation>
    </message>
    <message>
        <source>清空全部记忆</source>
        <translation>Clear all memories</translation>
    </message>
    <message>
        <source>我会忘记所有关于你的记忆，这无法撤销。</source>
        <translation>I will forget everything I remember about you. This cannot be undone.</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>MemoryEditor</name>
    <message>
        <source>如：我对青霉素过敏</source>
        <translation>e.g. I'm allergic to penicillin</translation>
    </message>
    <message>
        <source>重要度</source>
        <translation>Importance</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>忘记这条</source>
        <translation>Forget this</translation>
    </message>
</context>
<context>
    <name>Ondrava</name>
<message><source>自动</source><translation>Auto</translation></message><message><source>已批准</source><translation>Approved</translation></message><message><source>已拒绝</source><translation>Declined</translation></message><message><source>已禁止</source><translation>Blocked</translation></message><message><source>失败</source><translation>Failed</translation></message><message><source>参数：%1</source><translation>Arguments: %1</translation></message><message><source>结果：%1</source><translation>Result: %1</translation></message><message><source>这些是我从对话中记住的关于你的事。它们只保存在这台%1上，你可以随时修改或让我忘掉。</source><translation>These are things I remember about you from our chats. They stay on this %1 only; you can change them or make me forget at any time.</translation></message><message><source>全部</source><translation>All</translation></message><message><source>%1 · 重要度 %2</source><translation>%1 · importance %2</translation></message><message><source> · 手动添加</source><translation> · added by you</translation></message><message><source>编辑记忆</source><translation>Edit memory</translation></message><message><source>添加记忆</source><translation>Add memory</translation></message><message><source>在%1上办事</source><translation>Acting on your %1</translation></message><message><source>删除数据</source><translation>Delete data</translation></message><message><source>记录与修改</source><translation>Record and change</translation></message><message><source>读取你的数据</source><translation>Read your data</translation></message><message><source>岚朵</source><translation>Velmor</translation></message><message><source>已保存</source><translation>Saved</translation></message><message><source>请在桌面的「通知」设置里允许岚朵的通知</source><translation>Allow Velmor's notifications in the desktop's Notifications settings</translation></message><message><source>已推送「%1」</source><translation>Sent “%1”</translation></message><message><source>已安排「%1」</source><translation>Scheduled “%1”</translation></message><message><source>简报：%1
关怀：%2</source><translation>Brief: %1
Care: %2</translation></message><message><source>未配置</source><translation>Not set up</translation></message><message><source>已连接</source><translation>Connected</translation></message><message><source>钥匙串已锁定</source><translation>Keyring locked</translation></message><message><source>去配置</source><translation>Set up</translation></message><message><source>每日简报</source><translation>Daily brief</translation></message><message><source>主动关怀</source><translation>Proactive care</translation></message><message><source>仅到期提醒</source><translation>Due reminders only</translation></message><message><source>登录后多设备同步，并可使用云端模型</source><translation>Sign in to sync across devices and use the cloud model</translation></message><message numerus="yes"><source>%n 台设备同步中</source><translation><numerusform>%n device syncing</numerusform><numerusform>%n devices syncing</numerusform></translation></message><message><source>岚朵 %1</source><translation>Velmor %1</translation></message><message><source>数据保存在本机，设备间加密同步</source><translation>Data stays on this device and syncs encrypted between devices</translation></message><message><source>所有数据仅保存在本机</source><translation>All data stays on this device</translation></message><message><source>明天天气怎么样</source><translation>What's the weather tomorrow</translation></message><message><source>岚朵跟随系统语言：在桌面的「区域与语言」设置里更改后，重新打开岚朵</source><translation>Velmor follows the system language: change it in the desktop's Region &amp; Language settings, then reopen Velmor</translation></message><message><source>已复制，可在终端或快捷键里使用</source><translation>Copied; use it in a terminal or a keyboard shortcut</translation></message><message><source>已登录：%1</source><translation>Signed in: %1</translation></message><message><source>这台设备已被『%1』移出同步</source><translation>This device was removed from sync by “%1”</translation></message><message><source>这台设备已被『%1』移出同步，这里的数据也按它的要求清除了</source><translation>This device was removed from sync by “%1”, and its data here was erased at that device’s request</translation></message><message><source>%1，已开启多设备同步，可以直接使用官方模型。</source><translation>%1, sync across devices is on and you can use the official model right away.</translation></message><message><source>%1，数据只保存在这台%2上。</source><translation>%1, your data stays on this %2 only.</translation></message><message><source>关于我：%1</source><translation>About me: %1</translation></message><message><source>关闭档案库的身份验证</source><translation>Turn off the document vault's identity check</translation></message><message><source>这台电脑没有可用的身份验证服务，档案库保持上锁</source><translation>This computer has no authentication service, so the document vault stays locked.</translation></message></context>
<context>
    <name>PermissionsScreen</name>
    <message>
        <source>权限中心</source>
        <translation>Permissions</translation>
    </message>
    <message>
        <source>自动：直接执行；询问：每次先弹出确认卡片；禁止：它不会使用这项能力。对外动作最终都停在系统界面，由你亲手完成。</source>
        <translation>Auto: runs directly; Ask: shows a confirmation card every time; Never: it won't use this ability. Outward actions always stop at the system's own interface for you to finish.</translation>
    </message>
    <message>
        <source>禁止</source>
        <translation>Never</translation>
    </message>
    <message>
        <source>询问</source>
        <translation>Ask</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
</context>
<context>
    <name>PersonaScreen</name>
    <message>
        <source>性格与昵称</source>
        <translation>Personality and names</translation>
    </message>
    <message>
        <source>它的名字</source>
        <translation>Its name</translation>
    </message>
    <message>
        <source>它怎么叫你（昵称）</source>
        <translation>What it calls you (nickname)</translation>
    </message>
    <message>
        <source>如：阿明；真实姓名在「个人」里填</source>
        <translation>e.g. Ming; your full name goes under Personal</translation>
    </message>
    <message>
        <source>性格</source>
        <translation>Personality</translation>
    </message>
    <message>
        <source>也可以自己描述</source>
        <translation>Or describe it yourself</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>ProfileScreen</name>
    <message>
        <source>个人信息</source>
        <translation>Personal info</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>我</source>
        <translation>Me</translation>
    </message>
    <message>
        <source>我的证件</source>
        <translation>My documents</translation>
    </message>
    <message>
        <source>这些信息让我的建议更贴合你，比如推荐餐厅时避开过敏源、估算每日热量。</source>
        <translation>This helps my suggestions fit you, such as avoiding allergens in restaurant picks or estimating daily calories.</translation>
    </message>
    <message>
        <source>按农历过生日可以打开</source>
        <translation>Turn on if you celebrate by the lunar calendar</translation>
    </message>
</context>
<context>
    <name>PushScreen</name>
    <message>
        <source>主动推送</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>证件、生日和提醒会提前排进系统通知，到点准时弹出。简报和关怀需要岚朵先想好内容：每次打开岚朵或定时刷新时生成，排在早上 9 点和晚上 8 点；关怀只在你心情持续低落、预算告急或目标逾期时才会出现，每天最多一次。</source>
        <translation>Documents, birthdays and reminders are scheduled as system notifications ahead of time and appear right on time. The brief and care need Velmor to prepare them first: they are written whenever Velmor opens or refreshes, and scheduled for 9 AM and 8 PM; care appears only when your mood stays low, the budget runs short or a goal is overdue, at most once a day.</translation>
    </message>
    <message>
        <source>推送内容</source>
        <translation>What is sent</translation>
    </message>
    <message>
        <source>每日简报</source>
        <translation>Daily brief</translation>
    </message>
    <message>
        <source>早上 9 点</source>
        <translation>9 AM</translation>
    </message>
    <message>
        <source>主动关怀</source>
        <translation>Proactive care</translation>
    </message>
    <message>
        <source>心情持续低落、预算告急、目标逾期时晚上提醒你</source>
        <translation>Reminds you in the evening when your mood stays low, the budget runs short or a goal is overdue</translation>
    </message>
    <message>
        <source>证件、生日与提醒</source>
        <translation>Documents, birthdays and reminders</translation>
    </message>
    <message>
        <source>始终开启，可在各卡片中管理</source>
        <translation>Always on, managed on each card</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>系统权限</source>
        <translation>System permissions</translation>
    </message>
    <message>
        <source>通知</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>已允许</source>
        <translation>Allowed</translation>
    </message>
    <message>
        <source>未允许，你将收不到任何推送</source>
        <translation>Not allowed; you won't receive any notifications</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>去开启</source>
        <translation>Turn on</translation>
    </message>
    <message>
        <source>闹钟</source>
        <translation>Alarms</translation>
    </message>
    <message>
        <source>可以替你设置闹钟</source>
        <translation>Can set alarms for you</translation>
    </message>
    <message>
        <source>通知服务可用后才能替你设闹钟</source>
        <translation>Alarms need the notification service</translation>
    </message>
    <message>
        <source>登录时启动</source>
        <translation>Start at login</translation>
    </message>
    <message>
        <source>保持岚朵在后台运行，简报与关怀会更准时</source>
        <translation>Keeps Velmor running in the background so the brief and care arrive on time</translation>
    </message>
    <message>
        <source>已开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>去设置</source>
        <translation>Set up</translation>
    </message>
    <message>
        <source>现在试试</source>
        <translation>Try it now</translation>
    </message>
    <message>
        <source>正在检查…</source>
        <translation>Checking…</translation>
    </message>
    <message>
        <source>立即检查一次</source>
        <translation>Check now</translation>
    </message>
</context>
<context>
    <name>SettingsHomeScreen</name>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>通用</source>
        <translation>General</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>跟随系统语言，在桌面的「区域与语言」中更改</source>
        <translation>Follows the system language; change it in the desktop's Region &amp; Language</translation>
    </message>
    <message>
        <source>地区</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>决定默认提供哪些证件类型</source>
        <translation>Decides which document types are offered by default</translation>
    </message>
    <message>
        <source>AI 与对话</source>
        <translation>AI and chat</translation>
    </message>
    <message>
        <source>模型</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>自动朗读回复</source>
        <translation>Read replies aloud</translation>
    </message>
    <message>
        <source>在终端里问岚朵</source>
        <translation>Ask Velmor from a terminal</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>提醒与通知</source>
        <translation>Reminders and notifications</translation>
    </message>
    <message>
        <source>主动推送</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>隐私与安全</source>
        <translation>Privacy and security</translation>
    </message>
    <message>
        <source>档案库需要验证身份</source>
        <translation>Vault requires authentication</translation>
    </message>
    <message>
        <source>打开档案库时使用登录密码验证</source>
        <translation>Confirm with your login password when opening the vault</translation>
    </message>
    <message>
        <source>匿名使用统计</source>
        <translation>Anonymous usage statistics</translation>
    </message>
    <message>
        <source>每天最多发送一次匿名计数（随机 ID、平台、版本），不含任何资料或对话内容</source>
        <translation>At most one anonymous count a day (random ID, platform, version), never any records or conversations</translation>
    </message>
    <message>
        <source>同步与数据</source>
        <translation>Sync and data</translation>
    </message>
    <message>
        <source>岚朵账号</source>
        <translation>Velmor account</translation>
    </message>
    <message>
        <source>异常</source>
        <translation>Problem</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>导出、导入与清除（与 Android 版互通）</source>
        <translation>Export, import and erase (works with the Android app)</translation>
    </message>
    <message>
        <source>桌面</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>正在检查…</source>
        <translation>Checking…</translation>
    </message>
</context>
<context>
    <name>WelcomeScreen</name>
    <message>
        <source>不用注册，现在就能用：你的档案、记录和对话都只保存在这台%1上。以后想在几台设备之间同步，可以在「设置 → 账号」里开启。</source>
        <translation>No sign-up needed: your records and chats stay on this %1. To sync between devices later, turn it on in Settings → Account.</translation>
    </message>
    <message>
        <source>欢迎来到岚朵</source>
        <translation>Welcome to Velmor</translation>
    </message>
    <message>
        <source>设置模型服务</source>
        <translation>Set up a model service</translation>
    </message>
    <message>
        <source>填上模型服务的地址和 API Key，就能开始对话</source>
        <translation>Enter a model service's address and API key to start chatting</translation>
    </message>
    <message>
        <source>上一步</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>欢迎来到岚朵，请先登录 / 注册</source>
        <translation>Welcome to Velmor. Sign in or create an account</translation>
    </message>
    <message>
        <source>正在同步你的资料…</source>
        <translation>Syncing your profile…</translation>
    </message>
    <message>
        <source>下一步</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>登录 / 注册</source>
        <translation>Sign in / Sign up</translation>
    </message>
    <message>
        <source>暂不登录，先体验一下</source>
        <translation>Not now, just try it</translation>
    </message>
    <message>
        <source>你好，我是%1</source>
        <translation>Hi, I'm %1</translation>
    </message>
    <message>
        <source>记得你、懂你，替你在%1上办事的私人管家。</source>
        <translation>A personal assistant that remembers you, understands you and gets things done on your %1.</translation>
    </message>
    <message>
        <source>我能做的</source>
        <translation>What I can do</translation>
    </message>
    <message>
        <source>证件到期、亲友生日，提前提醒并教你怎么办</source>
        <translation>Document expiries and birthdays, reminded early with what to do</translation>
    </message>
    <message>
        <source>记账、心情、健康与饮食，帮你分析</source>
        <translation>Expenses, mood, health and meals, analysed for you</translation>
    </message>
    <message>
        <source>设闹钟、写日程、拟短信，确认后替你完成</source>
        <translation>Alarms, calendar entries, messages, done for you after you confirm</translation>
    </message>
    <message>
        <source>越聊越懂你：我会记住你的偏好，也可以随时让我忘记</source>
        <translation>The more we talk, the better I know you: I remember your preferences, and you can make me forget any time</translation>
    </message>
    <message>
        <source>介绍一下你自己</source>
        <translation>Tell me about yourself</translation>
    </message>
    <message>
        <source>你的昵称</source>
        <translation>Your nickname</translation>
    </message>
    <message>
        <source>如：阿明</source>
        <translation>e.g. Ming</translation>
    </message>
    <message>
        <source>一句话介绍自己（可不填）</source>
        <translation>Introduce yourself in one sentence (optional)</translation>
    </message>
    <message>
        <source>如：在上海做设计，有两个孩子</source>
        <translation>e.g. Designer in Shanghai with two kids</translation>
    </message>
    <message>
        <source>你想叫我什么</source>
        <translation>What would you like to call me</translation>
    </message>
    <message>
        <source>开始使用吧</source>
        <translation>Let's get started</translation>
    </message>
    <message>
        <source>和%1聊聊</source>
        <translation>Chat with %1</translation>
    </message>
    <message>
        <source>问问题、记账、设提醒，说一句就行</source>
        <translation>Ask questions, log expenses, set reminders, just say it</translation>
    </message>
    <message>
        <source>完善个人档案</source>
        <translation>Complete your profile</translation>
    </message>
    <message>
        <source>生日、电话、地址，填表时一键带出</source>
        <translation>Birthday, phone, address, filled into forms in one tap</translation>
    </message>
    <message>
        <source>添加证件</source>
        <translation>Add a document</translation>
    </message>
    <message>
        <source>身份证、护照、驾照，到期前提醒你</source>
        <translation>ID card, passport, driving licence, reminded before they expire</translation>
    </message>
    <message>
        <source>进入首页</source>
        <translation>Go to home</translation>
    </message>
</context>
<context>
    <name>WelcomeSteps</name>
    <message>
        <source>第 %1 步，共 3 步</source>
        <translation>Step %1 of 3</translation>
    </message>
</context>
<context>
    <name>MemoryCategories</name>
    <message>
        <source>偏好</source>
        <translation>Preference</translation>
    </message>
    <message>
        <source>事实</source>
        <translation>Fact</translation>
    </message>
    <message>
        <source>健康</source>
        <translation>Health</translation>
    </message>
    <message>
        <source>财务</source>
        <translation>Finance</translation>
    </message>
    <message>
        <source>关系</source>
        <translation>Relationship</translation>
    </message>
    <message>
        <source>目标</source>
        <translation>Goal</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
</context>
</TS>