<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message>
        <source>你的『%@』和家庭里的『%@』是同一个人吗？</source>
        <translation>Is your “%@” the same person as “%@” in the family?</translation>
    </message>
    <message numerus="yes">
        <source>还有 %n 天</source>
        <translation>
            <numerusform>%n day left</numerusform>
            <numerusform>%n days left</numerusform>
        </translation>
    </message>
    <message>
        <source>今天到期</source>
        <translation>Due today</translation>
    </message>
    <message numerus="yes">
        <source>已过期 %n 天</source>
        <translation>
            <numerusform>Expired %n day ago</numerusform>
            <numerusform>Expired %n days ago</numerusform>
        </translation>
    </message>
    <message>
        <source>中国大陆</source>
        <translation>Mainland China</translation>
    </message>
    <message>
        <source>美国</source>
        <translation>United States</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>自动（%1）</source>
        <translation>Automatic (%1)</translation>
    </message>
    <message>
        <source>农历%@</source>
        <translation>Lunar %@</translation>
    </message>
    <message>
        <source>plan.repayments</source>
        <translation>Repayments</translation>
    </message>
    <message>
        <source>证件</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>生日</source>
        <translation>Birthdays</translation>
    </message>
    <message>
        <source>财务</source>
        <translation>Finance</translation>
    </message>
    <message>
        <source>还款</source>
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
        <source>提醒</source>
        <translation>Reminders</translation>
    </message>
    <message>
        <source>数字资产</source>
        <translation>Digital Assets</translation>
    </message>
</context>
<context>
    <name>DataStore</name>
    <message>
        <source>无法打开记录库“%1”：%2</source>
        <translation>Cannot open the record store “%1”: %2</translation>
    </message>
    <message>
        <source>这个文件不是记录库，或者已经损坏。文件保持原样，没有被改动。</source>
        <translation>This file is not a record store, or it is damaged. The file was left as it is.</translation>
    </message>
    <message>
        <source>记录库文件已损坏。文件保持原样，没有被改动。</source>
        <translation>The record store file is damaged. The file was left as it is.</translation>
    </message>
    <message>
        <source>没有权限读写这个文件或它所在的文件夹。</source>
        <translation>No permission to read and write this file or its folder.</translation>
    </message>
    <message>
        <source>磁盘空间已满。</source>
        <translation>The disk is full.</translation>
    </message>
    <message>
        <source>记录库正被另一个程序占用，请稍后再试。</source>
        <translation>Another program is using the record store. Try again later.</translation>
    </message>
    <message>
        <source>读写磁盘时出错。</source>
        <translation>The disk could not be read or written.</translation>
    </message>
    <message>
        <source>记录库出现了无法处理的错误。</source>
        <translation>The record store has an error that cannot be handled.</translation>
    </message>
</context>
<context>
    <name>ConversationCore</name>
    <message>
        <source>记录库没能写入</source>
        <translation>The record store could not be written</translation>
    </message>
</context>
</TS>
