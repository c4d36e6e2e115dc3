import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondrava.Kit
import Ondrava.Filing

// A modal sheet with the trip segments read from a file: the user picks the ones that become
// calendar events and reminders. Shown while it has a model; the model's `dismissRequested`
// tells the host to drop it.
ClosableSheet {
    id: root

    property ItineraryConfirmModel model: null

    isPresented: !!model
    sheetWidth: 560
    onDismissRequested: if (model) model.cancel()

    content: Component {
        Rectangle {
            objectName: "itinerary-sheet"
            implicitWidth: 560
            implicitHeight: Math.max(340, column.implicitHeight)
            color: Theme.canvas
            radius: 22
            Accessible.role: Accessible.Pane
            Accessible.name: "itinerary-sheet"

            ColumnLayout {
                id: column
                anchors.fill: parent
                spacing: 0

                Column {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.topMargin: 22
                    Layout.bottomMargin: 14
                    spacing: 6
                    Text {
                        text: qsTr("加入日程与提醒")
                        font: Theme.title
                        color: Theme.ink
                    }
                    Text {
                        objectName: "itinerary-header"
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: root.model ? root.model.header : ""
                        font: Theme.body
                        color: Theme.inkSecondary
                    }
                }

                Column {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 10
                    Repeater {
                        model: root.model
                        delegate: Rectangle {
                            id: row
                            required property int index
                            required property string code
                            required property string symbol
                            required property string title
                            required property string line
                            required property bool include

                            objectName: "trip-" + row.code
                            width: parent.width
                            implicitHeight: content.implicitHeight + 28
                            radius: 14
                            color: Theme.card
                            opacity: row.include ? 1 : 0.5
                            Accessible.role: Accessible.ListItem
                            Accessible.name: "trip-" + row.code

                            RowLayout {
                                id: content
                                anchors.fill: parent
                                anchors.margins: 14
                                spacing: 14
                                CheckBox {
                                    objectName: "trip-include-" + row.index
                                    padding: 0
                                    checked: row.include
                                    onToggled: root.model.setInclude(row.index, checked)
                                }
                                Rectangle {
                                    implicitWidth: 36
                                    implicitHeight: 36
                                    radius: 18
                                    color: Theme.accentSoft
                                    SymbolImage {
                                        anchors.centerIn: parent
                                        width: 16; height: 16
                                        symbol: row.symbol
                                        color: Theme.accent
                                    }
                                }
                                Column {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text {
                                        width: parent.width
                                        text: row.title
                                        elide: Text.ElideRight
                                        font: Theme.headline
                                        color: Theme.ink
                                    }
                                    Text {
                                        width: parent.width
                                        text: row.line
                                        elide: Text.ElideRight
                                        font: Theme.body
                                        color: Theme.inkSecondary
                                    }
                                }
                            }
                        }
                    }
                }

                Item { Layout.fillHeight: true; Layout.minimumHeight: 16 }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.topMargin: 14
                    Layout.bottomMargin: 14
                    spacing: 10
                    Item { Layout.fillWidth: true }
                    PillButton {
                        objectName: "itinerary-cancel"
                        text: qsTr("取消")
                        primary: false
                        onClicked: root.model.cancel()
                    }
                    PillButton {
                        objectName: "itinerary-confirm"
                        text: root.model ? root.model.confirmText : ""
                        primary: true
                        enabled: !!root.model && root.model.canConfirm
                        onClicked: root.model.confirm()
                    }
                }
            }
        }
    }
}
