<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message>
        <source>你按了 Esc，代办已停止</source>
        <translation>You pressed Esc; the task was stopped</translation>
    </message>
    <message>
        <source>你停止了代办</source>
        <translation>You stopped the task</translation>
    </message>
    <message>
        <source>已经执行了 %lld 分钟，为安全起见先停下</source>
        <translation>Stopped for safety after %lld minutes</translation>
    </message>
    <message>
        <source>已经执行了 %lld 步，为安全起见先停下</source>
        <translation>Stopped for safety after %lld steps</translation>
    </message>
    <message>
        <source>代办已停止</source>
        <translation>The task was stopped</translation>
    </message>
    <message>
        <source>「%@」没有成功，代办没有完成</source>
        <translation>“%@” did not succeed; the task is not done</translation>
    </message>
    <message>
        <source>已完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>需要你来处理</source>
        <translation>Needs you to take over</translation>
    </message>
    <message>
        <source>打开目标失败：%@</source>
        <translation>Could not open the target: %@</translation>
    </message>
    <message>
        <source>模型出错：%@</source>
        <translation>Model error: %@</translation>
    </message>
    <message>
        <source>屏幕上出现了系统对话框，为安全起见已停下，请你处理后再让我继续</source>
        <translation>A system dialog appeared; stopped for safety. Handle it, then let me continue</translation>
    </message>
    <message>
        <source>前台切到了「%@」，为安全起见已停下</source>
        <translation>“%@” came to the front; stopped for safety</translation>
    </message>
    <message>
        <source>%@，涉及%@，已停下交给你</source>
        <translation>%@; this involves %@, so I stopped and handed it to you</translation>
    </message>
    <message>
        <source>已停在「%@」前：涉及%@，需要你自己来操作</source>
        <translation>Stopped before “%@”: it involves %@, please do it yourself</translation>
    </message>
    <message>
        <source>你取消了身份验证，没有填入%@</source>
        <translation>You cancelled authentication; %@ was not filled in</translation>
    </message>
    <message>
        <source>代办结束：%@</source>
        <translation>Task ended: %@</translation>
    </message>
    <message>
        <source>查看打开的 App</source>
        <translation>List open apps</translation>
    </message>
    <message>
        <source>读取界面（找「%@」）</source>
        <translation>Read window (find “%@”)</translation>
    </message>
    <message>
        <source>读取界面</source>
        <translation>Read window</translation>
    </message>
    <message>
        <source>截取窗口</source>
        <translation>Capture window</translation>
    </message>
    <message>
        <source>点击 %@</source>
        <translation>Click %@</translation>
    </message>
    <message>
        <source>点击坐标</source>
        <translation>Click at point</translation>
    </message>
    <message>
        <source>填入%@</source>
        <translation>Fill in %@</translation>
    </message>
    <message>
        <source>输入文字</source>
        <translation>Type text</translation>
    </message>
    <message>
        <source>按 %@</source>
        <translation>Press %@</translation>
    </message>
    <message>
        <source>打开「%@」</source>
        <translation>Open “%@”</translation>
    </message>
    <message>
        <source>打开网址</source>
        <translation>Open address</translation>
    </message>
    <message>
        <source>打开网址 </source>
        <translation>Open address </translation>
    </message>
    <message>
        <source>等待「%@」</source>
        <translation>Wait for “%@”</translation>
    </message>
    <message>
        <source>滚动</source>
        <translation>Scroll</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>交给你</source>
        <translation>Hand back</translation>
    </message>
    <message>
        <source>资料</source>
        <translation>saved data</translation>
    </message>
    <message>
        <source>没有点%@</source>
        <translation>Did not click %@</translation>
    </message>
    <message>
        <source>点击%@</source>
        <translation>Click %@</translation>
    </message>
    <message>
        <source>点击%@：不可用</source>
        <translation>Click %@: unavailable</translation>
    </message>
    <message>
        <source>没有填%@</source>
        <translation>Did not fill %@</translation>
    </message>
    <message>
        <source>在%@填入%@</source>
        <translation>In %@, filled in %@</translation>
    </message>
    <message>
        <source>在%@输入文字</source>
        <translation>Typed text into %@</translation>
    </message>
    <message>
        <source>窗口里有「%@」，带换行的输入可能直接提交</source>
        <translation>The window has “%@”; text with a line break may submit it</translation>
    </message>
    <message>
        <source>窗口里有「%@」，按回车可能直接提交</source>
        <translation>The window has “%@”; Return may submit it</translation>
    </message>
    <message>
        <source>岚朵正在代办</source>
        <translation>Working on your task</translation>
    </message>
    <message>
        <source>代办结束</source>
        <translation>Task ended</translation>
    </message>
    <message>
        <source>交给你了</source>
        <translation>Handed to you</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>没有完成</source>
        <translation>Not finished</translation>
    </message>
    <message>
        <source>正在准备…</source>
        <translation>Getting ready…</translation>
    </message>
    <message>
        <source>第 %lld 步 · %@</source>
        <translation>Step %lld · %@</translation>
    </message>
    <message>
        <source>在「%@」里</source>
        <translation>In “%@”</translation>
    </message>
    <message>
        <source>打开 %@</source>
        <translation>Open %@</translation>
    </message>
    <message>
        <source>（%@）</source>
        <translation> (%@)</translation>
    </message>
    <message>
        <source>代办：%@</source>
        <translation>Task: %@</translation>
    </message>
    <message>
        <source>操作其他 App</source>
        <translation>operate other apps</translation>
    </message>
    <message>
        <source>你确认计划后，岚朵按步骤替你在其他 App 里填表、写字；遇到付款、密码、验证码会停下，按 Esc 随时停止。</source>
        <translation>Once you confirm a plan, the assistant fills in forms and writes in other apps step by step; it stops at payments, passwords and codes, and Esc stops it at any time.</translation>
    </message>
    <message>
        <source>需要先在「桌面权限」里开启辅助功能。</source>
        <translation>Turn on accessibility in Desktop permissions first.</translation>
    </message>
    <message>
        <source>代办需要 X11 桌面会话，Wayland 下无法操作其他 App</source>
        <translation>Tasks need an X11 desktop session; under Wayland other apps cannot be operated</translation>
    </message>
    <message>
        <source>。</source>
        <translation>.</translation>
    </message>
    <message>
        <source>查看可填入的资料</source>
        <translation>View fillable data</translation>
    </message>
    <message>
        <source>代办</source>
        <translation>Task</translation>
    </message>
