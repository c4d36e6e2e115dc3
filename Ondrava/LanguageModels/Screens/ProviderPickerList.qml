import QtQuick
import Ondrava.Kit
import Ondrava.ModelScreens

// A searchable, grouped list of services. An empty `selected` or picked id stands for the
// none row.
Column {
    id: root

    property var providers: []
    property string selected: ""
    property var configured: []
    property string current: ""
    property var noneLabel: undefined     // a string, or absent for no none row
    property bool autoFocus: false
    property bool chinaFirst: false
    property alias query: picker.query
    signal pick(string id)

    spacing: 4
    width: parent ? parent.width : implicitWidth

    ProviderPickerModel {
        id: picker
        providers: root.providers
        selected: root.selected
        configured: root.configured
        current: root.current
        hasNoneRow: typeof root.noneLabel === "string"
        chinaFirst: root.chinaFirst
    }

    ProviderSearchBox {
        width: root.width
        query: picker.query
        onQueryChanged: picker.query = query
        placeholder: qsTr("搜索，如 GPT、Gemini、DeepSeek")
        autoFocus: root.autoFocus
        onSubmit: if (picker.firstId !== "") root.pick(picker.firstId)
    }
    PickerRow {
        visible: picker.showNone
        title: typeof root.noneLabel === "string" ? root.noneLabel : ""
        selected: root.selected === ""
        identifier: "provider-option-none"
        onAction: root.pick("")
    }
    Text {
        objectName: "provider-empty"
        visible: picker.emptyText !== ""
        width: root.width
        topPadding: 16
        bottomPadding: 16
        text: picker.emptyText
        font.pixelSize: 13
        color: Theme.inkSecondary
        wrapMode: Text.Wrap
    }
    Repeater {
        model: picker.sections
        Column {
            id: section
            required property var modelData
            width: root.width
            spacing: 4
            Text {
                topPadding: 10
                bottomPadding: 2
                text: section.modelData.title
                font: Theme.small
                color: Theme.inkTertiary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                model: section.modelData.rows
                PickerRow {
                    required property var modelData
                    title: modelData.title
                    hint: modelData.hint
                    selected: modelData.selected
                    identifier: "provider-option-" + modelData.id
                    onAction: root.pick(modelData.id)
                }
            }
        }
    }
}
