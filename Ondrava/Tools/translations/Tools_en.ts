<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message><source>查找记忆</source><translation>Search memory</translation></message>
    <message><source>查找记忆：%@</source><translation>Search memory: %@</translation></message>
    <message><source>删除亲友「%@」？%@</source><translation>Delete %@? %@</translation></message>
    <message><source>删除后，家里每个人的设备上都会删除%@和他的证件。</source><translation>%@ and their documents will be removed from every family member&apos;s devices.</translation></message>
    <message><source>记住</source><translation>Remember</translation></message>
    <message><source>记住：%@</source><translation>Remember: %@</translation></message>
    <message><source>忘记</source><translation>Forget</translation></message>
    <message><source>忘记记忆 #%@</source><translation>Forget memory #%@</translation></message>
    <message><source>查看个人档案</source><translation>View profile</translation></message>
    <message><source>更新个人档案</source><translation>Update profile</translation></message>
    <message><source>更新档案：%@ = %@</source><translation>Update profile: %@ = %@</translation></message>
    <message><source>保存亲友</source><translation>Save person</translation></message>
    <message><source>保存亲友：%@</source><translation>Save person: %@</translation></message>
    <message><source>查看提醒</source><translation>View reminders</translation></message>
    <message><source>创建提醒</source><translation>Create reminder</translation></message>
    <message><source>提醒：%@ %@ %@</source><translation>Reminder: %@ %@ %@</translation></message>
    <message><source>完成提醒</source><translation>Complete reminder</translation></message>
    <message><source>完成提醒 #%@</source><translation>Complete reminder #%@</translation></message>
    <message><source>记账</source><translation>Log expense</translation></message>
    <message><source>记账：%@ ¥%@ %@</source><translation>Log expense: %@ ¥%@ %@</translation></message>
    <message><source>查看财务概况</source><translation>View finances</translation></message>
    <message><source>查看财务：%@</source><translation>View finances: %@</translation></message>
    <message><source>本月</source><translation>this month</translation></message>
    <message><source>设置月预算</source><translation>Set monthly budget</translation></message>
    <message><source>月预算设为 ¥%@</source><translation>Set monthly budget to ¥%@</translation></message>
    <message><source>删除数据</source><translation>Delete data</translation></message>
    <message><source>删除档案 #%@</source><translation>Delete document #%@</translation></message>
    <message><source>删除亲友 #%@</source><translation>Delete person #%@</translation></message>
    <message><source>删除提醒 #%@</source><translation>Delete reminder #%@</translation></message>
    <message><source>删除账目 #%@</source><translation>Delete entry #%@</translation></message>
    <message><source>删除心情 #%@</source><translation>Delete mood #%@</translation></message>
    <message><source>删除笔记 #%@</source><translation>Delete note #%@</translation></message>
    <message><source>删除目标 #%@</source><translation>Delete goal #%@</translation></message>
    <message><source>删除健康记录 #%@</source><translation>Delete health record #%@</translation></message>
    <message><source>删除饮食记录 #%@</source><translation>Delete meal #%@</translation></message>
    <message><source>删除还款计划 #%@</source><translation>Delete repayment plan #%@</translation></message>
    <message><source>删除数据 #%@</source><translation>Delete item #%@</translation></message>
    <message><source>添加日历日程</source><translation>Add calendar event</translation></message>
    <message><source>日历：%@ %@</source><translation>Calendar: %@ %@</translation></message>
    <message><source>设置闹钟</source><translation>Set alarm</translation></message>
    <message><source>闹钟：%@ %@ %@</source><translation>Alarm: %@ %@ %@</translation></message>
    <message><source>发短信</source><translation>Send message</translation></message>
    <message><source>短信给 %@：%@</source><translation>Message to %@: %@</translation></message>
    <message><source>写邮件</source><translation>Write email</translation></message>
    <message><source>邮件给 %@：%@</source><translation>Email to %@: %@</translation></message>
    <message><source>打电话</source><translation>Call</translation></message>
    <message><source>拨打 %@</source><translation>Call %@</translation></message>
    <message><source>准备通话</source><translation>Prepare call</translation></message>
    <message><source>准备通话：%@</source><translation>Prepare call: %@</translation></message>
    <message><source>地图导航</source><translation>Maps</translation></message>
    <message><source>地图：%@</source><translation>Maps: %@</translation></message>
    <message><source>打开网页</source><translation>Open web page</translation></message>
    <message><source>打开 %@</source><translation>Open %@</translation></message>
    <message><source>联网搜索</source><translation>Web search</translation></message>
    <message><source>联网搜索：%@</source><translation>Web search: %@</translation></message>
    <message><source>餐饮</source><translation>Dining</translation></message>
    <message><source>交通</source><translation>Transport</translation></message>
    <message><source>购物</source><translation>Shopping</translation></message>
    <message><source>居住</source><translation>Housing</translation></message>
    <message><source>娱乐</source><translation>Entertainment</translation></message>
    <message><source>医疗</source><translation>Medical</translation></message>
    <message><source>教育</source><translation>Education</translation></message>
    <message><source>人情</source><translation>Gifts</translation></message>
    <message><source>旅行</source><translation>Travel</translation></message>
    <message><source>其他</source><translation>Other</translation></message>
    <message><source>还款</source><translation>Repayments</translation></message>
    <message><source>收入</source><translation>Income</translation></message>
    <message><source>查看证件档案</source><translation>View documents</translation></message>
    <message><source>查看%@的证件</source><translation>View %@&apos;s documents</translation></message>
    <message><source>查看证件</source><translation>View document</translation></message>
    <message><source>查看%@的%@</source><translation>View %@&apos;s %@</translation></message>
    <message><source>查看%@</source><translation>View %@</translation></message>
    <message><source>我</source><translation>Me</translation></message>
    <message><source>保存证件档案</source><translation>Save document</translation></message>
    <message><source>保存档案：%@的%@</source><translation>Save document: %@&apos;s %@</translation></message>
    <message><source>保存档案：%@</source><translation>Save document: %@</translation></message>
    <message><source>查看亲友</source><translation>View people</translation></message>
    <message><source>记录心情</source><translation>Log mood</translation></message>
    <message><source>记录心情：%@ %@</source><translation>Log mood: %@ %@</translation></message>
    <message><source>很低落</source><translation>Very low</translation></message>
    <message><source>有点低</source><translation>A bit low</translation></message>
    <message><source>一般</source><translation>Okay</translation></message>
    <message><source>不错</source><translation>Good</translation></message>
    <message><source>很好</source><translation>Great</translation></message>
    <message><source>查看心情趋势</source><translation>View mood trend</translation></message>
    <message><source>记录健康指标</source><translation>Log health measurement</translation></message>
    <message><source>记录%@：%@%@ %@</source><translation>Log %@: %@%@ %@</translation></message>
    <message><source>体重</source><translation>Weight</translation></message>
    <message><source>血压</source><translation>Blood pressure</translation></message>
    <message><source>心率</source><translation>Heart rate</translation></message>
    <message><source>血糖</source><translation>Blood sugar</translation></message>
    <message><source>睡眠</source><translation>Sleep</translation></message>
    <message><source>步数</source><translation>Steps</translation></message>
    <message><source>运动</source><translation>Exercise</translation></message>
    <message><source>次/分</source><translation>bpm</translation></message>
    <message><source>小时</source><translation>h</translation></message>
    <message><source>步</source><translation>steps</translation></message>
    <message><source>分钟</source><translation>min</translation></message>
    <message><source>查看健康概况</source><translation>View health summary</translation></message>
    <message><source>记录饮食</source><translation>Log meal</translation></message>
    <message><source>记录饮食：%@ %@kcal</source><translation>Log meal: %@ %@kcal</translation></message>
    <message><source>记笔记</source><translation>Take note</translation></message>
    <message><source>记笔记：%@</source><translation>Note: %@</translation></message>
    <message><source>搜索笔记</source><translation>Search notes</translation></message>
    <message><source>搜索笔记：%@</source><translation>Search notes: %@</translation></message>
    <message><source>查看目标</source><translation>View goals</translation></message>
    <message><source>创建目标</source><translation>Create goal</translation></message>
    <message numerus="yes"><source>创建目标：%@（%n 步）</source><translation><numerusform>Create goal: %@ (%n step)</numerusform><numerusform>Create goal: %@ (%n steps)</numerusform></translation></message>
    <message><source>更新目标步骤</source><translation>Update goal step</translation></message>
    <message><source>目标步骤 #%@ → %@</source><translation>Goal step #%@ → %@</translation></message>
    <message><source>完成</source><translation>Done</translation></message>
    <message><source>未完成</source><translation>not done</translation></message>
    <message><source>查看日程</source><translation>View calendar</translation></message>
    <message><source>查看日程：%@</source><translation>View calendar: %@</translation></message>
    <message><source>今天</source><translation>Today</translation></message>
    <message><source>不选</source><translation>None</translation></message>
    <message><source>relation.button.parent</source><translation>Parents</translation></message>
    <message><source>relation.button.grandparent</source><translation>Grandparents</translation></message>
</context>
<context>
    <name>SelfIdentity</name>
    <message>
        <source>岚朵</source>
        <translation>Velmor</translation>
    </message>
</context>
</TS>
