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
    <message>
    </message>
</context>
<context>
    <name>CalendarToolView</name>
    <message>
    </message>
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
        <source>这天没有提醒、生日或到期</source>
        <translation>No reminders, birthdays or expiries on this day</translation>
    </message>
    <message>
        <source>问岚朵这天怎么安排</source>
        <translation>Ask Ondrava to plan this day</translation>
    </message>
</context>
</TS>
