import QtQuick
import Ondrava.Kit
import Ondrava.Vault

// The subscription and its figures.
Column {
    id: root

    required property AssetDetailModel model
    readonly property var form: root.model.quotaForm()
    signal done()

    objectName: "quota-sheet"
    padding: 20
    spacing: 10

    function values() {
        return { plan: plan.text, cost: cost.text, used: used.text, limit: limit.text, unit: unit.text,
                 reset: reset.text, renew: renew.text }
    }

    Text { text: qsTr("订阅与额度"); font: Theme.headline; color: Theme.ink }
    Field { id: plan; width: root.width - 40; label: qsTr("计划"); placeholder: "Plus / Max"; text: root.form.plan }
    Field { id: cost; width: root.width - 40; label: qsTr("月费"); placeholder: "$20"; text: root.form.cost }
    Row {
        spacing: 10
        Field { id: used; objectName: "quota-used"; width: (root.width - 50) / 2; label: qsTr("已用"); text: root.form.used }
        Field { id: limit; objectName: "quota-limit"; width: (root.width - 50) / 2; label: qsTr("上限"); text: root.form.limit }
    }
    Field { id: unit; width: root.width - 40; label: qsTr("单位"); text: root.form.unit }
    Row {
        spacing: 10
        Field { id: reset; width: (root.width - 50) / 2; label: qsTr("额度重置"); placeholder: "YYYY-MM-DD"; text: root.form.reset }
        Field { id: renew; width: (root.width - 50) / 2; label: qsTr("下次续费"); placeholder: "YYYY-MM-DD"; text: root.form.renew }
    }
    Row {
        spacing: 10
        PillButton {
            visible: root.form.hasQuota
            danger: true
            primary: false
            text: qsTr("清除")
            onClicked: if (root.model.clearQuota()) root.done()
        }
        PillButton {
            objectName: "quota-save"
            text: qsTr("保存")
            onClicked: if (root.model.saveQuota(root.values())) root.done()
        }
    }
}
