<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message>
        <source>电脑</source>
        <translation>computer</translation>
    </message>
    <message>
        <source>选择或拖入证件照片</source>
        <translation>Choose or drop ID photos</translation>
    </message>
    <message>
        <source>选一张照片</source>
        <translation>Pick a photo</translation>
    </message>
    <message>
        <source>选择照片</source>
        <translation>Choose Photo</translation>
    </message>
    <message>
        <source>当前模型不支持图片，可在「设置 → 模型」的「看图补位」里选一家能看图的服务</source>
        <translation>The current model does not take images. Choose a service that can read images under "Settings → Models" in "Image Fallback".</translation>
    </message>
    <message>
        <source>可随时在「设置 → 模型」撤回同意</source>
        <translation>You can withdraw consent at any time in "Settings → Models"</translation>
    </message>
</context>
</TS>
