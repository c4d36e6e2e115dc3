<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>BackupChoiceDialog</name>
    <message>
        <location filename="../BackupChoiceDialog.qml" line="41" />
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>BackupPasswordSheet</name>
    <message>
        <location filename="../BackupPasswordSheet.qml" line="11" />
        <source>输入备份密码</source>
        <translation>Enter backup password</translation>
    </message>
    <message>
        <location filename="../BackupPasswordSheet.qml" line="18" />
        <source>这是导出这份备份时设置的导入 / 导出密码。</source>
        <translation>This is the import / export password set when the backup was exported.</translation>
    </message>
    <message>
        <location filename="../BackupPasswordSheet.qml" line="24" />
        <source>备份密码</source>
        <translation>Backup password</translation>
    </message>
    <message>
        <location filename="../BackupPasswordSheet.qml" line="42" />
        <source>正在解密…</source>
        <translation>Decrypting…</translation>
    </message>
    <message>
        <location filename="../BackupPasswordSheet.qml" line="42" />
        <source>下一步</source>
        <translation>Next</translation>
    </message>
</context>
<context>
    <name>BackupPreviewSheet</name>
    <message>
        <location filename="../BackupPreviewSheet.qml" line="13" />
        <source>恢复这份备份？</source>
        <translation>Restore this backup?</translation>
    </message>
    <message>
        <location filename="../BackupPreviewSheet.qml" line="46" />
        <source>当前设备上的数据会被备份内容替换。多设备同步已开启：「只恢复到这台设备」会先退出同步圈；「恢复并同步到所有设备」会让其他设备也变成备份里的样子。</source>
        <translation>The data on this device will be replaced by the backup. Sync is on: “Restore on this device only” leaves the sync circle first; “Restore and Sync to All Devices” makes the other devices like the backup too.</translation>
    </message>
    <message>
        <location filename="../BackupPreviewSheet.qml" line="47" />
        <source>当前设备上的数据会被备份内容替换。</source>
        <translation>The data on this device will be replaced by the backup.</translation>
    </message>
    <message>
        <location filename="../BackupPreviewSheet.qml" line="56" />
        <source>只恢复到这台设备</source>
        <translation>Restore on this device only</translation>
    </message>
    <message>
        <location filename="../BackupPreviewSheet.qml" line="65" />
        <source>恢复并同步到所有设备</source>
        <translation>Restore and sync to all devices</translation>
    </message>
    <message>
        <location filename="../BackupPreviewSheet.qml" line="74" />
        <source>恢复</source>
        <translation>Restore</translation>
    </message>
</context>
<context>
    <name>DataScreen</name>
    <message>
        <location filename="../DataScreen.qml" line="15" />
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="54" />
        <location filename="../DataScreen.qml" line="90" />
        <source>导出加密备份</source>
        <translation>Export encrypted backup</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="55" />
        <source>先验证身份，再为备份设置密码</source>
        <translation>Verify it's you, then set a password for the backup</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="63" />
        <location filename="../DataScreen.qml" line="83" />
        <source>从备份恢复</source>
        <translation>Restore from backup</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="64" />
        <source>会覆盖当前数据</source>
        <translation>Replaces the current data</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="72" />
        <source>清除所有数据</source>
        <translation>Erase all data</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="73" />
        <source>删除档案、记忆、对话等全部内容</source>
        <translation>Deletes documents, memories, chats and everything else</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="74" />
        <source>清除</source>
        <translation>Erase</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="85" />
        <source>备份文件 (*.velmor *.json *.txt)</source>
        <translation>Backup files (*.velmor *.json *.txt)</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="85" />
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="143" />
        <source>当前%1上的档案、记忆和对话会被备份内容替换。多设备同步已开启，要不要让其他设备也变成备份里的样子？

只恢复到这台设备：这台设备先退出同步圈，其他设备不受影响。
恢复并同步到所有设备：其他设备上不在备份里的内容会被删除。</source>
        <translation>The documents, memories and chats on this %1 will be replaced by the backup. Sync is on: should your other devices become like the backup too?

Restore on this device only: this device leaves the sync circle first; other devices are not affected.
Restore and sync to all devices: whatever is not in the backup is deleted on the other devices.</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="143" />
        <location filename="../DataScreen.qml" line="144" />
        <source>电脑</source>
        <translation>computer</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="144" />
        <source>当前%1上的档案、记忆和对话会被备份内容替换。</source>
        <translation>The documents, memories and chats on this %1 will be replaced by the backup.</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="146" />
        <source>只恢复到这台设备</source>
        <translation>Restore on this device only</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="147" />
        <source>恢复并同步到所有设备</source>
        <translation>Restore and sync to all devices</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="148" />
        <source>恢复</source>
        <translation>Restore</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="161" />
        <source>多设备同步已开启。要只清除这台设备，还是清除你所有同步设备上的数据？

