import QtQuick
import Ondrava.Kit
import Ondrava.Shell

// Quick ask and form autofill switches, the field hint and the way to the permissions.
Column {
    id: root
    objectName: "assist-settings-rows"

    required property AssistSettingsModel model
    // The permissions sheet's.
    required property PermissionsMonitor monitor
    property bool showPermissions: false

    width: parent ? parent.width : implicitWidth

    component ErrorLine: Text {
        visible: text !== ""
        width: root.width
        leftPadding: 20
        rightPadding: 20
        bottomPadding: 12
        font: Theme.caption
        color: Theme.danger
        wrapMode: Text.Wrap
    }

    ToggleRow {
        id: quickAsk
        objectName: "quickask-toggle"
        title: qsTr("随手问")
        subtitle: root.model.quickAskSubtitle
        isOn: root.model.quickAsk
        onToggled: on => {
            root.model.quickAsk = on
            quickAsk.isOn = Qt.binding(() => root.model.quickAsk)
        }
    }
    ErrorLine {
        objectName: "quickask-error"
        text: root.model.quickAskError
    }
    Hairline { inset: 20 }
    ToggleRow {
        id: autoFill
        objectName: "autofill-toggle"
        title: qsTr("表单速填")
        subtitle: root.model.autoFillSubtitle
        isOn: root.model.autoFill
        onToggled: on => {
            root.model.autoFill = on
            autoFill.isOn = Qt.binding(() => root.model.autoFill)
        }
    }
    ErrorLine {
        objectName: "autofill-error"
        text: root.model.autoFillError
    }
    ErrorLine {
        objectName: "autofill-session-notice"
        text: root.model.autoFillSessionNotice
        color: Theme.warning
    }
    Hairline {
        visible: root.model.autoFill
        inset: 20
    }
    ToggleRow {
        id: watcher
        objectName: "autofill-hint-toggle"
        visible: root.model.autoFill
        enabled: root.model.autoFillSessionNotice === ""
        title: qsTr("在证件号输入框旁提示")
        subtitle: qsTr("光标进入「身份证号」「护照号」这类输入框时，旁边出现「从档案填入」按钮（需要辅助功能权限）")
        isOn: root.model.watcher
        onToggled: on => {
            root.model.watcher = on
            watcher.isOn = Qt.binding(() => root.model.watcher)
        }
    }
    Hairline { inset: 20 }
    ListRow {
        objectName: "mac-permissions"
        title: qsTr("桌面权限")
        subtitle: root.model.permissionsSubtitle
        trailing: root.model.trusted ? undefined : qsTr("去开启")
        trailingColor: Theme.warning
        chevron: true
        tappable: true
        onTap: root.showPermissions = true
    }

    ClosableSheet {
        objectName: "permissions-sheet"
        isPresented: root.showPermissions
        sheetWidth: 540
        content: Component {
            Flickable {
                implicitWidth: 540
                implicitHeight: sheetView.implicitHeight
                contentWidth: width
                contentHeight: sheetView.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                PermissionsView {
                    id: sheetView
                    monitor: root.monitor
                    onDone: root.showPermissions = false
                }
            }
        }
        onDismissRequested: root.showPermissions = false
        // Trust is read again as soon as the sheet goes.
        onDismissed: root.model.refreshTrust()
    }
}
