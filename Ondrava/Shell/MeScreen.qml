import QtQuick
import Ondrava.Kit
import Ondrava.Shell

// The me tab: the assistant's header, removal notices, the user's records and what
// shapes the assistant. Every row only opens its screen.
TabScreen {
    id: screen

    required property MeScreenModel model
    // The sync screens' notice card (text, action, inset, triggered); the main window hands
    // it in, since those screens sit above this one.
    property Component noticeCard: null

    title: qsTr("我的")

    PressStyle {
        id: header
        objectName: "me-header"
        x: 20
        width: parent.width - 40
        height: headerRow.implicitHeight + 24
        enabled: screen.model.personaAvailable
        Accessible.name: screen.model.assistantName
        onClicked: screen.model.open("persona")
        Row {
            id: headerRow
            y: 12
            spacing: 14
            Glass {
                width: 60; height: 60
                radius: 30
                Avatar {
                    anchors.centerIn: parent
                    name: screen.model.assistantName
                    index: screen.model.avatar
                    size: 52
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "me-assistant-name"
                    text: screen.model.assistantName
                    font: Theme.title
                    color: Theme.ink
                }
                Text {
                    objectName: "me-owner-line"
                    text: screen.model.ownerLine
                    font: Theme.caption
                    color: Theme.inkSecondary
                }
            }
        }
    }

    Loader {
        objectName: "me-family-notice"
        width: parent.width
        visible: screen.model.familyNotice !== ""
        active: visible
        sourceComponent: screen.noticeCard
        onLoaded: {
            item.width = Qt.binding(() => width)
            item.text = Qt.binding(() => screen.model.familyNotice)
            item.action = qsTr("知道了")
            item.inset = true
            item.triggered.connect(screen.model.acknowledgeFamilyRemoval)
        }
    }
    Loader {
        objectName: "me-sync-notice"
        width: parent.width
        visible: screen.model.syncNotice !== ""
        active: visible
        sourceComponent: screen.noticeCard
        onLoaded: {
            item.width = Qt.binding(() => width)
            item.text = Qt.binding(() => screen.model.syncNotice)
            item.action = qsTr("知道了")
            item.inset = true
            item.triggered.connect(screen.model.acknowledgeSyncRemoval)
        }
    }

    SectionTitle {
        width: parent.width
        visible: screen.model.recordRows.length > 0
        text: qsTr("档案")
    }
    Repeater {
        model: screen.model.recordRows
        delegate: meRow
    }
    SectionTitle {
        width: parent.width
        visible: screen.model.assistantRows.length > 0
        text: qsTr("分身")
    }
    Repeater {
        model: screen.model.assistantRows
        delegate: meRow
    }

    Component {
        id: meRow
        Column {
            id: rowColumn
            required property var modelData
            required property int index
            width: parent ? parent.width : 0
            Hairline {
                width: parent.width
                inset: 56
                visible: rowColumn.index > 0
            }
            ListRow {
                objectName: rowColumn.modelData.objectName
                width: parent.width
                title: rowColumn.modelData.title
                subtitle: rowColumn.modelData.subtitle !== "" ? rowColumn.modelData.subtitle : undefined
                icon: rowColumn.modelData.icon
                trailing: rowColumn.modelData.trailing !== "" ? rowColumn.modelData.trailing : undefined
                chevron: true
                tappable: true
                onTap: screen.model.open(rowColumn.modelData.route)
            }
        }
    }
}
