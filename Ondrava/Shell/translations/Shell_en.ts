<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AppearanceRow</name>
    <message>
        <source>外观</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>System</translation>
    </message>
    <message>
        <source>浅色</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>深色</source>
        <translation>Dark</translation>
    </message>
</context>
<context>
    <name>Ondrava</name>
    <message>
        <source>表单速填需要 X11 会话：Wayland 下无法读取其他应用的输入框，也不能代为输入。请在登录界面选择 X11（Xorg）会话。</source>
        <translation>Form autofill needs an X11 session: under Wayland other apps' fields cannot be read or typed into. Choose the X11 (Xorg) session on the login screen.</translation>
    </message>
    <message>
        <source>调休上班</source>
        <translation>Make-up working day</translation>
    </message>
    <message>
        <source>%@放假</source>
        <translation>%@ holiday</translation>
    </message>
    <message numerus="yes">
        <source>今天有 %n 件事值得留意。</source>
        <translation>
            <numerusform>%n thing worth your attention today.</numerusform>
            <numerusform>%n things worth your attention today.</numerusform>
        </translation>
    </message>
    <message>
        <source>今天没有需要特别留意的事。</source>
        <translation>Nothing needs special attention today.</translation>
    </message>
    <message>
        <source>搜索档案、亲友、提醒、记忆和对话（Ctrl+K；任何 App 里 %1）</source>
        <translation>Search documents, people, reminders, memories and chats (Ctrl+K; %1 in any app)</translation>
    </message>
    <message>
        <source>首页</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>消息</source>
        <translation>Inbox</translation>
    </message>
    <message>
        <source>探索</source>
        <translation>Explore</translation>
    </message>
    <message>
        <source>我的</source>
        <translation>Me</translation>
    </message>
    <message>
        <source>档案库</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>数字资产</source>
        <translation>Digital assets</translation>
    </message>
    <message>
        <source>亲友</source>
        <translation>People</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Reminders</translation>
    </message>
    <message>
        <source>财务</source>
        <translation>Finance</translation>
    </message>
    <message>
        <source>plan.repayments</source>
        <translation>Repayments</translation>
    </message>
    <message>
        <source>心情</source>
        <translation>Mood</translation>
    </message>
    <message>
        <source>健康</source>
        <translation>Health</translation>
    </message>
    <message>
        <source>饮食</source>
        <translation>Diet</translation>
    </message>
    <message>
        <source>笔记</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>目标</source>
        <translation>Goals</translation>
    </message>
    <message>
        <source>日历</source>
        <translation>Calendar</translation>
    </message>
    <message>
        <source>剪贴板历史</source>
        <translation>Clipboard history</translation>
    </message>
    <message>
        <source>计算器</source>
        <translation>Calculator</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>卡片</source>
        <translation>Cards</translation>
    </message>
    <message>
        <source>工具</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>早上好</source>
        <translation>Good morning</translation>
    </message>
    <message>
        <source>中午好</source>
        <translation>Good afternoon</translation>
    </message>
    <message>
        <source>下午好</source>
        <translation>Good afternoon</translation>
    </message>
    <message>
        <source>晚上好</source>
        <translation>Good evening</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>今天</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>明天</source>
        <translation>Tomorrow</translation>
    </message>
    <message>
        <source>%1 天后</source>
        <translation>In %1 days</translation>
    </message>
    <message>
        <source>今天到期</source>
        <translation>Due today</translation>
    </message>
    <message numerus="yes">
        <source>还有 %n 天</source>
        <translation>
            <numerusform>%n day left</numerusform>
            <numerusform>%n days left</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>逾期 %n 天</source>
        <translation>
            <numerusform>%n day overdue</numerusform>
            <numerusform>%n days overdue</numerusform>
        </translation>
    </message>
    <message>
        <source>%1的生日</source>
        <translation>%1's birthday</translation>
    </message>
    <message>
        <source>（农历）</source>
        <translation> (lunar)</translation>
    </message>
    <message>
        <source> · %1 岁</source>
        <translation> · turns %1</translation>
    </message>
    <message>
        <source>我的生日</source>
        <translation>My birthday</translation>
    </message>
    <message>
        <source>提醒 · %1</source>
        <translation>Reminder · %1</translation>
    </message>
    <message>
        <source>尾号 %1</source>
        <translation>ending %1</translation>
    </message>
    <message>
        <source>还没有档案</source>
        <translation>No documents yet</translation>
    </message>
    <message numerus="yes">
        <source>%n 份档案 · </source>
        <translation>
            <numerusform>%n document · </numerusform>
            <numerusform>%n documents · </numerusform>
        </translation>
    </message>
    <message>
        <source>均在有效期</source>
        <translation>all valid</translation>
    </message>
    <message>
        <source>%1 份即将到期</source>
        <translation>%1 expiring soon</translation>
    </message>
    <message>
        <source>还没有亲友生日</source>
        <translation>No birthdays yet</translation>
    </message>
    <message numerus="yes">
        <source>下一个：%1，%n 天后</source>
        <translation>
            <numerusform>Next: %1, in %n day</numerusform>
            <numerusform>Next: %1, in %n days</numerusform>
        </translation>
    </message>
    <message>
        <source>我</source>
        <translation>Me</translation>
    </message>
    <message>
        <source>本月支出 </source>
        <translation>Spent this month </translation>
    </message>
    <message>
        <source> / 预算 </source>
        <translation> / budget </translation>
    </message>
    <message>
        <source>今天：</source>
        <translation>Today: </translation>
    </message>
    <message>
        <source>近 7 天平均 </source>
        <translation>7-day average </translation>
    </message>
    <message>
        <source> · 今天还没记录</source>
        <translation> · not logged today</translation>
    </message>
    <message>
        <source>今天感觉怎么样？</source>
        <translation>How do you feel today?</translation>
    </message>
    <message>
        <source>记录身高、体重与过敏史</source>
        <translation>Log height, weight and allergies</translation>
    </message>
    <message>
        <source>偏瘦</source>
        <translation>Underweight</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>超重</source>
        <translation>Overweight</translation>
    </message>
    <message>
        <source>肥胖</source>
        <translation>Obese</translation>
    </message>
    <message>
        <source>体重 </source>
        <translation>Weight </translation>
    </message>
    <message>
        <source>今天 %1 kcal</source>
        <translation>Today %1 kcal</translation>
    </message>
    <message>
        <source>选一张照片</source>
        <translation>Pick a photo</translation>
    </message>
    <message>
        <source>估算热量</source>
        <translation> to estimate calories</translation>
    </message>
    <message numerus="yes">
        <source>%n 项资产</source>
        <translation>
            <numerusform>%n asset</numerusform>
            <numerusform>%n assets</numerusform>
        </translation>
    </message>
    <message>
        <source>账号、密码与订阅</source>
        <translation>Accounts, passwords and subscriptions</translation>
    </message>
    <message numerus="yes">
        <source>%n 条笔记</source>
        <translation>
            <numerusform>%n note</numerusform>
            <numerusform>%n notes</numerusform>
        </translation>
    </message>
    <message>
        <source>随手记点什么</source>
        <translation>Jot something down</translation>
    </message>
    <message>
        <source>还款</source>
        <translation>Repayments</translation>
    </message>
    <message>
        <source>%1 项待办</source>
        <translation>%1 to do</translation>
    </message>
    <message>
        <source>没有待办</source>
        <translation>Nothing to do</translation>
    </message>
    <message>
        <source>简报生成失败：</source>
        <translation>The brief could not be written: </translation>
    </message>
    <message>
        <source>已完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>辅助功能</source>
        <translation>Accessibility</translation>
    </message>
    <message>
        <source>屏幕录制</source>
        <translation>Screen capture</translation>
    </message>
    <message>
        <source>通知</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>通讯录</source>
        <translation>Contacts</translation>
    </message>
    <message>
        <source>下载文件夹</source>
        <translation>Downloads folder</translation>
    </message>
    <message>
        <source>已开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>未开启</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>未设置</source>
        <translation>Not set</translation>
    </message>
    <message>
        <source>去系统设置开启</source>
        <translation>Open settings</translation>
    </message>
    <message>
        <source>perm.action.enable</source>
        <translation>Enable</translation>
    </message>
    <message>
        <source>帮我规划一次三天两晚的周末短途旅行，考虑我的预算</source>
        <translation>Plan a two-night weekend getaway for me within my budget</translation>
    </message>
    <message>
        <source>看看我这个月的钱都花在哪了，有什么可以省的</source>
        <translation>Where did my money go this month, and where can I save?</translation>
    </message>
    <message>
        <source>根据我的情况，今年个税专项附加扣除该怎么填</source>
        <translation>How should I fill in this year's special income tax deductions for my situation?</translation>
    </message>
    <message>
        <source>我最近睡得不好，有什么调整建议</source>
        <translation>I haven't been sleeping well lately. Any suggestions?</translation>
    </message>
    <message>
        <source>妈妈快过生日了，帮我想想礼物</source>
        <translation>Mom's birthday is coming up. Help me think of a gift</translation>
    </message>
    <message>
        <source>房贷 100 万、30 年、3.1%，等额本息和等额本金每月各还多少？</source>
        <translation>A 1,000,000 mortgage over 30 years at 3.1%: what are the monthly payments with equal payments and with equal principal?</translation>
    </message>
    <message>
        <source>证件到期梯度提醒，拍照自动识别</source>
        <translation>Staged expiry reminders, recognised from photos</translation>
    </message>
    <message>
        <source>亲友生日提醒，帮你想祝福和礼物</source>
        <translation>Birthday reminders, with wishes and gift ideas</translation>
    </message>
    <message>
        <source>记账、预算与理财、个税建议</source>
        <translation>Expenses, budget, finances and tax tips</translation>
    </message>
    <message>
        <source>房贷车贷、信用卡账单、借给朋友的钱，按期提醒</source>
        <translation>Loans, card bills and money lent to friends, reminded on time</translation>
    </message>
    <message>
        <source>心情日记与情绪趋势</source>
        <translation>Mood journal and trends</translation>
    </message>
    <message>
        <source>体征指标、过敏与用药档案</source>
        <translation>Vitals, allergies and medications</translation>
    </message>
    <message>
        <source>拍照估算热量，对比每日目标</source>
        <translation>Estimate calories from photos against your daily goal</translation>
    </message>
    <message>
        <source>随手记，AI 帮你整理与检索</source>
        <translation>Quick notes, organised and searchable with AI</translation>
    </message>
    <message>
        <source>一次性或周期性的待办提醒</source>
        <translation>One-off or recurring reminders</translation>
    </message>
    <message>
        <source>账号关系、AI 订阅额度与安全体检</source>
        <translation>Accounts, AI subscription quotas and security check</translation>
    </message>
    <message>
        <source>没有成功：%1</source>
        <translation>That didn't work: %1</translation>
    </message>
    <message>
        <source>已合并</source>
        <translation>Merged</translation>
    </message>
    <message>
        <source>好的，不再问</source>
        <translation>OK, I won't ask again</translation>
    </message>
    <message>
        <source>你的分身</source>
        <translation>Your assistant</translation>
    </message>
    <message>
        <source>%1的分身</source>
        <translation>%1's assistant</translation>
    </message>
    <message>
        <source>你已被移出家庭『%1』。家里的档案已作为副本保留在你的档案里。</source>
        <translation>You were removed from the family “%1”. The family's records stay in your records as a copy.</translation>
    </message>
    <message>
        <source>这台设备已被『%1』移出同步</source>
        <translation>This device was removed from sync by “%1”</translation>
    </message>
    <message>
        <source>这台设备已被『%1』移出同步，这里的数据也按它的要求清除了</source>
        <translation>This device was removed from sync by “%1”, and its data here was erased at that device’s request</translation>
    </message>
    <message>
        <source>Apple 健康</source>
        <translation>Health</translation>
    </message>
    <message>
        <source>健康、日历，开启后岚朵更了解你的作息</source>
        <translation>Health and calendar: turn them on so your assistant knows your routine</translation>
    </message>
    <message>
        <source>通讯录、提醒事项，让岚朵帮你查信息、办事</source>
        <translation>Contacts and reminders: let your assistant look things up and get things done</translation>
    </message>
    <message>
        <source>个人</source>
        <translation>Personal</translation>
    </message>
    <message>
        <source>昵称、真实姓名、身高、过敏、用药…</source>
        <translation>Nickname, legal name, height, allergies, medication…</translation>
    </message>
    <message>
        <source>家人资料、证件与生日</source>
        <translation>Family details, documents and birthdays</translation>
    </message>
    <message>
        <source>家庭</source>
        <translation>Family</translation>
    </message>
    <message>
        <source>证件、车辆、房产、保险</source>
        <translation>Documents, vehicles, property, insurance</translation>
    </message>
    <message>
        <source>账号、密码、钱包、API Key</source>
        <translation>Accounts, passwords, wallets, API keys</translation>
    </message>
    <message>
        <source>记忆</source>
        <translation>Memories</translation>
    </message>
    <message>
        <source>查看、修改或让它忘记</source>
        <translation>View, edit or make it forget</translation>
    </message>
    <message>
        <source>性格与昵称</source>
        <translation>Personality and name</translation>
    </message>
    <message>
        <source>权限中心</source>
        <translation>Permissions</translation>
    </message>
    <message>
        <source>决定它能自动做什么、哪些要先问你</source>
        <translation>Decide what it may do by itself and what it asks first</translation>
    </message>
    <message>
        <source>数据来源</source>
        <translation>Data sources</translation>
    </message>
    <message>
        <source>连接器</source>
        <translation>Connectors</translation>
    </message>
    <message>
        <source>操作记录</source>
        <translation>Activity log</translation>
    </message>
    <message>
        <source>它替你做过的每一件事</source>
        <translation>Everything it has done for you</translation>
    </message>
    <message>
        <source>应用启动器</source>
        <translation>Application launcher</translation>
    </message>
    <message>
        <source>搜索并打开这台电脑上的所有应用</source>
        <translation>Search and open every application on this computer</translation>
    </message>
    <message>
        <source>全局搜索</source>
        <translation>Global search</translation>
    </message>
    <message>
        <source>在任何 App 里搜档案、亲友、记忆、对话和提醒</source>
        <translation>Search documents, people, memories, chats and reminders from any app</translation>
    </message>
    <message>
        <source>托盘面板</source>
        <translation>Tray dashboard</translation>
    </message>
    <message>
        <source>打开托盘里的岚朵：今日简报、即将到来和快捷功能；托盘图标看不到时在屏幕顶部显示</source>
        <translation>Open Velmor in the tray: today’s brief, what comes up and shortcuts; shown at the top of the screen when the tray icon cannot be seen</translation>
    </message>
    <message>
        <source>农历、节气、中美节假日与调休，叠加提醒、生日和证件到期</source>
        <translation>Lunar dates, solar terms, Chinese and US holidays and make-up days, with reminders, birthdays and expiring documents</translation>
    </message>
    <message>
        <source>最近复制过的文字、链接、图片和文件，回车粘贴</source>
        <translation>Recently copied text, links, images and files; Return pastes</translation>
    </message>
    <message>
        <source>JSON / YAML 格式化</source>
        <translation>JSON / YAML formatter</translation>
    </message>
    <message>
        <source>美化、压缩、校验并互相转换，只在本机处理</source>
        <translation>Beautify, minify, validate and convert, all on this computer</translation>
    </message>
    <message>
        <source>Markdown 渲染器</source>
        <translation>Markdown renderer</translation>
    </message>
    <message>
        <source>边写边看排版效果，只在本机处理</source>
        <translation>See the layout as you write, all on this computer</translation>
    </message>
    <message>
        <source>随手算，显示计算过程，保留历史记录</source>
        <translation>Quick sums with the working shown and a history kept</translation>
    </message>
    <message>
        <source>随手问</source>
        <translation>Quick ask</translation>
    </message>
    <message>
        <source>在任何 App 里呼出输入框，自动带上选中的文字</source>
        <translation>Open a prompt from any app with the selected text included</translation>
    </message>
    <message>
        <source>表单速填</source>
        <translation>Form autofill</translation>
    </message>
    <message>
        <source>把证件号码、手机号等填进当前输入框（需验证身份）</source>
        <translation>Fill ID and phone numbers into the focused field (after verifying it’s you)</translation>
    </message>
    <message>
        <source>%1 已用于「%2」，请换一个</source>
        <translation>%1 is already used by “%2”; choose another</translation>
    </message>
    <message>
        <source>%1 已被系统或其他应用占用，请换一个</source>
        <translation>%1 is taken by the system or another app; choose another</translation>
    </message>
    <message>
        <source>%1 无法注册：全局快捷键需要 X11 会话</source>
        <translation>%1 cannot be registered: global shortcuts need an X11 session</translation>
    </message>
    <message>
        <source>在任何 App 里按 %1 呼出，自动带上选中的文字</source>
        <translation>Press %1 in any app to open it with the selected text</translation>
    </message>
    <message>
        <source>按 %1 选择证件号码、手机号，验证身份后填进当前输入框</source>
        <translation>Press %1 to pick an ID or phone number and fill it into the focused field after verifying it’s you</translation>
    </message>
    <message>
        <source>辅助功能已开启</source>
        <translation>Accessibility is on</translation>
    </message>
    <message>
        <source>辅助功能未开启：随手问读不到选中文字，速填改为复制</source>
        <translation>Accessibility is off: quick ask cannot read the selection, and autofill copies instead</translation>
    </message>
    <message>
        <source>设置失败：</source>
        <translation>Setting failed: </translation>
    </message>
    <message>
        <source>已关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>随手问读取你选中的文字；表单速填把证件号码填进当前输入框；「代办」按你确认的计划读取和操作其他 App 的窗口。不开时：随手问照常可用但不带选中文字，速填改为复制后由你粘贴，代办无法使用。</source>
        <translation>Quick ask reads the text you selected; form autofill types ID numbers into the focused field; “Do it for me” reads and operates other apps’ windows following the plan you confirmed. Without it: quick ask works without the selection, autofill copies for you to paste, and “Do it for me” is unavailable.</translation>
    </message>
    <message>
        <source>可选。「代办」读不到网页等界面的内容时，截取目标窗口给 AI 看（填过的证件号码会被遮住），执行时浮窗里也显示小缩略图。只截代办的目标窗口，只在代办进行中截取，不会后台录屏。</source>
        <translation>Optional. When “Do it for me” cannot read a window such as a web page, it captures the target window for the AI (filled ID numbers are masked) and shows a small thumbnail in its panel. Only the target window is captured, only while the task runs; nothing is recorded in the background.</translation>
    </message>
    <message>
        <source>提醒、简报和关怀消息通过桌面的通知服务送达。</source>
        <translation>Reminders, briefs and care messages arrive through the desktop’s notification service.</translation>
    </message>
    <message>
        <source>读取日历文件夹里的日程，回答安排和生成简报。</source>
        <translation>Reads the events in your calendar folder to answer about your schedule and write briefs.</translation>
    </message>
    <message>
        <source>读取通讯录文件夹里的联系人，导入生日、找到收件人。</source>
        <translation>Reads the contacts in your address book folder to import birthdays and find recipients.</translation>
    </message>
    <message>
        <source>开启「下载目录归档」后，新下载的票据、行程、保单 PDF 会提示你要不要存进档案。</source>
        <translation>With “File downloads” on, newly downloaded receipts, itineraries and policy PDFs offer to be filed in your records.</translation>
    </message>
    <message>
        <source>在桌面的辅助功能设置里打开辅助技术（屏幕阅读器等会打开 AT-SPI 总线），然后重新打开岚朵。</source>
        <translation>Turn on assistive technologies in the desktop’s accessibility settings (a screen reader turns the AT-SPI bus on), then reopen Velmor.</translation>
    </message>
    <message>
        <source>需要 X11 会话：在登录界面选择 X11（Xorg）会话。Wayland 下无法截取其他窗口。</source>
        <translation>Needs an X11 session: choose the X11 (Xorg) session on the login screen. Other windows cannot be captured under Wayland.</translation>
    </message>
    <message>
        <source>安装并运行一个通知服务（桌面环境自带，或 dunst、mako 等）。</source>
        <translation>Install and run a notification service (your desktop’s own, or dunst, mako and the like).</translation>
    </message>
    <message>
        <source>在设置里选一个可读的日历文件夹（vdirsyncer 同步的目录）。</source>
        <translation>Choose a readable calendar folder in the settings (a folder vdirsyncer syncs).</translation>
    </message>
    <message>
        <source>在设置里选一个可读的通讯录文件夹（vdirsyncer 同步的目录）。</source>
        <translation>Choose a readable address book folder in the settings (a folder vdirsyncer syncs).</translation>
    </message>
    <message>
        <source>确认下载文件夹存在并且当前用户可以读取。</source>
        <translation>Make sure the Downloads folder exists and your user can read it.</translation>
    </message>
    <message>
        <source>桌面</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>今日简报</source>
        <translation>Today’s brief</translation>
    </message>
    <message>
        <source>即将到来</source>
        <translation>Coming up</translation>
    </message>
    <message>
        <source>快捷功能</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>常用</source>
        <translation>Common</translation>
    </message>
    <message>
        <source>工具箱</source>
        <translation>Toolbox</translation>
    </message>
    <message>
        <source>助理</source>
        <translation>Assistant</translation>
    </message>
