<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>LauncherView</name>
    <message>
        <source>搜索应用，支持拼音和首字母（如 wx、xtsz）</source>
        <translation>Search apps (pinyin and initials work too, e.g. wx, xtsz)</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>最近使用</source>
        <translation>Recently Used</translation>
    </message>
    <message numerus="yes">
        <source>%n 个结果</source>
        <translation>
            <numerusform>%n result</numerusform>
            <numerusform>%n results</numerusform>
        </translation>
    </message>
    <message>
        <source>全部应用</source>
        <translation>All Apps</translation>
    </message>
    <message>
        <source>没有找到「%1」</source>
        <translation>No results for “%1”</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>快速打开</source>
        <translation>Quick open</translation>
    </message>
    <message>
        <source>收起文件夹</source>
        <translation>Close folder</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>拖到另一个应用上建文件夹</source>
        <translation>Drag onto another app to make a folder</translation>
    </message>
    <message numerus="yes">
        <source>%n 个应用</source>
        <translation>
            <numerusform>%n app</numerusform>
            <numerusform>%n apps</numerusform>
        </translation>
    </message>
    <message>
        <source>点击改名</source>
        <translation>Click to rename</translation>
    </message>
    <message>
        <source>文件夹名称</source>
        <translation>Folder name</translation>
    </message>
    <message>
        <source>重命名</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>在文件管理器中显示</source>
        <translation>Show in File Manager</translation>
    </message>
    <message>
        <source>从最近中移除</source>
        <translation>Remove from Recent</translation>
    </message>
    <message>
        <source>移到文件夹…</source>
        <translation>Move to Folder…</translation>
    </message>
    <message>
        <source>新建文件夹</source>
        <translation>New Folder</translation>
    </message>
    <message>
        <source>移出文件夹</source>
        <translation>Remove from Folder</translation>
    </message>
    <message>
        <source>解散文件夹</source>
        <translation>Ungroup folder</translation>
    </message>
</context>
<context>
    <name>LauncherModel</name>
    <message>
        <source>无法打开「%1」：%2</source>
        <translation>Could not open “%1”: %2</translation>
    </message>
</context>
</TS>
