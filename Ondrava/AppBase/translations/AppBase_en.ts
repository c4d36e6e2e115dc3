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
        <source>当前模型不支持图片，可在「设置 → 模型」的「看图补位」里选一家能看图的服务</source>
        <translation>The current model does not take images. Choose a service that can read images under "Settings → Models" in "Image Fallback".</translation>
    </message>
    <message>
        <source>发现新版本 %1</source>
        <translation>New version %1 available</translation>
    </message>
    <message>
        <source>当前版本 %1</source>
        <translation>Current version %1</translation>
    </message>
    <message>
        <source>已是最新版本</source>
        <translation>You are up to date</translation>
    </message>
    <message>
        <source>检查更新失败，请稍后再试</source>
        <translation>Could not check for updates. Try again later.</translation>
    </message>
    <message>
        <source>尚未设置更新服务地址，无法检查更新</source>
        <translation>No update server is set, so updates cannot be checked.</translation>
    </message>
</context>
</TS>
