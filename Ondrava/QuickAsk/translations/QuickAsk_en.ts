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
        <translation>Global search</translation>
    </message>
    <message>
        <source>剪贴板历史</source>
        <translation>Clipboard history</translation>
    </message>
    <message>
        <source>日历</source>
        <translation>Calendar</translation>
    </message>
    <message>
        <source>JSON / YAML 格式化</source>
        <translation>JSON / YAML formatter</translation>
    </message>
    <message>
        <source>Markdown 渲染器</source>
        <translation>Markdown renderer</translation>
    </message>
    <message>
        <source>计算器</source>
        <translation>Calculator</translation>
    </message>
    <message>
        <source>托盘</source>
        <translation>Tray</translation>
    </message>
</context>
<context>
    <name>ToolPanelStarting</name>
    <message>
        <source>岚朵还在启动</source>
        <translation>Velmor is still starting</translation>
    </message>
</context>
<context>
    <name>QuickAskController</name>
    <message>
        <source>随手问</source>
        <translation>Quick ask</translation>
    </message>
</context>
<context>
    <name>QuickAskView</name>
    <message>
        <source>想对选中的内容做什么？直接回车就是「帮我看看」</source>
        <translation>What should I do with the selection? Press Return for “take a look”</translation>
    </message>
    <message>
        <source>问岚朵，或让它帮你办件事</source>
        <translation>Ask Velmor, or have it do something for you</translation>
    </message>
    <message>
        <source>发送（↩）</source>
        <translation>Send (↩)</translation>
    </message>
    <message>
        <source>先在设置里配置模型 API Key，就可以开始对话了</source>
        <translation>Set up a model API key in Settings to start chatting</translation>
    </message>
    <message>
        <source>正在读取选中的文字…</source>
        <translation>Reading the selected text…</translation>
    </message>
    <message>
        <source>来自「%1」的选中文字</source>
        <translation>Selected in “%1”</translation>
    </message>
    <message>
        <source>选中的文字</source>
        <translation>Selected text</translation>
    </message>
    <message>
        <source>不带这段文字</source>
        <translation>Leave this text out</translation>
    </message>
    <message>
        <source>开启辅助功能后，会自动带上你在其他 App 里选中的文字</source>
        <translation>Turn on accessibility to bring along the text you select in other apps</translation>
    </message>
    <message>
        <source>去开启</source>
        <translation>Turn on</translation>
    </message>
    <message>
        <source>不再提示</source>
        <translation>Don’t show again</translation>
    </message>
    <message>
        <source>在「%1」中 · 没有选中文字</source>
        <translation>In “%1” · nothing selected</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>换行</source>
        <translation>New line</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>新对话</source>
        <translation>New chat</translation>
    </message>
    <message>
        <source>在主窗口继续</source>
        <translation>Continue in main window</translation>
    </message>
</context>
<context>
    <name>QuickAskMessages</name>
    <message>
        <source>显示更早的消息（还有 %1 条）</source>
        <translation>Show earlier messages (%1 more)</translation>
    </message>
</context>
</TS>
