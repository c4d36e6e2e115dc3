<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>FilingCoordinator</name>
    <message>
        <source>支持证件或保单照片、PDF，以及账单 CSV、XLSX、ZIP</source>
        <translation>Supported: photos of documents or policies, PDFs, and statements as CSV, XLSX or ZIP</translation>
    </message>
    <message>
        <source>文件太大：账单文件不能超过 64 MB</source>
        <translation>File too large: a statement file can be at most 64 MB</translation>
    </message>
    <message>
        <source>暂不支持这种文件</source>
        <translation>This file is not supported yet</translation>
    </message>
    <message>
        <source>账单内容太多：解压后超过 64 MB，或表格里的文字太多。请导出较短时间段的账单</source>
        <translation>The statement is too large: over 64 MB unpacked, or too much text in its table. Export a shorter period</translation>
    </message>
    <message>
        <source>没认出账单格式：需要有日期和金额两列</source>
        <translation>Statement format not recognised: it needs a date and an amount column</translation>
    </message>
</context>
<context>
    <name>DownloadsWatcher</name>
    <message>
        <source>账单，可以导入记账</source>
        <translation>a statement, which can be imported into your expenses</translation>
    </message>
    <message>
        <source>行程单，可以加进日程和提醒</source>
        <translation>an itinerary, which can go into your calendar and reminders</translation>
    </message>
    <message>
        <source>证件或保单，可以存进档案库</source>
        <translation>an ID document or policy, which can go into your documents</translation>
    </message>
    <message>
        <source>要帮你存起来吗？</source>
        <translation>Shall I file it for you?</translation>
    </message>
    <message>
        <source>「%1」看起来是%2。</source>
        <translation>“%1” looks like %2.</translation>
    </message>
    <message>
        <source>「%1」看起来是%2。点一下存起来。</source>
        <translation>“%1” looks like %2. Tap to file it.</translation>
    </message>
    <message>
        <source>存起来</source>
        <translation>File it</translation>
    </message>
</context>
<context>
    <name>ItineraryParser</name>
    <message>
        <source>入住 %1</source>
        <translation>Check in at %1</translation>
    </message>
    <message>
        <source>提前 3 小时提醒</source>
        <translation>Reminder 3 hours before</translation>
    </message>
    <message>
        <source>提前 1.5 小时提醒</source>
        <translation>Reminder 1.5 hours before</translation>
    </message>
    <message>
        <source>当天 9:00 提醒</source>
        <translation>Reminder at 9:00 that day</translation>
    </message>
    <message>
        <source>%1 入住</source>
        <translation>Check-in %1</translation>
    </message>
    <message>
        <source>%1 离店</source>
        <translation>check-out %1</translation>
    </message>
</context>
<context>
    <name>TripCalendar</name>
    <message>
        <source>由岚朵从行程单添加</source>
        <translation>Added by Velmor from an itinerary</translation>
    </message>
    <message>
        <source>今天入住 %1</source>
        <translation>Check in today at %1</translation>
    </message>
    <message>
        <source>%1 %2出发</source>
        <translation>%1 departs %2</translation>
    </message>
    <message>
        <source>没有日历权限，请在设置项「calendar.writeFolder」中选一个岚朵可以写入的日历文件夹。</source>
        <translation>No calendar access: set “calendar.writeFolder” to a calendar folder Velmor can write to.</translation>
    </message>
    <message>
        <source>保存到日历失败：%1</source>
        <translation>Could not save to the calendar: %1</translation>
    </message>
</context>
</TS>