只清除这台设备：先退出同步圈，再删除本机数据，其他设备不受影响。</source>
        <translation>Sync is on. Erase only this device, or the data on all your synced devices?

Erase this device only: it leaves the sync circle first, then deletes its data; other devices are not affected.</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="162" />
        <source>这会删除全部档案、照片、记忆、对话和记录，且无法撤销。模型设置会保留。</source>
        <translation>This deletes all documents, photos, memories, chats and records and cannot be undone. Model settings are kept.</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="164" />
        <source>只清除这台设备</source>
        <translation>Erase this device only</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="165" />
        <source>清除所有设备上的数据</source>
        <translation>Erase data on all devices</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="166" />
        <source>全部清除</source>
        <translation>Erase everything</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="185" />
        <source>这台设备和同步圈里所有设备上的档案、记忆、对话和记录都会被删除，且无法撤销。</source>
        <translation>Documents, memories, chats and records on this device and on every device in the sync circle will be deleted. This cannot be undone.</translation>
    </message>
    <message>
        <location filename="../DataScreen.qml" line="186" />
        <source>确定，清除所有设备上的数据</source>
        <translation>Yes, erase data on all devices</translation>
    </message>
</context>
<context>
    <name>DataScreenModel</name>
    <message>
        <location filename="../DataScreenModel.cpp" line="74" />
        <source>电脑</source>
        <translation>computer</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="76" />
        <source>数据保存在这台%1上，并在你的设备之间加密同步。备份文件整份加密，含图片和数字资产，iPhone、Mac、Android 可以互相导入；不含 API Key。</source>
        <translation>Data is kept on this %1 and synced encrypted between your devices. Backup files are encrypted as a whole and include images and digital assets; they can be imported on iPhone, Mac and Android alike. API keys are not included.</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="79" />
        <source>所有数据只保存在这台%1上。备份文件整份加密，含图片和数字资产，iPhone、Mac、Android 可以互相导入；不含 API Key。</source>
        <translation>All data is kept only on this %1. Backup files are encrypted as a whole and include images and digital assets; they can be imported on iPhone, Mac and Android alike. API keys are not included.</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="153" />
        <source>导出备份</source>
        <translation>Export a backup</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="172" />
        <source>正在加密打包…</source>
        <translation>Encrypting…</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="184" />
        <location filename="../DataScreenModel.cpp" line="190" />
        <location filename="../DataScreenModel.cpp" line="213" />
        <location filename="../DataScreenModel.cpp" line="247" />
        <source>导出失败：%1</source>
        <translation>Export failed: %1</translation>
    </message>
    <message>
        <source>导出失败：%1。请换一个文件夹再试。</source>
        <translation>Export failed: %1. Choose another folder and try again.</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="190" />
        <source>无法创建临时文件夹</source>
        <translation>Could not create a temporary folder</translation>
    </message>
    <message numerus="yes">
        <location filename="../DataScreenModel.cpp" line="205" />
        <source>正在加密打包… %1/%n 个文件</source>
        <translation>
            <numerusform>Encrypting… %1/%n file</numerusform>
            <numerusform>Encrypting… %1/%n files</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="258" />
        <source>正在导出…</source>
        <translation>Exporting…</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="293" />
        <source>正在导出… %1%</source>
        <translation>Exporting… %1%</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="270" />
        <source>正在读取记录… %1%</source>
        <translation>Reading the records… %1%</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="100" />
        <source>正在写入记录… %1%</source>
        <translation>Writing the records… %1%</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="249" />
        <source>已导出到 %1；这些图片读取失败，没有放进备份：%2</source>
        <translation>Exported to %1; these images could not be read and are not in the backup: %2</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="251" />
        <source>已导出到 %1</source>
        <translation>Exported to %1</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="288" />
        <location filename="../DataScreenModel.cpp" line="306" />
        <location filename="../DataScreenModel.cpp" line="311" />
        <source>读取文件失败</source>
        <translation>Could not read the file</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="302" />
        <source>这不是岚朵的备份文件</source>
        <translation>This is not a Velmor backup file</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="369" />
        <source>%1 从「%2」导出（岚朵 %3）</source>
        <translation>Exported %1 from “%2” (Velmor %3)</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="375" />
        <source>证件</source>
        <translation>Documents</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="375" />
        <source>亲友</source>
        <translation>People</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="375" />
        <source>记忆</source>
        <translation>Memories</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="376" />
        <source>对话消息</source>
        <translation>Chat messages</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="376" />
        <source>笔记</source>
        <translation>Notes</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="376" />
        <source>提醒</source>
        <translation>Reminders</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="377" />
        <source>记账</source>
        <translation>Expenses</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="377" />
        <source>健康记录</source>
        <translation>Health records</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="377" />
        <source>还款计划</source>
        <translation>Repayment plans</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="378" />
        <source>数字资产</source>
        <translation>Digital assets</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="384" />
        <source>%1 条</source>
        <translation>%1</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="388" />
        <source>图片和文件</source>
        <translation>Images and files</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="408" />
        <source>正在解密…</source>
        <translation>Decrypting…</translation>
    </message>
    <message numerus="yes">
        <location filename="../DataScreenModel.cpp" line="426" />
        <source>正在恢复… %1/%n 个文件</source>
        <translation>
            <numerusform>Restoring… %1/%n file</numerusform>
            <numerusform>Restoring… %1/%n files</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="435" />
        <location filename="../DataScreenModel.cpp" line="456" />
        <location filename="../DataScreenModel.cpp" line="495" />
        <location filename="../DataScreenModel.cpp" line="519" />
        <source>恢复失败：%1</source>
        <translation>Restore failed: %1</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="464" />
        <source>数字资产需要用原来的主密码解锁</source>
        <translation>Digital assets need the original master password to unlock</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="562" />
        <source>清除失败：%1</source>
        <translation>Erase failed: %1</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="562" />
        <source>记录没能删除，数据保持原样</source>
        <translation>The records could not be deleted; your data was left as it was</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="573" />
        <source>已清除这台设备，并已退出同步</source>
        <translation>This device was erased and has left sync</translation>
    </message>
    <message>
        <location filename="../DataScreenModel.cpp" line="573" />
        <source>已清除</source>
        <translation>Erased</translation>
    </message>
    <message>
        <source>已恢复 %1、%2、%3</source>
        <translation>Restored %1, %2 and %3</translation>
    </message>
    <message>
        <source>已恢复 %1、%2</source>
        <translation>Restored %1 and %2</translation>
    </message>
    <message numerus="yes">
        <source>%n 份档案</source>
        <translation>
            <numerusform>%n document</numerusform>
            <numerusform>%n documents</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 条记忆</source>
        <translation>
            <numerusform>%n memory</numerusform>
            <numerusform>%n memories</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message>
        <source>无法保存到这个位置，请选择一个文件夹。</source>
        <translation>Cannot save to this place. Choose a folder.</translation>
    </message>
    <message>
        <source>“%1”已经存在，没有替换它。</source>
        <translation>“%1” already exists and was not replaced.</translation>
    </message>