</context>
<context>
    <name>HomeScreen</name>
    <message>
        <source>有什么可以帮你？</source>
        <translation>How can I help?</translation>
    </message>
    <message>
        <source>语音</source>
        <translation>Voice</translation>
    </message>
    <message>
        <source>今日简报</source>
        <translation>Today's brief</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>正在为你准备今天的简报…</source>
        <translation>Preparing today's brief for you…</translation>
    </message>
    <message>
        <source>暂时没有简报，点右上角刷新试试。</source>
        <translation>No brief yet. Try Refresh at the top right.</translation>
    </message>
    <message>
        <source>配置模型后，我会每天结合你的档案和记忆写一份简报。</source>
        <translation>Set up a model and I will write you a daily brief from your records and memories.</translation>
    </message>
    <message>
        <source>即将到来</source>
        <translation>Coming up</translation>
    </message>
    <message>
        <source>添加证件或亲友生日后，我会提前提醒你。</source>
        <translation>Add documents or birthdays and I will remind you in time.</translation>
    </message>
    <message>
        <source>添加证件</source>
        <translation>Add document</translation>
    </message>
    <message>
        <source>我的卡片</source>
        <translation>My cards</translation>
    </message>
    <message>
        <source>管理</source>
        <translation>Manage</translation>
    </message>
    <message>
        <source>去「探索」添加卡片</source>
        <translation>Add cards in Explore</translation>
    </message>
