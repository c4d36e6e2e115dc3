<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message>
        <source>中国 · %@放假</source>
        <translation>China · %@ holiday</translation>
    </message>
    <message>
        <source>中国 · %@调休上班</source>
        <translation>China · %@ make-up working day</translation>
    </message>
    <message>
        <source>%@ 年的放假安排还没发布</source>
        <translation>The holiday arrangement for %@ has not been published yet</translation>
    </message>
    <message>
        <source>美国 · %@</source>
        <translation>US · %@</translation>
    </message>
    <message>
        <source>这天我有什么需要注意的吗？</source>
        <translation>Is there anything I should keep in mind on this day?</translation>
    </message>
    <message>
        <source>我有这些事：%@。帮我看看这天怎么安排。</source>
        <translation>I have these things: %@. Help me plan the day.</translation>
    </message>
    <message>
        <source>农历%lld月</source>
        <translation>Lunar month %lld</translation>
    </message>
</context>
<context>
    <name>CalendarToolView</name>
    <message>
        <source>今天</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>显示内容</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>农历与节气</source>
        <translation>Lunar dates and solar terms</translation>
    </message>
    <message>
        <source>中国节假日与调休</source>
        <translation>China holidays and make-up days</translation>
    </message>
    <message>
        <source>美国联邦假日</source>
        <translation>US federal holidays</translation>
    </message>
    <message>
        <source>上个月</source>
        <translation>Previous month</translation>
    </message>
    <message>
        <source>下个月</source>
        <translation>Next month</translation>
    </message>
    <message>
        <source>日历</source>
        <translation>Calendar</translation>
    </message>
</context>
<context>
    <name>CalendarDayCell</name>
    <message>
        <source>班</source>
        <comment>cal.badge.work</comment>
        <translation>W</translation>
    </message>
    <message>
        <source>休</source>
        <comment>cal.badge.off</comment>
        <translation>Off</translation>
    </message>
    <message>
        <source>调休上班</source>
        <translation>Make-up working day</translation>
    </message>
    <message>
        <source>放假</source>
        <translation>Day off</translation>
    </message>
</context>
<context>
    <name>CalendarDayPanel</name>
    <message>
        <source>正在读取日历…</source>
        <translation>Reading the calendars…</translation>
    </message>
    <message>
        <source>这天没有提醒、生日或到期</source>
        <translation>No reminders, birthdays or expiries on this day</translation>
    </message>
    <message>
        <source>问岚朵这天怎么安排</source>
        <translation>Ask Velmor to plan this day</translation>
    </message>
</context>
<context>
    <name>Ondrava</name>
    <message>
        <source>今天起 3 天的日程会提供给岚朵</source>
        <translation>Velmor gets the events of the next 3 days</translation>
    </message>
    <message>
        <source>让岚朵知道你接下来的安排</source>
        <translation>Let Velmor know what is coming up</translation>
    </message>
    <message>
        <source>读取你选的日历文件夹里的日程</source>
        <translation>Reads the events in the calendar folder you chose</translation>
    </message>
    <message>
        <source>只读取，不会修改日历</source>
        <translation>Reads only; never changes your calendars</translation>
    </message>
    <message>
        <source>只在对话需要时读取，不保存、不同步</source>
        <translation>Read only when a conversation needs it; nothing is stored or synced</translation>
    </message>
    <message>
        <source>日程的标题、时间和地点会发给你选择的模型服务</source>
        <translation>Event titles, times and places are sent to the model service you chose</translation>
    </message>
</context>
<context>
    <name>ConnectorsScreen</name>
    <message>
        <source>连接器</source>
        <translation>Connectors</translation>
    </message>
    <message>
        <source>把你已经在用的 App 和数据接给岚朵。打开后，岚朵会在需要时读取，帮你查信息、办事。每个都可以单独开关。</source>
        <translation>Connect the apps and data you already use to Velmor. Once on, Velmor reads them when needed to look things up and get things done. Each can be switched on and off on its own.</translation>
    </message>
    <message>
        <source>这台设备</source>
        <translation>This device</translation>
    </message>
    <message>
        <source>「%1」权限未开启</source>
        <translation>No access to “%1”</translation>
    </message>
    <message>
        <source>选择岚朵可以读取的文件夹：%1</source>
        <translation>Choose a folder Velmor may read: %1</translation>
    </message>
    <message>
        <source>去开启</source>
        <translation>Allow</translation>
    </message>
    <message>
        <source>连接器的设置只保存在这台设备上，不会同步到你的其他设备。读到的内容只在对话需要时发给你选择的模型服务，岚朵的服务器不保存。</source>
        <translation>Connector settings stay on this device and are not synced to your other devices. What is read goes to the model service you chose only when a conversation needs it; Velmor's servers keep nothing.</translation>
    </message>
