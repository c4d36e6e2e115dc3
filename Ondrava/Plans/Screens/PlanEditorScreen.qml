import QtQuick
import Ondrava.Kit
import Ondrava.Plans

// A new plan of a kind, or the changes to a stored one, with its checks and live estimate.
DetailScreen {
    id: screen

    required property PlanScreenServices services
    property var route: null
    // A new plan's kind, or the plan to edit (from the route when the window builds the page).
    property string kind: route && route.name === "planNew" ? route.text : ""
    property real planId: route && route.name === "planEdit" ? route.number : 0
    readonly property PlanEditorModel model: PlanEditorModel {
        services: screen.services
        kind: screen.kind
        planId: screen.planId
    }
    readonly property var fields: model.fields

    title: model.pageTitle
    onDismiss: services.back()
    bottomBar: model.state === "form" ? saveBar : null
    Component {
        id: saveBar
        Item {
            implicitHeight: save.height + 24
            width: parent ? parent.width : 0
            PillButton {
                id: save
                objectName: "editor-save"
                x: 20
                y: 12
                width: parent.width - 40
                text: screen.model.saveText
                primary: true
                full: false
                enabled: screen.model.canSave
                onClicked: screen.model.save()
            }
        }
    }

    EmptyState {
        objectName: "editor-state"
        width: parent.width
        visible: screen.model.state !== "form"
        text: screen.model.stateText
    }

    Column {
        visible: screen.model.state === "form"
        x: 20
        width: parent.width - 40
        topPadding: 8
        spacing: 14

        FormField {
            objectName: "editor-title"
            label: qsTr("名称")
            placeholder: screen.model.formKind === "card" ? qsTr("如：招行信用卡")
                         : screen.model.formKind === "iou" ? qsTr("如：借给小王") : qsTr("如：房贷")
            form: screen.model
            key: "title"
        }

        // Card bill
        Column {
            visible: screen.model.formKind === "card"
            width: parent.width
            spacing: 14
            OptionChips {
                objectName: "card-template"
                visible: screen.model.isNew
                label: qsTr("模板")
                options: screen.model.templates
                selection: screen.fields.template
                onSelectionChanged: if (selection !== screen.fields.template) screen.model.applyTemplate(selection)
            }
            FormField { label: qsTr("账单日（每月几号）"); keyboard: "numberPad"; form: screen.model; key: "cardStatementDay" }
            Segmented {
                objectName: "card-due-mode"
                width: parent.width
                options: [{ value: true, label: qsTr("每月几号还") }, { value: false, label: qsTr("账单日后几天") }]
                selected: screen.fields.cardDueByDay
                onSelect: value => screen.model.setField("cardDueByDay", value)
            }
            FormField {
                label: screen.fields.cardDueByDay ? qsTr("还款日") : qsTr("账单日后天数")
                keyboard: "numberPad"
                form: screen.model
                key: "cardDue"
            }
            StartMonthRow {
                visible: screen.model.hasStartMonth
                width: parent.width
                form: screen.model
            }
            ToggleRow {
                x: -20
                width: parent.width + 40
                title: qsTr("已开自动还款")
                subtitle: qsTr("过了还款日就算已还")
                isOn: screen.fields.cardAutoDebit
                onToggled: on => screen.model.setField("cardAutoDebit", on)
            }
        }

        // Personal loan
        Column {
            visible: screen.model.formKind === "iou"
            width: parent.width
            spacing: 14
            Segmented {
                objectName: "iou-direction"
                width: parent.width
                options: [{ value: true, label: qsTr("我借出") }, { value: false, label: qsTr("我借入") }]
                selected: screen.fields.iouLend
                onSelect: value => screen.model.setField("iouLend", value)
            }
            FormField { label: qsTr("金额（元）"); placeholder: qsTr("如：100万"); keyboard: "decimalPad"; form: screen.model; key: "iouAmount" }
            DateField {
                label: qsTr("借款日期")
                placeholder: qsTr("选择日期")
                clearable: false
                value: screen.fields.iouStartDate
                onValueChanged: if (value && JSON.stringify(value) !== JSON.stringify(screen.fields.iouStartDate)) screen.model.setField("iouStartDate", value)
            }
            OptionChips {
                objectName: "iou-repay-mode"
                label: qsTr("怎么还")
                options: [{ value: false, label: qsTr("到期一次还") }, { value: true, label: qsTr("分期还") }]
                selection: screen.fields.iouInstallment
                onSelectionChanged: if (selection !== screen.fields.iouInstallment) screen.model.setField("iouInstallment", selection)
            }
            Column {
                visible: screen.fields.iouInstallment
                width: parent.width
                spacing: 14
                OptionChips {
                    label: qsTr("还款方式")
                    options: screen.model.iouMethods
                    selection: screen.fields.iouMethod
                    onSelectionChanged: if (selection !== screen.fields.iouMethod) screen.model.setField("iouMethod", selection)
                }
                TermRow { form: screen.model; label: qsTr("期数"); termKey: "iouTerm"; unitKey: "iouByYears"; yearsFirst: false }
                DateField {
                    label: qsTr("首次还款日")
                    placeholder: qsTr("选择日期")
                    clearable: false
                    value: screen.fields.iouFirstDate
                    onValueChanged: if (value && JSON.stringify(value) !== JSON.stringify(screen.fields.iouFirstDate)) screen.model.setField("iouFirstDate", value)
                }
                FormField { label: qsTr("年利率（%）"); placeholder: qsTr("无息留空"); keyboard: "decimalPad"; form: screen.model; key: "iouRate" }
                LoanResultView { visible: screen.model.showEstimate; estimate: screen.model.estimate }
            }
            Column {
                visible: !screen.fields.iouInstallment
                width: parent.width
                spacing: 14
                DateField {
                    objectName: "iou-due-date"
                    label: qsTr("约定还款日")
                    placeholder: qsTr("选择日期")
                    clearable: true
                    value: screen.fields.iouDueDate
                    onValueChanged: if (JSON.stringify(value) !== JSON.stringify(screen.fields.iouDueDate)) screen.model.setField("iouDueDate", value)
                }
                FormField { label: qsTr("年利率（%）"); placeholder: qsTr("不计息留空"); keyboard: "decimalPad"; form: screen.model; key: "iouRate" }
            }
        }

        // Bank loan
        Column {
            visible: screen.model.formKind !== "card" && screen.model.formKind !== "iou"
            width: parent.width
            spacing: 14
            FormField { objectName: "loan-amount"; label: qsTr("贷款金额（元）"); placeholder: qsTr("如：100万"); keyboard: "decimalPad"; form: screen.model; key: "loanAmount" }
            TermRow { form: screen.model; label: qsTr("期限"); termKey: "loanTerm"; unitKey: "loanByYears"; yearsFirst: true }
            FormField { objectName: "loan-rate"; label: qsTr("年利率（%）"); placeholder: "3.1"; keyboard: "decimalPad"; form: screen.model; key: "loanRate" }
            OptionChips {
                label: qsTr("还款方式")
                options: screen.model.loanMethods
                selection: screen.fields.loanMethod
                onSelectionChanged: if (selection !== screen.fields.loanMethod) screen.model.setField("loanMethod", selection)
            }
            FormField {
                visible: screen.fields.loanMethod === "equal_principal_fee"
                label: qsTr("每期费率（%）")
                placeholder: "0.6"
                keyboard: "decimalPad"
                form: screen.model
                key: "loanFeeRate"
            }
            DateField {
                label: qsTr("首次还款日")
                placeholder: qsTr("选择日期")
                clearable: false
                value: screen.fields.loanFirstDate
                onValueChanged: if (value && JSON.stringify(value) !== JSON.stringify(screen.fields.loanFirstDate)) screen.model.setField("loanFirstDate", value)
            }
            ToggleRow {
                x: -20
                width: parent.width + 40
                title: qsTr("自动扣款")
                subtitle: qsTr("过了还款日就算已还，只在前一天提醒你留够钱")
                isOn: screen.fields.loanAutoDebit
                onToggled: on => screen.model.setField("loanAutoDebit", on)
            }
            LoanResultView { objectName: "loan-estimate"; estimate: screen.model.estimate }
        }

        SelectField {
            objectName: "editor-person"
            visible: screen.model.showPersonPicker
            label: qsTr("关联亲友")
            options: screen.model.personOptions
            selection: screen.model.personSelection
            onSelectionChanged: if (selection !== screen.model.personSelection) screen.model.choosePerson(selection)
        }
        Text {
            objectName: "editor-problem"
            visible: screen.model.problem.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            text: screen.model.problem
            font: Theme.caption
            color: Theme.danger
        }
    }
    ToggleRow {
        objectName: "editor-log-expense"
        visible: screen.model.state === "form" && screen.model.showExpenseToggle
        width: parent.width
        title: qsTr("还款时同时记账")
        subtitle: qsTr("默认关闭，避免预算重复计算")
        isOn: screen.fields.logExpense
        onToggled: on => screen.model.setField("logExpense", on)
    }
}