</context>
<context>
    <name>GoalCard</name>
    <message>
        <source>下一步：</source>
        <translation>Next: </translation>
    </message>
</context>
<context>
    <name>GoalsScreen</name>
    <message>
        <source>目标</source>
        <translation>Goals</translation>
    </message>
    <message>
        <source>新目标</source>
        <translation>New goal</translation>
    </message>
    <message>
        <source>告诉我一个想达成的目标，我帮你拆成计划并跟进。</source>
        <translation>Tell me a goal and I will break it into a plan and follow up.</translation>
    </message>
    <message>
        <source>设定目标</source>
        <translation>Set a goal</translation>
    </message>
</context>
<context>
    <name>RootView</name>
    <message>
        <source>隐藏边栏</source>
        <translation>Hide sidebar</translation>
    </message>
    <message>
        <source>显示边栏</source>
        <translation>Show sidebar</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>收起对话（Ctrl+0）</source>
        <translation>Hide chat (Ctrl+0)</translation>
    </message>
    <message>
        <source>和岚朵对话（Ctrl+0）</source>
        <translation>Chat with Velmor (Ctrl+0)</translation>
    </message>
    <message>
        <source>对话</source>
        <translation>Chat</translation>
    </message>
</context>
<context>
    <name>ExploreScreen</name>
    <message>
        <source>探索</source>
        <translation>Explore</translation>
    </message>
    <message>
        <source>卡片、目标与灵感</source>
        <translation>Cards, goals and ideas</translation>
    </message>
    <message>
        <source>目标</source>
        <translation>Goals</translation>
    </message>
    <message>
        <source>新目标</source>
        <translation>New goal</translation>
    </message>
    <message>
        <source>告诉我一个想达成的目标，我帮你拆成计划并跟进。</source>
        <translation>Tell me a goal and I will break it into a plan and follow up.</translation>
    </message>
    <message>
        <source>设定目标</source>
        <translation>Set a goal</translation>
    </message>
    <message>
        <source>卡片库</source>
        <translation>Card library</translation>
    </message>
    <message>
        <source>已添加</source>
        <translation>Added</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>试试这样问</source>
        <translation>Try asking</translation>
    </message>
