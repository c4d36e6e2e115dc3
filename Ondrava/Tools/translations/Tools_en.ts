<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message><source>查找记忆</source><translation>Search memory</translation></message>
    <message><source>查找记忆：%@</source><translation>Search memory: %@</translation></message>
    <message><source>删除亲友「%@」？%@</source><translation>Delete %@? %@</translation></message>
    <message><source>删除后，家里每个人的设备上都会删除%@和他的证件。</source><translation>%@ and their documents will be removed from every family member&apos;s devices.</translation></message>
</context>
</TS>
