import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Chat

// One result card: icon, kind line, main and second line, then the buttons, the alarm
// switch, talking points and follow-up chips. It only reports what the user picked.
Block {
    id: root
    // The row's decoded card; a card given as JSON text (the gallery, tests) is read when there is none.
    property var card: null
    property string cardJSON
    property bool busy: false
    property bool showSuggestions: false
    property var rowId: null
    property string language: "zh"
    // Where a document card's number and photos come from; without it they stay out of reach.
    property DocumentSecretSource docSecrets: null
    // Sections that roles above the chat show inside cards of their type ({"account": Component});
    // each gets the card's record number as `cardId`.
    property var cardSections: ({})
    readonly property var documentId: {
        if (presenter.type !== "document" || presenter.deleted || !docSecrets)
            return null
        return presenter.cardId ?? null
    }
    signal action(string action)
    signal navigate(string route, var id)
    signal suggestion(int index)

    objectName: "chat-card"
    filled: false
    padding: 16
    width: parent ? parent.width : 320

    ChatCardPresenter {
        id: presenter
        card: root.card
        json: root.card === null ? root.cardJSON : ""
        language: root.language
        onCardChanged: log("changed", root.rowId, root.busy)
    }
    Component.onCompleted: presenter.log("appear", root.rowId, root.busy)
    Component.onDestruction: presenter.log("disappear", root.rowId, root.busy)

    Column {
        width: parent.width
        spacing: 0

        Row {
            width: parent.width
            spacing: 12
            Rectangle {
                width: 40; height: 40; radius: 20
                color: presenter.dimmed ? Theme.surfaceSunken : Theme.accentSoft
                SymbolImage { anchors.centerIn: parent; width: 17; height: 17; symbol: presenter.icon; color: presenter.dimmed ? Theme.inkFaint : Theme.accent }
            }
            Column {
                width: parent.width - 52 - (alarmSwitch.visible ? alarmSwitch.width + 12 : 0)
                spacing: 2
                opacity: presenter.dimmed ? 0.6 : 1
                Text { objectName: "card-kind"; text: presenter.kindLine; font: Theme.overline; color: Theme.inkFaint }
                Text {
                    objectName: "card-title"
                    width: parent.width
                    text: presenter.titleText
                    font: presenter.figure ? Theme.figure : Theme.bodyMedium
                    color: Theme.ink
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    Rectangle {
                        visible: presenter.deleted
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(parent.width, parent.contentWidth)
                        height: 1
                        color: Theme.inkFaint
                    }
                }
                Text {
                    visible: text.length > 0
                    width: parent.width
                    text: presenter.subtitleText
                    font: Theme.caption
                    color: Theme.inkSecondary
                    maximumLineCount: presenter.type === "note" ? 4 : 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
            }
            Switch {
                id: alarmSwitch
                visible: presenter.showsSwitch
                checked: presenter.state === "active"
                enabled: !root.busy
                Accessible.name: qsTr("闹钟开关")
                onToggled: {
                    const on = checked
                    checked = Qt.binding(() => presenter.state === "active")
                    root.action(on ? "turnOn" : "turnOff")
                }
            }
        }

        Loader {
            objectName: "card-section"
            width: parent.width
            active: !presenter.deleted && !!root.cardSections && !!root.cardSections[presenter.type]
                    && presenter.cardId !== undefined && presenter.cardId !== null
            sourceComponent: active ? root.cardSections[presenter.type] : null
            onLoaded: {
                item.cardId = presenter.cardId
                // A section that reports what the user did with the card has it recorded like a button.
                if (item.record)
                    item.record.connect(root.action)
            }
        }

        Column {
            objectName: "call-points"
            visible: presenter.talkingPoints.length > 0
            topPadding: 12
            spacing: 6
            width: parent.width
            Repeater {
                model: presenter.talkingPoints
                Row {
                    required property int index
                    required property string modelData
                    spacing: 8
                    Text { width: 14; text: String(index + 1); font: Theme.overline; color: Theme.accent }
                    Text { width: root.width - 60; text: modelData; wrapMode: Text.Wrap; font: Theme.body; color: Theme.ink }
                }
            }
        }

        // A document whose number and photos the chat can reach shows them instead, with its
        // own way to the record.
        Flow {
            visible: presenter.actions.length > 0 && root.documentId === null
            topPadding: 12
            spacing: 8
            width: parent.width
            opacity: root.busy ? 0.5 : 1
            Repeater {
                model: presenter.actions
                Chip {
                    required property var modelData
                    objectName: "card-action-" + modelData.action
                    text: modelData.label
                    onClicked: {
                        if (root.busy)
                            return
                        root.action(modelData.action)
                        if (modelData.route)
                            root.navigate(modelData.route, modelData.id)
                    }
                }
            }
        }

        Loader {
            active: root.documentId !== null
            visible: active
            width: parent.width
            sourceComponent: DocumentSecrets {
                source: root.docSecrets
                documentId: root.documentId
                title: presenter.titleText
                hasImage: presenter.hasImage
                busy: root.busy
                onRecord: a => root.action(a)
                onOpen: { root.action("open"); root.navigate("doc", root.documentId) }
            }
        }

        Flow {
            id: chips
            readonly property bool spent: presenter.suggestionsUsed || root.busy
            visible: root.showSuggestions && presenter.suggestions.length > 0
            topPadding: presenter.actions.length > 0 ? 8 : 12
            spacing: 8
            width: parent.width
            opacity: spent ? 0.45 : 1
            enabled: !spent
            Repeater {
                model: presenter.suggestions
                Chip {
                    required property var modelData
                    objectName: "suggestion-" + modelData.label
                    text: modelData.text
                    selected: modelData.kind === "ask" && !chips.spent
                    onClicked: root.suggestion(modelData.index)
                }
            }
        }
    }
}
