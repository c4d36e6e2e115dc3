<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message>
        <source>正在联网搜索：%1</source>
        <translation>Searching the web: %1</translation>
    </message>
    <message>
        <source>一次最多发送 %1 张图片</source>
        <translation>You can send up to %1 images at a time</translation>
    </message>
    <message>
        <source>对话没能保存，请稍后再试</source>
        <translation>The conversation could not be saved. Please try again later.</translation>
    </message>
</context>
</TS>