</context>
<context>
    <name>InboxScreen</name>
    <message>
        <source>消息</source>
        <translation>Inbox</translation>
    </message>
    <message>
        <source>全部已读</source>
        <translation>Mark all read</translation>
    </message>
    <message>
        <source>等你确认</source>
        <translation>Waiting for you</translation>
    </message>
    <message>
        <source>点击进入对话处理</source>
        <translation>Open the conversation to decide</translation>
    </message>
    <message>
        <source>提醒与建议</source>
        <translation>Reminders and suggestions</translation>
    </message>
    <message>
        <source>暂时没有新消息。证件到期、生日和我的建议都会出现在这里。</source>
        <translation>Nothing new. Document expiries, birthdays and my suggestions will show up here.</translation>
    </message>
    <message>
        <source>合并</source>
        <translation>Merge</translation>
    </message>
    <message>
        <source>不是</source>
        <translation>Not the same</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>MeScreen</name>
    <message>
        <source>我的</source>
        <translation>Me</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>档案</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>分身</source>
        <translation>Assistant</translation>
    </message>
</context>
<context>
    <name>PermissionsView</name>
    <message>
        <source>桌面权限</source>
        <translation>Desktop permissions</translation>
    </message>
    <message>
        <source>这些权限只用于你主动发起的操作，可以随时在系统设置里关掉。</source>
        <translation>These permissions are only used for actions you start; you can turn them off in the system settings at any time.</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>PermissionsWindow</name>
    <message>
        <source>桌面权限</source>
        <translation>Desktop permissions</translation>
    </message>
