<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message><source>真实姓名</source><translation>Legal name</translation></message>
    <message><source>地址</source><translation>Address</translation></message>
    <message><source>姓名（昵称）</source><translation>Name (nickname)</translation></message>
    <message><source>%@号码</source><translation>%@ number</translation></message>
    <message><source>%@上的姓名</source><translation>Name on %@</translation></message>
    <message><source>我的%@</source><translation>My %@</translation></message>
    <message><source>号码</source><translation>Number</translation></message>
</context>
<context>
    <name>AutoFillController</name>
    <message><source>表单速填</source><translation>Form autofill</translation></message>
    <message><source>这是密码框，岚朵不会往里填</source><translation>This is a password field; Velmor won't fill it</translation></message>
    <message><source>填入%1</source><translation>Fill in %1</translation></message>
    <message><source>已复制%1，按 Ctrl+V 粘贴（60 秒后自动清除）</source><translation>Copied %1. Press Ctrl+V to paste (cleared after 60 s)</translation></message>
    <message><source>已填入 %1 · %2</source><translation>Filled in %1 · %2</translation></message>
    <message><source>没能填入%1：这台电脑上没有可用的剪贴板</source><translation>Couldn't fill in %1: there is no clipboard on this computer</translation></message>
</context>
<context>
    <name>AutoFillView</name>
    <message><source>表单速填</source><translation>Form autofill</translation></message>
    <message><source>填入「%1」</source><translation>into “%1”</translation></message>
    <message><source>显示全部</source><translation>Show all</translation></message>
    <message><source>搜索：女儿 护照、sfz、妈妈 手机</source><translation>Search: daughter passport, mom phone</translation></message>
    <message><source>未开启辅助功能：选中后会复制到剪贴板，由你按 Ctrl+V 粘贴</source><translation>Accessibility is off: your pick is copied for you to paste with Ctrl+V</translation></message>
    <message><source>去开启</source><translation>Turn on</translation></message>
    <message><source>当前是密码输入框，岚朵不会往里填内容</source><translation>This is a password field; Velmor won't fill it</translation></message>
    <message><source>没有匹配的内容</source><translation>No matches</translation></message>
    <message><source>正在读取档案…</source><translation>Reading your records…</translation></message>
    <message><source>档案里还没有证件或联系方式。先在「档案库」「亲友」里添加。</source><translation>No documents or contact details yet. Add them under Documents or People first.</translation></message>
    <message><source>验证后填入</source><translation>verify and fill</translation></message>
    <message><source>选择</source><translation>select</translation></message>
    <message><source>关闭</source><translation>close</translation></message>
    <message><source>完整号码只在这台电脑上使用，不会发给 AI</source><translation>Full numbers are used only on this computer and never sent to AI</translation></message>
</context>
<context>
    <name>FillButton</name>
    <message><source>从档案填入</source><translation>Fill from records</translation></message>
</context>
</TS>
