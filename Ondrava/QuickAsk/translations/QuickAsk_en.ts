<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>ToolHeader</name>
    <message>
        <source>关闭（Esc）</source>
        <translation>Close (Esc)</translation>
    </message>
</context>
<context>
    <name>ToolPanelController</name>
    <message>
        <source>全局搜索</source>
        <translation>Global Search</translation>
    </message>
    <message>
        <source>剪贴板历史</source>
        <translation>Clipboard History</translation>
    </message>
    <message>
        <source>日历</source>
        <translation>Calendar</translation>
    </message>
    <message>
        <source>JSON / YAML 格式化</source>
        <translation>JSON / YAML Formatter</translation>
    </message>
    <message>
        <source>Markdown 渲染器</source>
        <translation>Markdown Renderer</translation>
    </message>
    <message>
        <source>计算器</source>
        <translation>Calculator</translation>
    </message>
    <message>
        <source>菜单栏</source>
        <translation>Menu Bar</translation>
    </message>
</context>
<context>
    <name>ToolPanelStarting</name>
    <message>
        <source>岚朵还在启动</source>
        <translation>Ondrava is still starting</translation>
    </message>
</context>
</TS>