</context>
<context>
    <name>AssistSettingsRows</name>
    <message>
        <source>随手问</source>
        <translation>Quick ask</translation>
    </message>
    <message>
        <source>表单速填</source>
        <translation>Form autofill</translation>
    </message>
    <message>
        <source>在证件号输入框旁提示</source>
        <translation>Hint beside ID number fields</translation>
    </message>
    <message>
        <source>光标进入「身份证号」「护照号」这类输入框时，旁边出现「从档案填入」按钮（需要辅助功能权限）</source>
        <translation>When the cursor enters a field such as “ID number” or “Passport number”, a “Fill from records” button appears beside it (needs accessibility)</translation>
    </message>
    <message>
        <source>桌面权限</source>
        <translation>Desktop permissions</translation>
    </message>
    <message>
        <source>去开启</source>
        <translation>Turn on</translation>
    </message>
</context>
<context>
    <name>SettingsRows</name>
    <message>
        <source>登录时启动</source>
        <translation>Start at login</translation>
    </message>
    <message>
        <source>开机后自动在后台运行，按时提醒、保持同步</source>
        <translation>Runs in the background after you log in, to remind you on time and keep in sync</translation>
    </message>
</context>
<context>
    <name>TrayDashboard</name>
    <message>
        <source>今日简报</source>
        <translation>Today’s brief</translation>
    </message>
    <message>
        <source>即将到来</source>
        <translation>Coming up</translation>
    </message>
    <message>
        <source>快捷功能</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>打开岚朵</source>
        <translation>Open Velmor</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
