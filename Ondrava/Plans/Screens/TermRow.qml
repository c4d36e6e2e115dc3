import QtQuick
import Ondrava.Kit
import Ondrava.Plans

// A term in whole years or months: the number and the unit switch beside it.
Row {
    id: root

    property PlanEditorModel form: null
    property string label
    property string termKey
    property string unitKey
    property bool yearsFirst: true

    width: parent ? parent.width : implicitWidth
    spacing: 10

    FormField {
        objectName: "term-" + root.termKey
        width: root.width - unit.width - root.spacing
        label: root.label
        keyboard: "numberPad"
        form: root.form
        key: root.termKey
    }
    Segmented {
        id: unit
        objectName: "unit-" + root.unitKey
        anchors.bottom: parent.bottom
        width: 140
        readonly property var years: ({ value: true, label: root.form ? root.form.yearsLabel : "" })
        readonly property var months: ({ value: false, label: root.form ? root.form.monthsLabel : "" })
        options: root.yearsFirst ? [years, months] : [months, years]
        selected: root.form ? root.form.fields[root.unitKey] : true
        onSelect: value => root.form.setField(root.unitKey, value)
    }
}