</context>
<context>
    <name>ConnectorConsentSheet</name>
    <message>
        <source>连接「%1」</source>
        <translation>Connect “%1”</translation>
    </message>
    <message>
        <source>随时可以在 我的 → 分身 → 连接器 里关闭</source>
        <translation>You can switch it off any time under Me → Assistant → Connectors</translation>
    </message>
    <message>
        <source>收起隐私说明</source>
        <translation>Hide the privacy notes</translation>
    </message>
    <message>
        <source>阅读完整隐私政策</source>
        <translation>Read the full privacy notes</translation>
    </message>
    <message>
        <source>岚朵把你的记录保存在这台电脑的本地数据库里。连接器和数据来源只读取你选的文件夹：通讯录、任务列表和日历都在你自己的文件夹里，岚朵不另外保存、不同步其中的内容。只有在对话需要时，读到的内容（例如联系人的电话、提醒的标题、日程的标题、时间和地点）才会发给你在设置里选择的模型服务；不会发给其他地方。这些开关只保存在这台设备上，随时可以关闭，也可以在设置里换一个文件夹。</source>
        <translation>Velmor keeps your records in a local database on this computer. Connectors and data sources read only the folders you chose: your contacts, task lists and calendars stay in your own folders, and Velmor neither keeps nor syncs a copy of them. Only when a conversation needs it is what was read (such as a contact's number, a reminder's title, an event's title, time and place) sent to the model service you chose in the settings, and nowhere else. These switches are kept on this device only; you can switch them off at any time or choose another folder in the settings.</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
</context>
<context>
    <name>DataSourcesScreen</name>
    <message>
        <source>账单</source>
        <translation>Bills</translation>
    </message>
    <message>
        <source>导入支付宝 / 微信账单</source>
        <translation>Import an Alipay / WeChat bill</translation>
    </message>
    <message>
        <source>选择导出的 CSV、XLSX 或压缩包，预览后记进记账</source>
        <translation>Choose the exported CSV, XLSX or archive; preview it, then add it to your expenses</translation>
    </message>
    <message>
        <source>支付宝：我的 → 账单 → 右上角“…” → 开具交易流水证明 → 用于个人对账。微信：我 → 服务 → 钱包 → 账单 → 常见问题 → 下载账单 → 用于个人对账。账单会发到你的邮箱，在邮件里分享给岚朵，或存到“文件”后在这里选择。</source>
        <translation>Alipay: Me → Bills → “…” at the top right → Transaction statement → For personal reconciliation. WeChat: Me → Services → Wallet → Bills → FAQ → Download bills → For personal reconciliation. The bill arrives in your mailbox; share it with Velmor from the mail, or save it to your files and choose it here.</translation>
    </message>
    <message>
        <source>选择账单文件</source>
        <translation>Choose a bill file</translation>
    </message>
    <message>
        <source>文件读取失败</source>
        <translation>The file could not be read</translation>
    </message>
    <message>
        <source>数据来源</source>
        <translation>Data sources</translation>
    </message>
    <message>
        <source>打开后，岚朵会在本机读取这些数据，整理成简短的汇总，回答和提醒时就能结合你的作息与身体状况。都是只读，不会改动原来的数据。</source>
        <translation>Once on, Velmor reads this data on this computer and sums it up briefly, so answers and reminders can take your routine and health into account. All read only; the original data is never changed.</translation>
    </message>
    <message>
        <source>健康</source>
        <translation>Health</translation>
    </message>
    <message>
        <source>Apple 健康</source>
        <translation>Apple Health</translation>
    </message>
    <message>
        <source>日历</source>
        <translation>Calendar</translation>
    </message>
    <message>
        <source>读取日历</source>
        <translation>Read calendars</translation>
    </message>
    <message>
        <source>日历权限未开启</source>
        <translation>No access to calendars</translation>
    </message>
    <message>
        <source>选择岚朵可以读取的日历文件夹：%1</source>
        <translation>Choose a calendar folder Velmor may read: %1</translation>
    </message>
    <message>
        <source>我的邮箱（日历里的我）</source>
        <translation>My addresses (me in calendars)</translation>
    </message>
    <message>
        <source>如 me@example.com，多个用逗号分开</source>
        <translation>For example me@example.com; separate several with commas</translation>
    </message>
    <message>
        <source>你拒绝了的会议不会交给模型服务。登录账号的邮箱和以邮箱命名的日历会自动认出，其他邮箱填在这里。</source>
        <translation>Meetings you declined are not passed to the model service. The signed-in account’s address and calendars named after an address are recognised by themselves; enter any other address here.</translation>
    </message>
    <message>
        <source>去开启</source>
        <translation>Allow</translation>
    </message>
    <message>
        <source>数据只在这台设备上读取和汇总。对话时，健康数据只把汇总（例如“近 7 天日均步数”）发给你选择的模型服务，不发原始记录；日历则会把日程的标题、时间和地点发给模型服务。健康汇总保存在本机，开启多设备同步时加密同步到你的其他设备；日历不保存、不同步。随时可以关闭。</source>
        <translation>Data is read and summed up on this device only. In conversations, only health summaries (such as “average daily steps over 7 days”) go to the model service you chose, never the raw records; calendar reading sends event titles, times and places to the model service. Health summaries are kept on this device and, with sync on, synced encrypted to your other devices; calendars are neither stored nor synced. You can switch this off at any time.</translation>
    </message>
</context>
</TS>
