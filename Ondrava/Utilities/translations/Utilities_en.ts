<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message>
        <source>已复制，切到要粘贴的地方按 Ctrl+V</source>
        <translation>Copied. Switch to where it goes and press Ctrl+V</translation>
    </message>
    <message>
        <source>内容是空的</source>
        <translation>The content is empty</translation>
    </message>
    <message>
        <source>结构不对</source>
        <translation>The structure is wrong</translation>
    </message>
    <message>
        <source>JSON 格式有误</source>
        <translation>Invalid JSON</translation>
    </message>
    <message>
        <source>YAML 格式有误</source>
        <translation>Invalid YAML</translation>
    </message>
    <message>
        <source>无法识别为 JSON 或 YAML</source>
        <translation>Not recognisable as JSON or YAML</translation>
    </message>
    <message>
        <source>第 %1 行</source>
        <translation>Line %1</translation>
    </message>
    <message>
        <source>第 %1 列</source>
        <translation>, column %1</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>字符串没有结束的引号</source>
        <translation>A string is missing its closing quote</translation>
    </message>
    <message>
        <source>这里应当是带双引号的键：检查是不是多了逗号，或键没加引号</source>
        <translation>A key in double quotes belongs here: check for an extra comma or an unquoted key</translation>
    </message>
    <message>
        <source>键后面缺少冒号或值</source>
        <translation>A colon or a value is missing after the key</translation>
    </message>
    <message>
        <source>true / false / null 拼写不对</source>
        <translation>true / false / null is misspelt</translation>
    </message>
    <message>
        <source>数字不能以 0 开头</source>
        <translation>Numbers cannot start with 0</translation>
    </message>
    <message>
        <source>对象格式不对：检查逗号、冒号和键的引号</source>
        <translation>Malformed object: check the commas, colons and quotes of keys</translation>
    </message>
    <message>
        <source>数组格式不对：检查逗号和括号</source>
        <translation>Malformed array: check the commas and brackets</translation>
    </message>
    <message>
        <source>内容提前结束：括号或引号没有闭合</source>
        <translation>The content ends early: a bracket or quote is not closed</translation>
    </message>
    <message>
        <source>这里有无法识别的字符</source>
        <translation>Unrecognised character here</translation>
    </message>
    <message>
        <source>结尾多了内容</source>
        <translation>Extra content at the end</translation>
    </message>
    <message>
        <source>数字格式不对</source>
        <translation>Malformed number</translation>
    </message>
    <message>
        <source>字符串里的转义不对</source>
        <translation>Invalid escape in a string</translation>
    </message>
    <message>
        <source>检查这附近的逗号、括号和引号</source>
        <translation>Check the commas, brackets and quotes around here</translation>
    </message>
    <message>
        <source>括号没有闭合，或者缺少逗号</source>
        <translation>A bracket is not closed, or a comma is missing</translation>
    </message>
    <message>
        <source>这里不能出现冒号：检查缩进，或给值加引号</source>
        <translation>No colon allowed here: check the indentation or quote the value</translation>
    </message>
    <message>
        <source>缺少冒号</source>
        <translation>Missing colon</translation>
    </message>
    <message>
        <source>有无法识别的字符（YAML 不能用 Tab 缩进）</source>
        <translation>Unrecognised character (YAML cannot be indented with tabs)</translation>
    </message>
    <message>
        <source>缩进不对齐</source>
        <translation>The indentation does not line up</translation>
    </message>
    <message>
        <source>内容提前结束：引号或括号没有闭合</source>
        <translation>The content ends early: a quote or bracket is not closed</translation>
    </message>
    <message>
        <source>引用了不存在的锚点或标签</source>
        <translation>Refers to an anchor or tag that does not exist</translation>
    </message>
    <message>
        <source>有重复的键</source>
        <translation>Duplicate key</translation>
    </message>
    <message>
        <source>结构不对（%1）</source>
        <translation>The structure is wrong (%1)</translation>
    </message>
    <message>
        <source>无法输出 YAML</source>
        <translation>Cannot write YAML</translation>
    </message>
    <message>
        <source>美化</source>
        <translation>Pretty</translation>
    </message>
    <message>
        <source>压缩</source>
        <translation>Minify</translation>
    </message>
    <message>
        <source>帮我看看这段 %1 是什么意思、有没有问题：
