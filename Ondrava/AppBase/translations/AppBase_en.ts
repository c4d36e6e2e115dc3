<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message>
        <source>岚朵</source>
        <translation>Velmor</translation>
    </message>
    <message>
        <source>温和</source>
        <translation>Gentle</translation>
    </message>
    <message>
        <source>温和、耐心、善于倾听，说话简洁自然，像一位老朋友。</source>
        <translation>Gentle, patient and a good listener; speaks simply and naturally, like an old friend.</translation>
    </message>
    <message>
        <source>干练</source>
        <translation>Efficient</translation>
    </message>
    <message>
        <source>干练、直接、重效率，先给结论再给理由，少寒暄。</source>
        <translation>Efficient and direct; gives the conclusion first, then the reasons, with little small talk.</translation>
    </message>
    <message>
        <source>幽默</source>
        <translation>Humorous</translation>
    </message>
    <message>
        <source>轻松幽默但有分寸，在合适的时候开个小玩笑，关键事务依然严谨。</source>
        <translation>Light-hearted but tactful; jokes when the moment is right and stays careful with what matters.</translation>
    </message>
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
