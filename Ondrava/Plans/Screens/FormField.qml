import QtQuick
import Ondrava.Kit
import Ondrava.Plans

// A text field of the plan editor bound to one field of its model both ways: what the user
// types goes to the model, and what the model keeps of it (digits only, length caps) comes back.
Field {
    id: root

    property PlanEditorModel form: null
    property string key

    text: form ? form.fields[key] : ""
    onTextChanged: if (form && text !== form.fields[key]) form.setField(key, text)

    Connections {
        target: root.form
        function onFieldsChanged() {
            const value = root.form.fields[root.key]
            if (root.text !== value)
                root.text = value
        }
    }
}
