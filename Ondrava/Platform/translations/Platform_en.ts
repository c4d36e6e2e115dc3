<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>SecretStore</name>
    <message>
        <source>系统钥匙串不可用，请确认已登录桌面并解锁钥匙串。</source>
        <translation>The system keyring is not available. Make sure you are logged in to the desktop and the keyring is unlocked.</translation>
    </message>
    <message>
        <source>系统钥匙串已锁定，请先解锁。</source>
        <translation>The system keyring is locked. Unlock it first.</translation>
    </message>
</context>
<context>
    <name>OwnerAuthenticator</name>
    <message>
        <source>这台电脑没有可用的身份验证服务（polkit），无法验证你的身份</source>
        <translation>This computer has no authentication service (polkit) available, so your identity cannot be verified</translation>
    </message>
    <message>
        <source>密码不正确，请再试一次</source>
        <translation>Wrong password, please try again</translation>
    </message>
</context>
<context>
    <name>SpeechRecognizer</name>
    <message>
        <source>无法加载英语语音模型</source>
        <translation>The English speech model could not be loaded</translation>
    </message>
    <message>
        <source>不支持这种语言</source>
        <translation>This language is not supported</translation>
    </message>
    <message>
        <source>没有可用的麦克风</source>
        <translation>No microphone is available</translation>
    </message>
</context>
<context>
    <name>DesktopApplications</name>
    <message>
        <source>这个应用的启动项无法使用</source>
        <translation>This app’s desktop entry cannot be used</translation>
    </message>
    <message>
        <source>应用没有启动</source>
        <translation>The app did not start</translation>
    </message>
</context>
<context>
    <name>InstanceBus</name>
    <message>
        <source>没有可发送的文字</source>
        <translation>There is no text to send</translation>
    </message>
    <message>
        <source>岚朵没有响应</source>
        <translation>Velmor did not respond</translation>
    </message>
</context>
<context>
    <name>AXDriver</name>
    <message>
        <source>代办需要 X11 桌面会话，Wayland 下无法操作其他 App</source>
        <translation>Tasks need an X11 desktop session; under Wayland other apps cannot be operated</translation>
    </message>
</context>
<context>
    <name>CaptureExclusion</name>
    <message>
        <source>这台电脑的桌面无法阻止截屏；显示的明文在锁定时隐藏。</source>
        <translation>This computer’s desktop cannot block screenshots; plain text shown is hidden when locked.</translation>
    </message>
</context>
<context>
    <name>ChosenFiles</name>
    <message>
        <source>知道了</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>岚朵不会打开这个文件：它在岚朵自己的数据文件夹里，打开那里正在使用的记录库可能让记录丢失。请选择别处的文件。</source>
        <translation>Velmor will not open this file: it is in Velmor’s own data folder, and opening the record store in use there could lose records. Choose a file somewhere else.</translation>
    </message>
    <message>
        <source>岚朵不会打开这个文件：它是岚朵正在使用的记录库，打开它可能让记录丢失。请选择别的文件。</source>
        <translation>Velmor will not open this file: it is the record store Velmor is using, and opening it could lose records. Choose another file.</translation>
    </message>
    <message>
        <source>不能保存到岚朵自己的数据文件夹：那里是正在使用的记录库，写进去可能覆盖你的记录。请选择别的文件夹。</source>
        <translation>You cannot save into Velmor’s own data folder: the record store in use is there, and writing into it could overwrite your records. Choose another folder.</translation>
    </message>
    <message>
        <source>不能保存到这里：这个文件是岚朵正在使用的记录库，写进去会覆盖你的记录。请换一个文件名或文件夹。</source>
        <translation>You cannot save here: this file is the record store Velmor is using, and writing over it would overwrite your records. Choose another name or folder.</translation>
    </message>
    <message>
        <source>不能使用这个文件夹：它是岚朵自己的数据文件夹（或在其中），那里存放正在使用的记录库。请选择别的文件夹。</source>
        <translation>This folder cannot be used: it is Velmor’s own data folder (or inside it), where the record store in use is kept. Choose another folder.</translation>
    </message>
</context>
</TS>
