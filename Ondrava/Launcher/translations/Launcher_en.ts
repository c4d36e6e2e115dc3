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
        <translation>Recently used</translation>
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
        <translation>All apps</translation>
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
        <translation>Show in file manager</translation>
    </message>
    <message>
        <source>从最近中移除</source>
        <translation>Remove from recent</translation>
    </message>
    <message>
        <source>移到文件夹…</source>
        <translation>Move to folder…</translation>
    </message>
    <message>
        <source>新建文件夹</source>
        <translation>New folder</translation>
    </message>
    <message>
        <source>移出文件夹</source>
        <translation>Remove from folder</translation>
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
<context>
    <name>GlobalSearchView</name>
    <message>
        <source>搜索档案、亲友、提醒、记忆和对话，支持拼音和首字母</source>
        <translation>Search documents, people, reminders, memories and conversations (pinyin and initials work too)</translation>
    </message>
    <message>
        <source>输入关键字，比如「护照」「妈妈」「hz」「体检」</source>
        <translation>Type a keyword, e.g. “passport”, “mom”, “hz”, “checkup”</translation>
    </message>
    <message>
        <source>没有找到「%1」，可以直接问岚朵</source>
        <translation>No results for “%1”. You can ask Velmor directly</translation>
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
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>证件号只显示尾号</source>
        <translation>ID numbers show only their last digits</translation>
    </message>
</context>
<context>
    <name>Ondrava</name>
    <message>
        <source>效率</source>
        <translation>Productivity</translation>
    </message>
    <message>
        <source>开发工具</source>
        <translation>Developer tools</translation>
    </message>
    <message>
        <source>实用工具</source>
        <translation>Utilities</translation>
    </message>
    <message>
        <source>音乐</source>
        <translation>Music</translation>
    </message>
    <message>
        <source>视频</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>摄影</source>
        <translation>Photography</translation>
    </message>
    <message>
        <source>图形与设计</source>
        <translation>Graphics &amp; design</translation>
    </message>
    <message>
        <source>商务</source>
        <translation>Business</translation>
    </message>
    <message>
        <source>新闻</source>
        <translation>News</translation>
    </message>
    <message>
        <source>参考资料</source>
        <translation>Reference</translation>
    </message>
    <message>
        <source>生活</source>
        <translation>Lifestyle</translation>
    </message>
    <message>
        <source>旅游</source>
        <translation>Travel</translation>
    </message>
    <message>
        <source>天气</source>
        <translation>Weather</translation>
    </message>
    <message>
        <source>体育</source>
        <translation>Sports</translation>
    </message>
    <message>
        <source>健康健美</source>
        <translation>Health &amp; fitness</translation>
    </message>
    <message>
        <source>生日 </source>
        <translation>Birthday </translation>
    </message>
    <message>
        <source>问岚朵：</source>
        <translation>Ask Velmor: </translation>
    </message>
    <message>
        <source>在对话里问</source>
        <translation>Ask in a chat</translation>
    </message>
    <message>
        <source>到期 </source>
        <translation>Expires </translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>游戏</source>
        <translation>Games</translation>
    </message>
    <message>
        <source>search.section.docs</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>search.section.chats</source>
        <translation>Conversations</translation>
    </message>
</context>
</TS>
