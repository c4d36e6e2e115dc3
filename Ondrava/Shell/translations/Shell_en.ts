<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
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
        <source>已过期 %1 天</source>
        <translation>Expired %1 days ago</translation>
    </message>
    <message>
        <source>今天到期</source>
        <translation>Due today</translation>
    </message>
    <message>
        <source>还有 %1 天</source>
        <translation>%1 days left</translation>
    </message>
    <message>
        <source>逾期 %1 天</source>
        <translation>%1 days overdue</translation>
    </message>
    <message>
        <source>%1的%2</source>
        <translation>%2 of %1</translation>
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
    <message>
        <source>%1 份档案 · </source>
        <translation>%1 documents · </translation>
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
    <message>
        <source>下一个：%1，%2 天后</source>
        <translation>Next: %1, in %2 days</translation>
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
    <message>
        <source>%1 项资产</source>
        <translation>%1 assets</translation>
    </message>
    <message>
        <source>账号、密码与订阅</source>
        <translation>Accounts, passwords and subscriptions</translation>
    </message>
    <message>
        <source>%1 条笔记</source>
        <translation>%1 notes</translation>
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
        <translation>Brief generation failed: </translation>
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
        <source>正在生成今日简报…</source>
        <translation>Preparing today's brief…</translation>
    </message>
    <message>
        <source>今天的简报还没有生成</source>
        <translation>Today's brief is not ready yet</translation>
    </message>
    <message>
        <source>设置好模型服务后，我每天为你准备一份简报。</source>
        <translation>Set up a model service and I will prepare a brief every day.</translation>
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
    <message>
        <source>下一步：</source>
        <translation>Next: </translation>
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
        <source>收起对话（⌘0）</source>
        <translation>Hide chat (⌘0)</translation>
    </message>
    <message>
        <source>和岚朵对话（⌘0）</source>
        <translation>Chat with Landuo (⌘0)</translation>
    </message>
</context>
</TS>