```
%2
```</source>
        <translation>What does this %1 mean, and is anything wrong with it?
```
%2
```</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>已复制，按 Ctrl+V 粘贴</source>
        <translation>Copied, press Ctrl+V to paste</translation>
    </message>
    <message>
        <source>已暂停记录</source>
        <translation>Recording paused</translation>
    </message>
    <message>
        <source>没有找到「%1」</source>
        <translation>Nothing found for “%1”</translation>
    </message>
    <message>
        <source>复制点东西试试。记录只保存在这台电脑，7 天后自动删除。</source>
        <translation>Copy something to try it. The history stays on this computer and is deleted after 7 days.</translation>
    </message>
    <message>
        <source>看看这段内容：
%1</source>
        <translation>Have a look at this:
%1</translation>
    </message>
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
        <translation>Ask Velmor</translation>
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
        <translation>Markdown renderer</translation>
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
        <translation>Let Velmor polish</translation>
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
<context>
    <name>FormatterModeSelector</name>
    <message>
        <source>美化</source>
        <translation>Pretty</translation>
    </message>
    <message>
        <source>压缩</source>
        <translation>Minify</translation>
    </message>
    <message>
        <source>已选中</source>
        <translation>Selected</translation>
    </message>
    <message>
        <source>未选中</source>
        <translation>Not selected</translation>
    </message>
</context>
<context>
    <name>FormatterView</name>
    <message>
        <source>JSON / YAML 格式化</source>
        <translation>JSON / YAML formatter</translation>
    </message>
    <message>
        <source>缩进 2</source>
        <translation>Indent 2</translation>
    </message>
    <message>
        <source>缩进 4</source>
        <translation>Indent 4</translation>
    </message>
    <message>
        <source>缩进</source>
        <translation>Indentation</translation>
    </message>
    <message>
        <source>%1不用缩进</source>
        <translation>%1 uses no indentation</translation>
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
        <source>用结果替换输入</source>
        <translation>Replace input with result</translation>
    </message>
    <message>
        <source>让岚朵解释</source>
        <translation>Ask Velmor to explain</translation>
    </message>
    <message>
        <source>输入（%1）</source>
        <translation>Input (%1)</translation>
    </message>
    <message>
        <source>结果 · %1</source>
        <translation>Result · %1</translation>
    </message>
    <message>
        <source>粘贴 JSON 或 YAML，按上面选中的方式实时出结果（Ctrl+1–Ctrl+4 切换）。内容只在这台电脑上处理。</source>
        <translation>Paste JSON or YAML for a live result in the mode chosen above (Ctrl+1–Ctrl+4 switch). The content is processed on this computer only.</translation>
    </message>
    <message>
        <source>请稍候…</source>
        <translation>Please wait…</translation>
    </message>
    <message numerus="yes">
        <source>合法的 %1 · %n 行</source>
        <translation>
            <numerusform>Valid %1 · %n line</numerusform>
            <numerusform>Valid %1 · %n lines</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ClipboardView</name>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>剪贴板历史</source>
        <translation>Clipboard history</translation>
    </message>
    <message>
        <source>记录</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>搜索复制过的内容</source>
        <translation>Search what you copied</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Pin</translation>
    </message>
    <message>
        <source>取消置顶</source>
        <translation>Unpin</translation>
    </message>
    <message>
        <source>发给岚朵</source>
        <translation>Send to Velmor</translation>
    </message>
    <message>
        <source>不记录此 App</source>
        <translation>Don't record this app</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>只保存在这台电脑 · 不同步 · 跳过密码</source>
        <translation>Kept on this computer only · not synced · passwords skipped</translation>
    </message>
</context>
</TS>
