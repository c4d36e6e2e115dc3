import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Filing

// Lies over the whole window: files dropped anywhere are filed. Shows the drop hint while a
// drag of files hovers, the working capsule while a file is filed, and the filing sheets.
Item {
    id: root

    property FilingSheets filing: null

    DropArea {
        objectName: "drop-area"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onEntered: (drag) => { if (root.filing) root.filing.dropTargeted = drag.hasUrls }
        onExited: if (root.filing) root.filing.dropTargeted = false
        onDropped: (drop) => {
            if (!root.filing)
                return
            root.filing.dropTargeted = false
            if (drop.hasUrls) {
                root.filing.fileUrls(drop.urls)
                drop.accept()
            }
        }
    }

    Rectangle {
        objectName: "drop-overlay"
        anchors.fill: parent
        anchors.margins: 12
        visible: !!root.filing && root.filing.dropTargeted
        radius: 22
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.10)
        border.color: Theme.accent
        border.width: 2
        Accessible.ignored: !visible
        Accessible.name: "drop-overlay"
        Column {
            anchors.centerIn: parent
            spacing: 14
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("松开以归档")
                font: Theme.title
                color: Theme.ink
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("证件、保单的照片或 PDF → 档案库\n支付宝、微信、银行账单 CSV → 记账\n机票、火车票、酒店确认单 → 日程与提醒")
                font: Theme.body
                color: Theme.inkSecondary
            }
        }
    }

    Rectangle {
        objectName: "working-pill"
        visible: !!root.filing && root.filing.working.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 14
        width: pill.implicitWidth + 28
        height: 36
        radius: height / 2
        color: Theme.raised
        border.color: Theme.line
        Row {
            id: pill
            anchors.centerIn: parent
            spacing: 8
            // The text beside it says what is under way; hidden, it is offered to no one.
            BusyIndicator { width: 18; height: 18; running: parent.visible; Accessible.ignored: true }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.filing ? qsTr("正在识别 %1").arg(root.filing.working) : ""
                font: Theme.body
                color: Theme.ink
            }
        }
    }

    // The sheets are read and made for the first file that needs one, then kept.
    OnDemandLoader {
        id: statementLoader
        wanted: !!root.filing && root.filing.statementSheet !== null
        address: Qt.resolvedUrl("StatementImportSheet.qml")
        Binding {
            target: statementLoader.item
            property: "model"
            value: root.filing ? root.filing.statementSheet : null
            when: statementLoader.item !== null
        }
    }

    OnDemandLoader {
        id: itineraryLoader
        wanted: !!root.filing && root.filing.itinerarySheet !== null
        address: Qt.resolvedUrl("ItineraryConfirm.qml")
        Binding {
            target: itineraryLoader.item
            property: "model"
            value: root.filing ? root.filing.itinerarySheet : null
            when: itineraryLoader.item !== null
        }
    }
}
