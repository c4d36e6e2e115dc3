<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message>
        <source>%@的%@</source>
        <translation>%@'s %@</translation>
    </message>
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
    <message>
        <source>我的生日还有 %lld 天</source>
        <translation>My birthday is in %lld days</translation>
    </message>
    <message>
        <source>%@的生日还有 %lld 天</source>
        <translation>%@'s birthday is in %lld days</translation>
    </message>
    <message>
        <source>%@已过期</source>
        <translation>%@ has expired</translation>
    </message>
    <message>
        <source>已过期 %lld 天，建议尽快办理换领。</source>
        <translation>Expired %lld days ago. Renew it soon.</translation>
    </message>
    <message>
        <source>%@还有 %lld 天到期</source>
        <translation>%@ expires in %lld days</translation>
    </message>
    <message>
        <source>%@今天到期</source>
        <translation>%@ expires today</translation>
    </message>
    <message>
        <source>%lld 岁生日。</source>
        <translation>%lld years old. </translation>
    </message>
    <message>
        <source>生日快乐！要我帮你安排一下这一天吗？</source>
        <translation>Happy birthday! Shall I help you plan the day?</translation>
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
        <source>提醒</source>
        <translation>Reminder</translation>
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
</context>
</TS>
