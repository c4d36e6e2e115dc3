import QtQuick
import Ondrava.Kit
import Ondrava.ModelScreens

// The service choice of the fallback sheets: chips for a few services, a searchable list
// for more. An empty id means the current service is used.
Column {
    id: root

    property var options: []
    property string selection: ""
    property bool chinaFirst: false
    signal chosen(string id)

    readonly property bool longList: options.length >= 6
    readonly property var chipOptions: [{ value: "", label: qsTr("用当前服务") }].concat(
        options.map(o => ({ value: o.id, label: o.displayName })))

    spacing: 8
    width: parent ? parent.width : implicitWidth

    Text {
        visible: root.longList
        text: qsTr("服务")
        font.pixelSize: 13
        color: Theme.inkSecondary
    }
    Loader {
        active: root.longList
        visible: active
        width: root.width
        sourceComponent: ProviderPickerList {
            width: root.width
            providers: root.options
            selected: root.selection
            noneLabel: qsTr("用当前服务")
            chinaFirst: root.chinaFirst
            onPick: (id) => root.chosen(id)
        }
    }
    OptionChips {
        id: chips
        visible: !root.longList
        label: qsTr("服务")
        options: root.chipOptions
        onSelectionChanged: if (selection !== undefined && selection !== root.selection) root.chosen(selection)
    }
    Binding { target: chips; property: "selection"; value: root.selection }
}
