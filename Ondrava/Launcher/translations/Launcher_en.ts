<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>LauncherView</name>
    <message>
        <source>搜索应用，支持拼音和首字母</source>
        <translation>Search apps (pinyin and initials work too)</translation>
    </message>
    <message>
        <source>没有找到应用</source>
        <translation>No apps found</translation>
    </message>
    <message>
        <source>解散文件夹</source>
        <translation>Ungroup folder</translation>
    </message>
</context>
<context>
    <name>LauncherModel</name>
    <message>
        <source>无法打开「%1」：%2</source>
        <translation>Could not open “%1”: %2</translation>
    </message>
</context>
</TS>
