<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message>
        <source>聊天记录暂时没能保存：%1 能写入后会自动补上。</source>
        <translation>The chat could not be saved for now: %1 It is saved as soon as writing works again.</translation>
    </message>
    <message>
        <source>正在联网搜索：%1</source>
        <translation>Searching the web: %1</translation>
    </message>
    <message>
        <source>一次最多发送 %1 张图片</source>
        <translation>You can send up to %1 images at a time</translation>
    </message>
    <message>
        <source>消息没能保存，没有发送：%1</source>
        <translation>The message could not be saved and was not sent: %1</translation>
    </message>
    <message>
        <source>对话没能保存，请稍后再试</source>
        <translation>The conversation could not be saved. Please try again later.</translation>
    </message>
    <message>
        <source>今日简报</source>
        <translation>Today’s brief</translation>
    </message>
    <message>
        <source>今日简报 9:00</source>
        <translation>Today's brief 9:00</translation>
    </message>
    <message>
        <source>看看我今天的简报，帮我安排一下今天。</source>
        <translation>Look at my brief for today and help me plan my day.</translation>
    </message>
    <message>
        <source>简报推送已关闭</source>
        <translation>Brief notifications are off</translation>
    </message>
    <message>
        <source>未配置模型</source>
        <translation>No model is configured</translation>
    </message>
    <message>
        <source>尚未同意 AI 数据共享</source>
        <translation>AI data sharing has not been agreed to</translation>
    </message>
    <message>
        <source>简报生成失败：</source>
        <translation>The brief could not be written: </translation>
    </message>
    <message>
        <source>没有简报</source>
        <translation>No brief</translation>
    </message>
    <message>
        <source>今天已推送过</source>
        <translation>Already sent today</translation>
    </message>
    <message>
        <source>简报格式错误</source>
        <translation>The brief came back in an unreadable format</translation>
    </message>
    <message>
        <source>简报通知没能安排：</source>
        <translation>The brief notification could not be arranged: </translation>
    </message>
    <message>
        <source>简报通知没能发送：</source>
        <translation>The brief notification could not be sent: </translation>
    </message>
    <message>
        <source>主动关怀已关闭</source>
        <translation>Care messages are off</translation>
    </message>
    <message>
        <source>今天已经安排过</source>
        <translation>Already arranged today</translation>
    </message>
    <message>
        <source>今天没有需要主动提起的事</source>
        <translation>Nothing worth bringing up today</translation>
    </message>
    <message>
        <source>模型判断今天不打扰</source>
        <translation>The model decided not to disturb you today</translation>
    </message>
    <message>
        <source>关怀消息生成失败：</source>
        <translation>The care message could not be written: </translation>
    </message>
    <message>
        <source>关怀通知没能安排：</source>
        <translation>The care notification could not be arranged: </translation>
    </message>
    <message>
        <source>关怀通知没能发送：</source>
        <translation>The care notification could not be sent: </translation>
    </message>
    <message>
        <source>简报没能存入消息列表</source>
        <translation>The brief could not be saved to your inbox</translation>
    </message>
    <message>
        <source>关怀消息没能存入消息列表</source>
        <translation>The care message could not be saved to your inbox</translation>
    </message>
    <message>
        <source>待发送的通知太多</source>
        <translation>Too many notifications are waiting to be sent</translation>
    </message>
    <message>
        <source>通知没能保存</source>
        <translation>The notification could not be saved</translation>
    </message>
    <message>
        <source>通知服务没有响应</source>
        <translation>The notification service did not respond</translation>
    </message>
    <message>
        <source>未能识别证件</source>
        <translation>Could not recognise the document</translation>
    </message>
    <message>
        <source>未能识别食物</source>
        <translation>Could not recognise the food</translation>
    </message>
    <message>
        <source>未能生成计划</source>
        <translation>Could not create a plan</translation>
    </message>
    <message>
        <source>稍等，岚朵还在处理上一条消息</source>
        <translation>One moment, Velmor is still working on the last message</translation>
    </message>
    <message>
        <source>提醒日期无效</source>
        <translation>The reminder date is not valid</translation>
    </message>
    <message>
        <source>已设提醒：%1 %2</source>
        <translation>Reminder set: %1 %2</translation>
    </message>
    <message>
        <source>操作失败</source>
        <translation>Something went wrong</translation>
    </message>
    <message>
        <source>这一期已经记过了</source>
        <translation>This payment is already recorded</translation>
    </message>
    <message>
        <source>明天再提醒你</source>
        <translation>I&apos;ll remind you tomorrow</translation>
    </message>
    <message>
        <source>已标记为已还</source>
        <translation>Marked as paid</translation>
    </message>
    <message>
        <source>保存失败：数据暂时无法写入，请稍后再试</source>
        <translation>Could not save: the data cannot be written right now. Please try again later.</translation>
    </message>
    <message>
        <source>找不到这个计划</source>
        <translation>This plan could not be found</translation>
    </message>
</context>
</TS>
