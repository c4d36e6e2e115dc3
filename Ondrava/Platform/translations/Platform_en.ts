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
</TS>
