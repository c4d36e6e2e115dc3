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
</context>
</TS>
