<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Backup</name>
    <message>
        <location filename="../BackupData.cpp" line="222" />
        <source>有一条记录的数字无法写入备份</source>
        <translation>A record holds a number that cannot be written into a backup</translation>
    </message>
    <message>
        <location filename="../BackupData.cpp" line="539" />
        <location filename="../BackupData.cpp" line="557" />
        <source>记录暂时无法读取，请稍后再试</source>
        <translation>The records cannot be read right now; please try again later</translation>
    </message>
    <message>
        <location filename="../BackupData.cpp" line="572" />
        <source>记录没能写入，原来的数据保持不变</source>
        <translation>The records could not be written; your data was left as it was</translation>
    </message>
    <message>
        <location filename="../BackupData.cpp" line="587" />
        <source>记录暂时无法读取，原来的数据保持不变</source>
        <translation>The records cannot be read right now; your data was left as it was</translation>
    </message>
    <message>
        <location filename="../EncryptedBackup.cpp" line="58" />
        <location filename="../EncryptedBackup.cpp" line="679" />
        <source>读取文件失败：%1</source>
        <translation>Could not read the file: %1</translation>
    </message>
    <message>
        <location filename="../EncryptedBackup.cpp" line="99" />
        <source>这不是岚朵的备份文件</source>
        <translation>This is not a Velmor backup file</translation>
    </message>
    <message>
        <location filename="../EncryptedBackup.cpp" line="100" />
        <source>密码不对</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <location filename="../EncryptedBackup.cpp" line="101" />
        <source>备份文件不完整或被改动过</source>
        <translation>The backup file is incomplete or has been changed</translation>
    </message>
    <message>
        <location filename="../EncryptedBackup.cpp" line="102" />
        <source>这份备份来自更新版本的岚朵，请先升级</source>
        <translation>This backup comes from a newer version of Velmor. Please update first</translation>
    </message>
    <message>
        <location filename="../EncryptedBackup.cpp" line="103" />
        <source>备份里缺少文件：%1</source>
        <translation>A file is missing from the backup: %1</translation>
    </message>
    <message>
        <location filename="../EncryptedBackup.cpp" line="160" />
        <location filename="../EncryptedBackup.cpp" line="661" />
        <source>写入备份文件失败：%1</source>
        <translation>Could not write the backup file: %1</translation>
    </message>
    <message>
        <location filename="../EncryptedBackup.cpp" line="185" />
        <source>读取图片失败：%1</source>
        <translation>Could not read an image: %1</translation>
    </message>
    <message>
        <location filename="../EncryptedBackup.cpp" line="192" />
        <location filename="../EncryptedBackup.cpp" line="198" />
        <source>图片在导出时被改动了：%1，请重新导出</source>
        <translation>An image changed during the export: %1. Please export again</translation>
    </message>
    <message>
        <location filename="../EncryptedBackup.cpp" line="378" />
        <location filename="../EncryptedBackup.cpp" line="389" />
        <source>写入临时文件失败：%1</source>
        <translation>Could not write a temporary file: %1</translation>
    </message>
    <message>
        <location filename="../EncryptedBackup.cpp" line="653" />
        <source>无法创建备份文件：%1</source>
        <translation>Could not create the backup file: %1</translation>
    </message>
    <message>
        <location filename="../EncryptedBackup.cpp" line="711" />
        <source>无法创建临时文件夹</source>
        <translation>Could not create a temporary folder</translation>
    </message>
    <message>
        <location filename="../EncryptedBackup.cpp" line="781" />
        <source>图片没能放进图片文件夹：%1</source>
        <translation>Could not put an image into the images folder: %1</translation>
    </message>
    <message>
        <location filename="../BackupData.h" line="110" />
        <source>文件格式不正确</source>
        <translation>The file format is not valid</translation>
    </message>
</context>
</TS>