</context>
<context>
    <name>TrayPanel</name>
    <message>
        <source>托盘</source>
        <translation>Tray</translation>
    </message>
</context>
<context>
    <name>HotkeySettingsRow</name>
    <message>
        <source>快捷键</source>
        <translation>Hotkeys</translation>
    </message>
    <message>
        <source>应用启动器、全局搜索、日历、剪贴板等 %1 个功能</source>
        <translation>Launcher, global search, calendar, clipboard and more: %1 features</translation>
    </message>
</context>
<context>
    <name>HotkeySettingsView</name>
    <message>
        <source>%1：恢复默认</source>
        <translation>%1: restore default</translation>
    </message>
    <message>
        <source>%1的快捷键</source>
        <translation>Hotkey for %1</translation>
    </message>
    <message>
        <source>启用%1</source>
        <translation>Enable %1</translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation>Hotkeys</translation>
    </message>
    <message>
        <source>全部恢复默认</source>
        <translation>Restore all defaults</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>快捷键只在岚朵运行时有效：关掉主窗口后岚朵仍在后台运行，退出后就不再响应。按下录制按钮后输入新的组合，按 ⌫ 清除，按 Esc 取消。</source>
        <translation>Hotkeys work only while Velmor runs: it keeps running in the background after you close the main window, and stops responding once you quit. Click a field and press the new combination; ⌫ clears it, Esc cancels.</translation>
    </message>
    <message>
        <source>开启「登录时启动」，开机后快捷键就能用</source>
        <translation>Turn on “Start at login” so hotkeys work right after you log in</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Restore default</translation>
    </message>
    <message>
        <source>按下新组合…</source>
        <translation>Press a combination…</translation>
    </message>
    <message>
        <source>未设置</source>
        <translation>Not set</translation>
    </message>
</context>
<context>
    <name>DownloadsFilingRow</name>
    <message>
        <source>下载目录归档</source>
        <translation>Filing from Downloads</translation>
    </message>
    <message>
        <source>新下载的票据、行程单、保单或账单，会问你要不要存进岚朵（只看文件名，不读其他文件）</source>
        <translation>New receipts, itineraries, policies or statements you download are offered for filing (only file names are looked at, no other files are read)</translation>
    </message>
    <message>
        <source>允许岚朵查看下载文件夹？</source>
        <translation>Let Velmor watch the Downloads folder?</translation>
    </message>
    <message>
        <source>开启后，岚朵会留意下载文件夹里新出现的文件名；像票据、行程单、保单或账单的文件会发通知问你要不要存。你点「存起来」之前不会读取文件内容，也不会上传。接下来系统可能会询问是否允许访问「下载」文件夹。</source>
        <translation>Once on, Velmor notices the names of new files in the Downloads folder; files that look like receipts, itineraries, policies or statements bring a notification asking whether to file them. Nothing is read or uploaded before you choose “File it”. The system may ask next whether to allow access to the Downloads folder.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
</context>
</TS>
