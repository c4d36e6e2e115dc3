<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Avatar</name>
    <message>
        <source>人</source>
        <translation>?</translation>
    </message>
</context>
<context>
    <name>BackButton</name>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>返回（Ctrl+[）</source>
        <translation>Back (Ctrl+[)</translation>
    </message>
</context>
<context>
    <name>DateField</name>
    <message>
        <source>选择日期</source>
        <translation>Choose a date</translation>
    </message>
    <message>
        <source>也可以直接输入，如 1962-08-15</source>
        <translation>Or type it, like 1962-08-15</translation>
    </message>
    <message>
        <source>看不出是哪天，请按 1962-08-15 这样写</source>
        <translation>That is not a date I can read: write it like 1962-08-15</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>FieldBox</name>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
</context>
<context>
    <name>Gallery</name>
    <message>
        <source>深色外观</source>
        <translation>Dark appearance</translation>
    </message>
</context>
<context>
    <name>GalleryWindow</name>
    <message>
        <source>界面组件</source>
        <translation>Interface components</translation>
    </message>
</context>
<context>
    <name>FileChooser</name>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>无法打开选择文件的窗口：这台电脑缺少文件选择组件（xdg-desktop-portal 或 qml6-module-qt-labs-folderlistmodel）。</source>
        <translation>The file chooser cannot open: this computer has no file chooser component (xdg-desktop-portal or qml6-module-qt-labs-folderlistmodel).</translation>
    </message>
</context>
<context>
    <name>ImageSourceModifier</name>
    <message>
        <source>选择图片</source>
        <translation>Choose images</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Images</translation>
    </message>
</context>
<context>
    <name>ImageSourceSheet</name>
    <message>
        <source>添加图片</source>
        <translation>Add images</translation>
    </message>
    <message>
        <source>可以一次选多张，也可以直接把图片拖进窗口。</source>
        <translation>Choose several at once, or drag images into the window.</translation>
    </message>
    <message>
        <source>从文件里选一张，也可以直接把图片拖进窗口。</source>
        <translation>Choose one from your files, or drag an image into the window.</translation>
    </message>
    <message>
        <source>选择图片文件…</source>
        <translation>Choose image files…</translation>
    </message>
    <message>
        <source>粘贴剪贴板里的图片</source>
        <translation>Paste the image from the clipboard</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>LunarDateField</name>
    <message>
        <source>选择农历月日</source>
        <translation>Choose a lunar date</translation>
    </message>
    <message>
        <source>农历生日</source>
        <translation>Lunar birthday</translation>
    </message>
    <message>
        <source>月</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>日</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>生在闰月的按同名月过；当月只有 29 天时，三十的生日落到廿九。</source>
        <translation>A birthday in a leap month counts as the month of the same name; in a month of 29 days, a birthday on the 30th falls on the 29th.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>MonthCalendar</name>
    <message>
        <source>年</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>月</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>上个月</source>
        <translation>Previous month</translation>
    </message>
    <message>
        <source>下个月</source>
        <translation>Next month</translation>
    </message>
</context>
<context>
    <name>Ondrava</name>
    <message>
        <source>第 %lld 张</source>
        <translation>Photo %lld</translation>
    </message>
    <message>
        <source>正面</source>
        <translation>Front</translation>
    </message>
    <message>
        <source>背面</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>农历%lld月</source>
        <translation>Lunar month %lld</translation>
    </message>
    <message>
        <source>农历%lld日</source>
        <translation>Day %lld</translation>
    </message>
    <message>
        <source>农历%1年的%2只有 29 天，没有三十，请核对年份或日子</source>
        <translation>Lunar month %2 of %1 had 29 days, no 30th: please check the year or the day</translation>
    </message>
    <message>
        <source>证件照片</source>
        <translation>Document photos</translation>
    </message>
    <message>
        <source>岚朵图片</source>
        <translation>Velmor image</translation>
    </message>
    <message>
        <source>已存储到「下载」</source>
        <translation>Saved to Downloads</translation>
    </message>
    <message>
        <source>没能存储图片</source>
        <translation>Couldn't save the image</translation>
    </message>
    <message>
        <source>文件名里不能有“/”，也不能是“.”或“..”。</source>
        <translation>A file name cannot hold “/”, nor be “.” or “..”.</translation>
    </message>
    <message>
        <source>“%1”是一个文件夹，请换一个文件名。</source>
        <translation>“%1” is a folder. Choose another file name.</translation>
    </message>
</context>
<context>
    <name>PhotoPager</name>
    <message>
        <source>%1 第 %2 张</source>
        <translation>%1, photo %2</translation>
    </message>
    <message>
        <source>存储到「下载」</source>
        <translation>Save to Downloads</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>PhotoStrip</name>
    <message>
        <source>设为首张</source>
        <translation>Make first</translation>
    </message>
    <message>
        <source>往前移</source>
        <translation>Move back</translation>
    </message>
    <message>
        <source>往后移</source>
        <translation>Move forward</translation>
    </message>
    <message>
        <source>删除这张</source>
        <translation>Delete this photo</translation>
    </message>
    <message>
        <source>证件照片</source>
        <translation>Document photos</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>选择或拖入证件照片</source>
        <translation>Choose or drop document photos</translation>
    </message>
    <message>
        <source>%1；正面、背面可以分开拍</source>
        <translation>%1; front and back can be taken separately</translation>
    </message>
    <message>
        <source>添加图片</source>
        <translation>Add images</translation>
    </message>
    <message>
        <source>%1；也可以把图片拖到这里</source>
        <translation>%1; you can also drop images here</translation>
    </message>
</context>
<context>
    <name>ResizableSplit</name>
    <message>
        <source>分割线</source>
        <translation>Divider</translation>
    </message>
    <message>
        <source>左栏 %1%</source>
        <translation>Left pane %1%</translation>
    </message>
    <message>
        <source>拖动调整宽度，双击恢复一半一半</source>
        <translation>Drag to resize, double-click to split in half</translation>
    </message>
</context>
<context>
    <name>SelectField</name>
    <message>
        <source>请选择</source>
        <translation>Choose</translation>
    </message>
</context>
<context>
    <name>SheetClose</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>TimeField</name>
    <message>
        <source>选择时间</source>
        <translation>Choose a time</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>KeyField</name>
    <message>
        <source>隐藏</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
</context>
<context>
    <name>OwnerPasswordDialog</name>
    <message>
        <source>验证身份</source>
        <translation>Verify it's you</translation>
    </message>
    <message>
        <source>输入这台电脑的登录密码</source>
        <translation>Enter this computer's login password</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>JoinedState</name>
    <message>
        <source>已加入</source>
        <translation>Joined</translation>
    </message>
</context>
<context>
    <name>QuietRetry</name>
    <message>
        <source>再等等</source>
        <translation>Keep waiting</translation>
    </message>
</context>
<context>
    <name>WaitFailedState</name>
    <message>
        <source>那台设备可能没联网，或者需要重新扫码</source>
        <translation>That device may be offline, or the code needs to be scanned again</translation>
    </message>
    <message>
        <source>再等等</source>
        <translation>Keep waiting</translation>
    </message>
    <message>
        <source>重新邀请</source>
        <translation>Invite again</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>SaveChooser</name>
    <message>
        <source>上一级文件夹</source>
        <translation>Enclosing folder</translation>
    </message>
    <message>
        <source>这个文件夹是空的</source>
        <translation>This folder is empty</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>“%1”已经存在。要替换它吗？它原来的内容会被覆盖。</source>
        <translation>“%1” already exists. Replace it? What it holds now will be overwritten.</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>不替换</source>
        <translation>Don’t Replace</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
