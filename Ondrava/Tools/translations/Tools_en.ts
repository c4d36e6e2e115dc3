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
    <message><source>删除数据</source><translation>Delete item</translation></message>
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
    <message><source>还款</source><translation>Repayment</translation></message>
    <message><source>收入</source><translation>Income</translation></message>
</context>
</TS>
