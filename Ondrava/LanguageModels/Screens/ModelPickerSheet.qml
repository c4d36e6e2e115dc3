import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.ModelScreens

// Lists and searches model ids; a pick closes the sheet. Callers add the close control.
Item {
    id: root

    property var ids: []
    property string selected
    property var labels: ({})
    signal picked(string id)
    signal dismiss()
    readonly property bool sheetHasTitleRow: true

    implicitWidth: 460
    implicitHeight: 560

    ModelPickerModel {
        id: filter
        ids: root.ids
        labels: root.labels
        selected: root.selected
    }

    Column {
        anchors.fill: parent
        Item {
            id: header
            width: parent.width
            height: heading.implicitHeight + 30
            Text {
                id: heading
                x: 20; y: 20
                text: qsTr("选择模型")
                font: Theme.title
                color: Theme.ink
            }
        }
        Item {
            id: searchArea
            width: parent.width
            height: search.implicitHeight + 6
            ProviderSearchBox {
                id: search
                x: 20
                width: parent.width - 40
                query: filter.query
                onQueryChanged: filter.query = query
                placeholder: qsTr("搜索模型")
                autoFocus: true
                onSubmit: {
                    if (filter.firstId === "")
                        return
                    root.picked(filter.firstId)
                    root.dismiss()
                }
            }
        }
        Flickable {
            width: parent.width
            height: root.height - header.height - searchArea.height
            contentWidth: width
            contentHeight: list.implicitHeight + 20
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Column {
                id: list
                x: 20
                width: parent.width - 40
                spacing: 4
                Text {
                    objectName: "model-empty"
                    visible: filter.emptyText !== ""
                    width: parent.width
                    topPadding: 16
                    bottomPadding: 16
                    text: filter.emptyText
                    font.pixelSize: 13
                    color: Theme.inkSecondary
                    wrapMode: Text.Wrap
                }
                Repeater {
                    model: filter.rows
                    PickerRow {
                        required property var modelData
                        title: modelData.title
                        hint: modelData.hint
                        selected: modelData.selected
                        identifier: "model-option-" + modelData.id
                        onAction: {
                            root.picked(modelData.id)
                            root.dismiss()
                        }
                    }
                }
            }
        }
    }
}
