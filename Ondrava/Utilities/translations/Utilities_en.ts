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
    <message>
        <source>帮我润色这段 Markdown，保持格式不变：

%1</source>
        <translation>Please polish this Markdown and keep its formatting:

%1</translation>
    </message>
</context>
<context>
    <name>CalculatorTape</name>
    <message>
        <source>历史</source>
        <translation>History</translation>
    </message>
    <message>
        <source>确认清除</source>
        <translation>Confirm clear</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>按回车或「=」把算式记到这里，只保存在这台电脑上</source>
        <translation>Press Return or “=” to record a calculation here. It stays on this computer only.</translation>
    </message>
    <message>
        <source>单击：接着用这个结果；双击：用回这条算式</source>
        <translation>Click: continue with this result; double-click: bring back this expression</translation>
    </message>
    <message>
        <source>接着用这个结果</source>
        <translation>Continue with this result</translation>
    </message>
    <message>
        <source>用回这条算式</source>
        <translation>Use this expression again</translation>
    </message>
    <message>
        <source>复制结果</source>
        <translation>Copy result</translation>
    </message>
    <message>
        <source>复制算式和结果</source>
        <translation>Copy expression and result</translation>
    </message>
    <message>
        <source>删除这条</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>CalculatorView</name>
    <message>
        <source>计算器</source>
        <translation>Calculator</translation>
    </message>
    <message>
        <source>角度</source>
        <translation>Degrees</translation>
    </message>
    <message>
        <source>弧度</source>
        <translation>Radians</translation>
    </message>
    <message>
        <source>三角函数按角度还是弧度算；写了 ° 的总按角度</source>
        <translation>Trigonometric functions in degrees or radians; a value marked ° is always degrees</translation>
    </message>
    <message>
        <source>千分位 ✓</source>
        <translation>Grouping ✓</translation>
    </message>
    <message>
        <source>千分位</source>
        <translation>Grouping</translation>
    </message>
    <message>
        <source>科学 ✓</source>
        <translation>Scientific ✓</translation>
    </message>
    <message>
        <source>科学</source>
        <translation>Scientific</translation>
    </message>
    <message>
        <source>已复制</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>复制结果</source>
        <translation>Copy result</translation>
    </message>
    <message>
        <source>复制结果（没有选中文字时 Ctrl+C）</source>
        <translation>Copy result (Ctrl+C when no text is selected)</translation>
    </message>
    <message>
        <source>问岚朵</source>
        <translation>Ask Ondrava</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>输入算式，如 12*(3+4)/5、2^10、sin(30°)</source>
        <translation>Type an expression, e.g. 12*(3+4)/5, 2^10, sin(30°)</translation>
    </message>
    <message>
        <source>结果会在这里实时出现</source>
        <translation>The result appears here as you type</translation>
    </message>
    <message>
        <source>计算过程</source>
        <translation>Steps</translation>
    </message>
</context>
<context>
    <name>MarkdownToolView</name>
    <message>
        <source>Markdown 渲染器</source>
        <translation>Markdown Renderer</translation>
    </message>
    <message>
        <source>返回分栏</source>
        <translation>Back to split</translation>
    </message>
    <message>
        <source>全页预览</source>
        <translation>Full preview</translation>
    </message>
    <message>
        <source>返回编辑（Esc）</source>
        <translation>Back to editing (Esc)</translation>
    </message>
    <message>
        <source>只看预览（Ctrl+Shift+P）</source>
        <translation>Preview only (Ctrl+Shift+P)</translation>
    </message>
    <message>
        <source>已复制</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>复制 HTML</source>
        <translation>Copy HTML</translation>
    </message>
    <message>
        <source>让岚朵润色</source>
        <translation>Let Ondrava polish</translation>
    </message>
    <message>
        <source>预览 · 全页</source>
        <translation>Preview · full page</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
</context>
</TS>
