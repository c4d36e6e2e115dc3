<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message>
        <source>算式不完整</source>
        <translation>Incomplete expression</translation>
    </message>
    <message>
        <source>看不懂这里：%1</source>
        <translation>Can't read this: %1</translation>
    </message>
    <message>
        <source>不认识「%1」</source>
        <translation>Unknown name “%1”</translation>
    </message>
    <message>
        <source>括号没有配对</source>
        <translation>Unmatched parenthesis</translation>
    </message>
    <message>
        <source>不能除以 0</source>
        <translation>Can't divide by 0</translation>
    </message>
    <message>
        <source>数字太大，超出了计算范围</source>
        <translation>The number is too large to compute</translation>
    </message>
    <message>
        <source>算式太长或嵌套太深</source>
        <translation>The expression is too long or nested too deeply</translation>
    </message>
    <message>
        <source>负数不能开非整数次方</source>
        <translation>A negative number can't take a non-integer power</translation>
    </message>
    <message>
        <source>阶乘只能算 0 和正整数</source>
        <translation>Factorials take only 0 and positive integers</translation>
    </message>
    <message>
        <source>tan 在这里没有定义</source>
        <translation>tan is undefined here</translation>
    </message>
    <message>
        <source>%1 的参数要在 -1 到 1 之间</source>
        <translation>The argument of %1 must be between -1 and 1</translation>
    </message>
    <message>
        <source>对数的参数必须大于 0</source>
        <translation>The argument of a logarithm must be greater than 0</translation>
    </message>
    <message>
        <source>负数不能开平方</source>
        <translation>A negative number has no square root</translation>
    </message>
    <message>
        <source>帮我看看这个计算：
算式：%1</source>
        <translation>Please look at this calculation:
Expression: %1</translation>
    </message>
    <message>
        <source>
计算过程：
</source>
        <translation>
Steps:
</translation>
    </message>
    <message>
        <source>
报错：%1</source>
        <translation>
Error: %1</translation>
    </message>
</context>
</TS>