</context>
<context>
    <name>ExportBackupSheet</name>
    <message>
        <location filename="../ExportBackupSheet.qml" line="12" />
        <source>导出加密备份</source>
        <translation>Export encrypted backup</translation>
    </message>
    <message>
        <location filename="../ExportBackupSheet.qml" line="22" />
        <source>包含图片和文件</source>
        <translation>Include images and files</translation>
    </message>
    <message>
        <location filename="../ExportBackupSheet.qml" line="30" />
        <source>设置导入 / 导出密码</source>
        <translation>Set an import / export password</translation>
    </message>
    <message>
        <location filename="../ExportBackupSheet.qml" line="31" />
        <source>至少 8 位</source>
        <translation>At least 8 characters</translation>
    </message>
    <message>
        <location filename="../ExportBackupSheet.qml" line="38" />
        <source>再输一次</source>
        <translation>Enter it again</translation>
    </message>
    <message>
        <location filename="../ExportBackupSheet.qml" line="46" />
        <source>恢复时要输入这个密码。岚朵不保存它，忘记了就无法恢复。数字资产在备份里仍由主密码加密，恢复后需要用原来的主密码解锁。</source>
        <translation>You will need this password to restore. Velmor does not keep it: if you forget it, the backup cannot be restored. Digital assets stay encrypted with your master password inside the backup and need the original master password after a restore.</translation>
    </message>
    <message>
        <location filename="../ExportBackupSheet.qml" line="63" />
        <source>导出</source>
        <translation>Export</translation>
    </message>
</context>
<context>
    <name>ExportBackupSheetModel</name>
    <message>
        <location filename="../ExportBackupSheetModel.cpp" line="60" />
        <source>密码至少 8 位</source>
        <translation>The password needs at least 8 characters</translation>
    </message>
    <message>
        <location filename="../ExportBackupSheetModel.cpp" line="62" />
        <source>两次输入的密码不一样</source>
        <translation>The passwords don't match</translation>
    </message>
    <message numerus="yes">
        <location filename="../ExportBackupSheetModel.cpp" line="81" />
        <source>约 %1，%n 个文件</source>
        <translation>
            <numerusform>About %1, %n file</numerusform>
            <numerusform>About %1, %n files</numerusform>
        </translation>
    </message>
</context>
</TS>