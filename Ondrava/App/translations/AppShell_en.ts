<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Main</name>
    <message>
        <source>岚朵</source>
        <translation>Velmor</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>退出岚朵</source>
        <translation>Quit Velmor</translation>
    </message>    <message>
        <source>新对话</source>
        <translation>New conversation</translation>
    </message>
    <message>
        <source>设置…</source>
        <translation>Settings…</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>View</translation>
    </message>
    <message>
        <source>前往</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>搜索…</source>
        <translation>Search…</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>导出对话诊断日志…</source>
        <translation>Export chat diagnostics log…</translation>
    </message>
</context>
<context>
    <name>UpdateOffer</name>
    <message>
        <source>去下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>以后再说</source>
        <translation>Later</translation>
    </message>
</context>
<context>
    <name>AppCommands</name>
    <message>
        <source>收起对话</source>
        <translation>Hide chat</translation>
    </message>
    <message>
        <source>显示对话</source>
        <translation>Show chat</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>AppScreens</name>
    <message>
        <source>没有成功：%1</source>
        <translation>That did not work: %1</translation>
    </message>
    <message>
        <source>应用启动器</source>
        <translation>Launcher</translation>
    </message>
    <message>
        <source>打开岚朵</source>
        <translation>Open Velmor</translation>
    </message>
    <message>
        <source>退出岚朵</source>
        <translation>Quit Velmor</translation>
    </message>
    <message>
        <source>岚朵</source>
        <translation>Velmor</translation>
    </message>
</context>
<context>
    <name>InstanceBus</name>
    <message>
        <source>没有可用的会话总线，无法保证只运行一个岚朵。</source>
        <translation>No session bus is available, so Velmor cannot make sure only one copy runs.</translation>
    </message>
    <message>
        <source>岚朵已在运行。</source>
        <translation>Velmor is already running.</translation>
    </message>
</context>
<context>
    <name>DesktopEntry</name>
    <message>
        <source>无法创建文件夹 %1</source>
        <translation>Could not create the folder %1</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>Could not write %1: %2</translation>
    </message>
    <message>
        <source>无法读取 %1：%2</source>
        <translation>Could not read %1: %2</translation>
    </message>
    <message>
        <source>无法删除 %1：%2</source>
        <translation>Could not delete %1: %2</translation>
    </message>
</context>
<context>
    <name>DesktopAccess</name>
    <message>
        <source>没有会话总线，无法读取其他应用的界面。</source>
        <translation>There is no session bus, so other applications cannot be read.</translation>
    </message>
    <message>
        <source>辅助功能未开启：请在系统设置的辅助功能中开启辅助技术支持，然后重新启动岚朵。</source>
        <translation>Accessibility is off: turn on assistive technologies in the system's accessibility settings, then restart Velmor.</translation>
    </message>
    <message>
        <source>无法连接辅助功能总线。</source>
        <translation>Could not connect to the accessibility bus.</translation>
    </message>
    <message>
        <source>只有在 X11 桌面会话中才能读取和输入其他应用的文字。</source>
        <translation>Reading and typing text in other applications works only in an X11 desktop session.</translation>
    </message>
    <message>
        <source>无法连接 X11 显示服务。</source>
        <translation>Could not connect to the X11 display.</translation>
    </message>
    <message>
        <source>X11 显示服务不支持模拟输入（XTest）。</source>
        <translation>The X11 display does not support simulated input (XTest).</translation>
    </message>
    <message>
        <source>无法初始化模拟输入。</source>
        <translation>Could not set up simulated input.</translation>
    </message>
</context>
<context>
    <name>Ask</name>
    <message>
        <source>没有可用的会话总线，无法把问题交给岚朵。</source>
        <translation>No session bus is available, so the question cannot be handed to Velmor.</translation>
    </message>
    <message>
        <source>岚朵没有启动，请先打开岚朵再试。</source>
        <translation>Velmor did not start. Open Velmor and try again.</translation>
    </message>
    <message>
        <source>岚朵没有回答这个问题，请在岚朵窗口里查看。</source>
        <translation>Velmor did not answer. Look in the Velmor window.</translation>
    </message>
    <message>
        <source>岚朵无法启动</source>
        <translation>Velmor cannot start</translation>
    </message>
    <message>
        <source>没有可发送的文字</source>
        <translation>There is no text to send</translation>
    </message>
    <message>
        <source>未知的选项：%1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>ondrava ask 后面要写上问题。</source>
        <translation>Write the question after ondrava ask.</translation>
    </message>
    <message>
        <source>用法：ondrava [链接或文件…]
      ondrava ask 问题…
      ondrava quick-ask [文字…]
      ondrava --gallery
      ondrava --help

  ask 问题…   把问题交给岚朵（没有运行时先启动它），打印回答
  quick-ask   打开随手问，带上这段文字（不写时读标准输入）
  --gallery   显示界面组件
  --help      显示这段说明
</source>
        <translation>Usage: ondrava [links or files…]
       ondrava ask QUESTION…
       ondrava quick-ask [TEXT…]
       ondrava --gallery
       ondrava --help

  ask QUESTION…  hand the question to Velmor (starting it when it is not running) and print the answer
  quick-ask      open Quick Ask with this text (standard input when none is given)
  --gallery      show the interface components
  --help         show this text
</translation>
    </message>
</context>
<context>
    <name>ActivationSequence</name>
    <message>
        <source>未登录时不再同步：这台设备已退出同步圈，本机数据保留。登录岚朵账号后即可同步</source>
        <translation>Sync is off while you are signed out: this device has left the sync circle and its data stays here. Sign in to sync again</translation>
    </message>
</context>
<context>
    <name>AppContainer</name>
    <message>
        <source>同步记录无法打开，这台设备暂不同步：%1</source>
        <translation>The sync records cannot be opened, so this device does not sync for now: %1</translation>
    </message>
    <message>
        <source>没有设置同步服务器地址，同步不可用</source>
        <translation>No sync server address is set; sync is unavailable</translation>
    </message>
</context>
</TS>