</context>
<context>
    <name>CUHUDView</name>
    <message>
        <source>按 Esc 随时停止</source>
        <translation>Press Esc to stop</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>CUHUDWindow</name>
    <message>
        <source>代办</source>
        <translation>Task</translation>
    </message>
</context>
<context>
    <name>CUPlanCard</name>
    <message>
        <source>代办计划 · 需要你确认</source>
        <translation>Task plan · needs your confirmation</translation>
    </message>
    <message>
        <source>代办计划</source>
        <translation>Task plan</translation>
    </message>
    <message>
        <source>会用到的资料（由本机填入，AI 看不到完整号码）</source>
        <translation>Data to be used (filled in by this computer; the AI never sees full numbers)</translation>
    </message>
    <message>
        <source>遇到付款、提交订单、密码、验证码会停下交给你；执行时按 Esc 随时停止。</source>
        <translation>Stops and hands over at payments, orders, passwords and codes; press Esc to stop at any time.</translation>
    </message>
    <message>
        <source>开始代办</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>需要你确认</source>
        <translation>Needs your confirmation</translation>
    </message>
    <message>
        <source>代办</source>
        <translation>Task</translation>
    </message>
    <message>
        <source>允许</source>
        <translation>Allow</translation>
    </message>
    <message>
        <source>拒绝</source>
        <translation>Deny</translation>
    </message>
</context>
<context>
    <name>ComputerUseSettingsRows</name>
    <message>
        <source>代办（操作其他 App）</source>
        <translation>Tasks (operate other apps)</translation>
    </message>
</context>
<context>
    <name>CUSafety</name>
    <message>
        <source>付款 / 支付</source>
        <translation>payment</translation>
    </message>
    <message>
        <source>提交订单</source>
        <translation>placing an order</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>a password</translation>
    </message>
    <message>
        <source>验证码</source>
        <translation>a verification code</translation>
    </message>
    <message>
        <source>银行卡信息</source>
        <translation>bank card details</translation>
    </message>
    <message>
        <source>密码框</source>
        <translation>a password field</translation>
    </message>
</context>
</TS>
