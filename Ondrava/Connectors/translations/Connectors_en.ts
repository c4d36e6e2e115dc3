<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message>
        <source>出境通常要求剩余 6 个月以上有效期，建议现在预约换发。</source>
        <translation>Travel abroad usually needs more than 6 months of validity left; book a renewal now.</translation>
    </message>
    <message>
        <source>到期日 %@，点我看看怎么续办。</source>
        <translation>Expires %@. Tap to see how to renew.</translation>
    </message>
    <message>
        <source>今天是我的生日</source>
        <translation>Today is my birthday</translation>
    </message>
    <message>
        <source>今天是%@的生日</source>
        <translation>Today is %@'s birthday</translation>
    </message>
    <message>
        <source>明天是我的生日</source>
        <translation>Tomorrow is my birthday</translation>
    </message>
    <message>
        <source>明天是%@的生日</source>
        <translation>Tomorrow is %@'s birthday</translation>
    </message>
    <message numerus="yes">
        <source>我的生日还有 %n 天</source>
        <translation>
            <numerusform>My birthday is in %n day</numerusform>
            <numerusform>My birthday is in %n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%@的生日还有 %n 天</source>
        <translation>
            <numerusform>%@'s birthday is in %n day</numerusform>
            <numerusform>%@'s birthday is in %n days</numerusform>
        </translation>
    </message>
    <message>
        <source>%@已过期</source>
        <translation>%@ has expired</translation>
    </message>
    <message numerus="yes">
        <source>已过期 %n 天，建议尽快办理换领。</source>
        <translation>
            <numerusform>Expired %n day ago. Renew it soon.</numerusform>
            <numerusform>Expired %n days ago. Renew it soon.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%@还有 %n 天到期</source>
        <translation>
            <numerusform>%@ expires in %n day</numerusform>
            <numerusform>%@ expires in %n days</numerusform>
        </translation>
    </message>
    <message>
        <source>%@今天到期</source>
        <translation>%@ expires today</translation>
    </message>
    <message numerus="yes">
        <source>%n 岁生日。</source>
        <translation>
            <numerusform>%n year old. </numerusform>
            <numerusform>%n years old. </numerusform>
        </translation>
    </message>
    <message>
        <source>生日快乐！要我帮你安排一下这一天吗？</source>
        <translation>Happy birthday! Shall I help you plan the day?</translation>
    </message>
    <message>
        <source>%@。</source>
        <translation>%@. </translation>
    </message>
    <message>
        <source>要我帮你想想祝福语或礼物吗？</source>
        <translation>Shall I help you think of a message or a gift?</translation>
    </message>
    <message>
        <source>提醒事项</source>
        <translation>Reminder</translation>
    </message>
    <message>
        <source>全天</source>
        <translation>All day</translation>
    </message>
    <message>
        <source>（无标题）</source>
        <translation>(No title)</translation>
    </message>
    <message>
        <source>农历%lld月%lld日</source>
        <translation>Lunar %lld/%lld</translation>
    </message>
    <message>
        <source>农历闰%lld月%lld日</source>
        <translation>Lunar leap %lld/%lld</translation>
    </message>
    <message>
        <source>%@（补休）</source>
        <translation>%@ (observed)</translation>
    </message>
    <message>
        <source>春节</source>
        <translation>Spring Festival</translation>
    </message>
    <message>
        <source>元宵节</source>
        <translation>Lantern Festival</translation>
    </message>
    <message>
        <source>端午节</source>
        <translation>Dragon Boat Festival</translation>
    </message>
    <message>
        <source>七夕</source>
        <translation>Qixi Festival</translation>
    </message>
    <message>
        <source>中秋节</source>
        <translation>Mid-Autumn Festival</translation>
    </message>
    <message>
        <source>重阳节</source>
        <translation>Double Ninth Festival</translation>
    </message>
    <message>
        <source>腊八节</source>
        <translation>Laba Festival</translation>
    </message>
    <message>
        <source>除夕</source>
        <translation>Chinese New Year's Eve</translation>
    </message>
    <message>
        <source>国庆节</source>
        <translation>National Day</translation>
    </message>
    <message>
        <source>元旦</source>
        <translation>New Year's Day</translation>
    </message>
    <message>
        <source>六月节</source>
        <translation>Juneteenth</translation>
    </message>
    <message>
        <source>独立日</source>
        <translation>Independence Day</translation>
    </message>
    <message>
        <source>退伍军人节</source>
        <translation>Veterans Day</translation>
    </message>
    <message>
        <source>圣诞节</source>
        <translation>Christmas Day</translation>
    </message>
    <message>
        <source>马丁·路德·金纪念日</source>
        <translation>Martin Luther King Jr. Day</translation>
    </message>
    <message>
        <source>总统日</source>
        <translation>Presidents' Day</translation>
    </message>
    <message>
        <source>阵亡将士纪念日</source>
        <translation>Memorial Day</translation>
    </message>
    <message>
        <source>劳动节</source>
        <translation>Labor Day</translation>
    </message>
    <message>
        <source>哥伦布日</source>
        <translation>Columbus Day</translation>
    </message>
    <message>
        <source>感恩节</source>
        <translation>Thanksgiving Day</translation>
    </message>
    <message>
        <source>每月</source>
        <translation>Monthly</translation>
    </message>
    <message>
        <source>每年</source>
        <translation>Yearly</translation>
    </message>
    <message>
        <source>%@的生日</source>
        <translation>%@'s birthday</translation>
    </message>
    <message>
        <source>%@到期</source>
        <translation>%@ expires</translation>
    </message>
    <message>
        <source>%lld 岁 · </source>
        <translation>turns %lld · </translation>
    </message>
    <message numerus="yes">
        <source>另有 %n 条提醒，已放入消息</source>
        <translation>
            <numerusform>%n more reminder is in the Inbox</numerusform>
            <numerusform>%n more reminders are in the Inbox</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Ondrava</name>
    <message>
        <source>通讯录</source>
        <translation>Contacts</translation>
    </message>
    <message>
        <source>按姓名查电话、邮箱和生日，帮你打电话、发消息</source>
        <translation>Look up numbers, mail addresses and birthdays by name, for calls and messages</translation>
    </message>
    <message>
        <source>按姓名查找联系人的电话、邮箱、公司和生日</source>
        <translation>Finds a contact's phone numbers, mail addresses, company and birthday by name</translation>
    </message>
    <message>
        <source>只读取，不会修改或删除通讯录</source>
        <translation>Reads only; never changes or deletes your contacts</translation>
    </message>
    <message>
        <source>只在你提问用到时读取，不保存、不同步</source>
        <translation>Read only when a question needs it; nothing is stored or synced</translation>
    </message>
    <message>
        <source>找到的联系人信息会发给你选择的模型服务</source>
        <translation>Contacts found are sent to the model service you chose</translation>
    </message>
    <message>
        <source>查看、新建和完成任务列表里的提醒事项</source>
        <translation>See, add and complete the items of your task lists</translation>
    </message>
    <message>
        <source>读取你选的任务列表文件夹里未完成的提醒</source>
        <translation>Reads the open items in the task-list folder you chose</translation>
    </message>
    <message>
        <source>经你确认后新建提醒、把提醒标记为完成</source>
        <translation>Adds items and marks them done once you confirm</translation>
    </message>
    <message>
        <source>读到的提醒会发给你选择的模型服务</source>
        <translation>Items read are sent to the model service you chose</translation>
    </message>
    <message>
        <source>选择「%1」文件夹</source>
        <translation>Choose the “%1” folder</translation>
    </message>
    <message>
        <source>选择日历文件夹</source>
        <translation>Choose the calendar folder</translation>
    </message>
    <message>
        <source>手机</source>
        <translation>mobile</translation>
    </message>
    <message>
        <source>主要</source>
        <translation>main</translation>
    </message>
    <message>
        <source>住宅</source>
        <translation>home</translation>
    </message>
    <message>
        <source>工作</source>
        <translation>work</translation>
    </message>
    <message>
        <source>传真</source>
        <translation>fax</translation>
    </message>
    <message>
        <source>传呼</source>
        <translation>pager</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>岚朵闹钟</source>
        <translation>Velmor alarm</translation>
    </message>
    <message>
        <source>%1 到了</source>
        <translation>It is %1</translation>
    </message>
    <message>
        <source>无法写入任务列表：%1</source>
        <translation>Cannot write the task list: %1</translation>
    </message>
    <message>
        <source>没有可以写入的提醒事项列表</source>
        <translation>There is no task list to write to</translation>
    </message>
    <message>
        <source>查通讯录</source>
        <translation>Search contacts</translation>
    </message>
    <message>
        <source>查通讯录：%@</source>
        <translation>Search contacts: %@</translation>
    </message>
    <message>
        <source>查看提醒事项</source>
        <translation>View task lists</translation>
    </message>
    <message>
        <source>新建提醒事项</source>
        <translation>Add to task list</translation>
    </message>
    <message>
        <source>新建提醒事项：</source>
        <translation>Add to task list: </translation>
    </message>
    <message>
        <source>完成提醒事项</source>
        <translation>Complete task</translation>
    </message>
    <message>
        <source>完成提醒事项：</source>
        <translation>Complete task: </translation>
    </message>
    <message>
        <source> 的提醒</source>
        <translation> reminder</translation>
    </message>
    <message>
        <source>目标步骤今天到期</source>
        <translation>A goal step is due today</translation>
    </message>
    <message>
        <source>我的证件</source>
        <translation>My document</translation>
    </message>
    <message>
        <source>。请告诉我怎么续办——需要准备什么材料、去哪里办、大概多久，并帮我安排好提醒或日程。</source>
        <translation>. Please tell me how to renew it: what to prepare, where to go and how long it takes, and set up reminders or events for me.</translation>
    </message>
    <message>
        <source>。帮我想想这一天怎么过，需要的话帮我安排好。</source>
        <translation>. Help me think about how to spend the day, and plan it for me if needed.</translation>
    </message>
    <message>
        <source>TA</source>
        <translation>them</translation>
    </message>
    <message>
        <source>。结合你记得的关于%@的信息，帮我想一段祝福和几个礼物建议，需要的话帮我拟好短信。</source>
        <translation>. Using what you remember about %@, help me write a birthday wish and suggest a few gifts, and draft a message if needed.</translation>
    </message>
    <message>
        <source>我的目标步骤到期了：%@。帮我看看怎么推进，完成了的话帮我勾掉。</source>
        <translation>A step of my goal is due: %@. Help me move it forward, and tick it off if it is done.</translation>
    </message>
    <message>
        <source>提醒：%@。帮我处理一下这件事。</source>
        <translation>Reminder: %@. Help me take care of it.</translation>
    </message>
</context>
<context>
    <name>RemindersConnector</name>
    <message>
        <source>提醒事项</source>
        <translation>Reminders</translation>
    </message>
</context>
<context>
    <name>CalendarEvent</name>
    <message>
        <source>提醒</source>
        <translation>Reminder</translation>
    </message>
</context>
</TS>
