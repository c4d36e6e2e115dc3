import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Ondrava.Kit
import Ondrava.Backup

// "数据": export an encrypted backup, restore one (or a plain backup document), wipe every
// record. The flows live in the model; the page shows their progress and disables the rows
// while one runs.
DetailScreen {
    id: screen

    required property DataScreenModel model
    readonly property bool syncOn: model.syncOn

    title: qsTr("数据")

    Text {
        objectName: "data-header"
        x: 20
        width: screen.columnWidth - 40
        bottomPadding: 8
        wrapMode: Text.Wrap
        text: screen.model.headerText
        font: Theme.caption
        color: Theme.inkSecondary
    }
    Row {
        objectName: "backup-working"
        visible: screen.model.working.length > 0
        x: 20
        width: screen.columnWidth - 40
        spacing: 10
        BusyIndicator {
            running: parent.visible
            width: 22
            height: 22
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 32
            elide: Text.ElideRight
            text: screen.model.working
            font: Theme.body
            color: Theme.ink
        }
    }
    Column {
        width: screen.columnWidth
        enabled: !screen.model.busy
        opacity: enabled ? 1 : 0.5

        ListRow {
            objectName: "backup-export"
            title: qsTr("导出加密备份")
            subtitle: qsTr("先验证身份，再为备份设置密码")
            chevron: true
            tappable: true
            onTap: screen.model.requestExport()
        }
        Hairline { inset: 20 }
        ListRow {
            objectName: "backup-import"
            title: qsTr("从备份恢复")
            subtitle: qsTr("会覆盖当前数据")
            chevron: true
            tappable: true
            onTap: openDialog.choose()
        }
        Hairline { inset: 20 }
        ListRow {
            objectName: "backup-wipe"
            title: qsTr("清除所有数据")
            subtitle: qsTr("删除档案、记忆、对话等全部内容")
            trailing: qsTr("清除")
            trailingColor: Theme.danger
            tappable: true
            onTap: screen.model.confirmWipe = true
        }
    }

    FileChooser {
        id: openDialog
        objectName: "restore-file-dialog"
        title: qsTr("从备份恢复")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("备份文件 (*.velmor *.json *.txt)"), qsTr("所有文件 (*)")]
        onChosen: files => screen.model.pickFile(files[0])
    }
    SaveChooser {
        id: saveDialog
        objectName: "export-file-dialog"
        title: qsTr("导出加密备份")
        proposedFile: screen.model.exportTarget
        onChosen: (file, replace) => screen.model.saveExport(file, replace)
        onRejected: screen.model.discardExport()
    }
    Connections {
        target: screen.model
        function onExportReadyChanged() {
            if (screen.model.exportReady)
                saveDialog.choose()
        }
    }

    ClosableSheet {
        objectName: "export-sheet"
        isPresented: screen.model.exportSheetOpen
        onDismissRequested: screen.model.closeExportSheet()
        // Made anew at every opening: the passwords of the last one are gone with it.
        content: screen.model.exportSheetOpen ? exportSheet : null
        Component {
            id: exportSheet
            ExportBackupSheet {
                services: screen.model.services
                onExportRequested: (includeFiles, password) => screen.model.startExport(includeFiles, password)
            }
        }
    }
    ClosableSheet {
        objectName: "password-sheet"
        isPresented: screen.model.passwordSheetOpen
        onDismissRequested: screen.model.closePasswordSheet()
        content: screen.model.passwordSheetOpen ? passwordSheet : null
        Component {
            id: passwordSheet
            BackupPasswordSheet { model: screen.model }
        }
    }
    ClosableSheet {
        objectName: "preview-sheet"
        isPresented: screen.model.previewOpen
        onDismissRequested: screen.model.closePreview()
        content: Component {
            BackupPreviewSheet {
                line: screen.model.previewLine
                rows: screen.model.previewRows
                syncOn: screen.syncOn
                onRestore: onlyThisDevice => screen.model.restoreEncrypted(onlyThisDevice)
            }
        }
    }
    ClosableSheet {
        objectName: "restore-choice"
        isPresented: screen.model.restoreChoiceOpen
        onDismissRequested: screen.model.cancelPending()
        content: Component {
            BackupChoiceDialog {
                message: screen.syncOn
                    ? qsTr("当前%1上的档案、记忆和对话会被备份内容替换。多设备同步已开启，要不要让其他设备也变成备份里的样子？\n\n只恢复到这台设备：这台设备先退出同步圈，其他设备不受影响。\n恢复并同步到所有设备：其他设备上不在备份里的内容会被删除。").arg(qsTr("电脑"))
                    : qsTr("当前%1上的档案、记忆和对话会被备份内容替换。").arg(qsTr("电脑"))
                choices: screen.syncOn
                    ? [{"text": qsTr("只恢复到这台设备"), "danger": false, "value": true},
                       {"text": qsTr("恢复并同步到所有设备"), "danger": true, "value": false}]
                    : [{"text": qsTr("恢复"), "danger": true, "value": false}]
                onChosen: value => screen.model.restorePending(value)
                onCancelled: screen.model.cancelPending()
            }
        }
    }
    ClosableSheet {
        objectName: "wipe-dialog"
        isPresented: screen.model.confirmWipe
        onDismissRequested: screen.model.confirmWipe = false
        content: Component {
            BackupChoiceDialog {
                message: screen.syncOn
                    ? qsTr("多设备同步已开启。要只清除这台设备，还是清除你所有同步设备上的数据？\n\n只清除这台设备：先退出同步圈，再删除本机数据，其他设备不受影响。")
                    : qsTr("这会删除全部档案、照片、记忆、对话和记录，且无法撤销。模型设置会保留。")
                choices: screen.syncOn
                    ? [{"text": qsTr("只清除这台设备"), "danger": true, "value": "here"},
                       {"text": qsTr("清除所有设备上的数据"), "danger": true, "value": "ask"}]
                    : [{"text": qsTr("全部清除"), "danger": true, "value": "all"}]
                onChosen: value => {
                    if (value === "ask") {
                        screen.model.confirmWipe = false
                        screen.model.confirmWipeEverywhere = true
                    } else {
                        screen.model.wipe(value === "here")
                    }
                }
                onCancelled: screen.model.confirmWipe = false
            }
        }
    }
    ClosableSheet {
        objectName: "wipe-everywhere-dialog"
        isPresented: screen.model.confirmWipeEverywhere
        onDismissRequested: screen.model.confirmWipeEverywhere = false
        content: Component {
            BackupChoiceDialog {
                message: qsTr("这台设备和同步圈里所有设备上的档案、记忆、对话和记录都会被删除，且无法撤销。")
                choices: [{"text": qsTr("确定，清除所有设备上的数据"), "danger": true, "value": false}]
                onChosen: value => screen.model.wipe(false)
                onCancelled: screen.model.confirmWipeEverywhere = false
            }
        }
    }
}
