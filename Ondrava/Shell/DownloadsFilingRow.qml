import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Shell

// The settings switch of the Downloads watcher. The first switch-on explains what it reads
// and asks before turning on.
Item {
    id: root
    objectName: "downloads-filing"

    required property DownloadsWatcher watcher
    property bool explain: false

    width: parent ? parent.width : implicitWidth
    implicitWidth: toggle.implicitWidth
    implicitHeight: toggle.implicitHeight

    ToggleRow {
        id: toggle
        width: parent.width
        title: qsTr("下载目录归档")
        subtitle: qsTr("新下载的票据、行程单、保单或账单，会问你要不要存进岚朵（只看文件名，不读其他文件）")
        isOn: root.watcher.enabled
        onToggled: on => {
            if (on && !root.watcher.accessRequested)
                root.explain = true
            else
                root.watcher.enabled = on
            // The switch always shows the watcher's real state.
            toggle.isOn = Qt.binding(() => root.watcher.enabled)
        }
    }

    Popup {
        id: explainPopup
        objectName: "downloads-filing-explain"
        parent: Overlay.overlay
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        width: 420
        padding: 20
        modal: true
        visible: root.explain
        onClosed: root.explain = false
        contentItem: Column {
            spacing: 12
            Text {
                width: explainPopup.availableWidth
                wrapMode: Text.Wrap
                text: qsTr("允许岚朵查看下载文件夹？")
                font: Theme.headline
                color: Theme.ink
            }
            Text {
                width: explainPopup.availableWidth
                wrapMode: Text.Wrap
                text: qsTr("开启后，岚朵会留意下载文件夹里新出现的文件名；像票据、行程单、保单或账单的文件会发通知问你要不要存。你点「存起来」之前不会读取文件内容，也不会上传。接下来系统可能会询问是否允许访问「下载」文件夹。")
                font: Theme.body
                color: Theme.inkSecondary
            }
            Row {
                spacing: 10
                PillButton {
                    text: qsTr("取消")
                    primary: false
                    onClicked: explainPopup.close()
                }
                PillButton {
                    objectName: "downloads-filing-continue"
                    text: qsTr("继续")
                    primary: true
                    onClicked: {
                        explainPopup.close()
                        root.watcher.requestAccess()
                    }
                }
            }
        }
    }
}
