import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens

// One relative or friend, or a new one: profile, birthday, documents, gift ideas and "本人".
DetailScreen {
    id: screen

    required property PersonScreenModel model
    // The family's menu for this person, where the application gives one.
    property Component familyMenu: null

    title: model.title
    actions: familyMenu
    scrollId: "person-form"
    bottomBar: Component {
        Item {
            implicitHeight: saveButton.implicitHeight + 24
            Row {
                x: 20
                y: 12
                width: parent.width - 40
                spacing: 10
                PillButton {
                    id: saveButton
                    objectName: "person-save"
                    width: parent.width - (giftButton.visible ? giftButton.width + 10 : 0)
                    text: qsTr("保存")
                    enabled: screen.model.canSave
                    onClicked: screen.model.saveTapped()
                }
                PillButton {
                    id: giftButton
                    objectName: "person-gift"
                    visible: !screen.model.isNew
                    text: qsTr("想想礼物")
                    primary: false
                    onClicked: screen.model.giftIdeas()
                }
            }
        }
    }
    // Each record the page is handed is read when it comes, also when the route moves on to another.
    onModelChanged: model.load()
    Component.onCompleted: model.load()

    Column {
        width: parent.width
        spacing: 0

        IconHeader {
            objectName: "person-header"
            x: 20
            width: parent.width - 40
            spec: screen.model.ownRecord ? IconSystem.spec("person.crop.circle.fill", "green")
                                         : IconSystem.forPerson(screen.model.relation, screen.model.gender, false)
            title: screen.model.headerTitle
            subtitle: screen.model.headerSubtitle
        }
        Item { width: 1; height: screen.model.isNew ? 4 : 18 }
        Text {
            objectName: "family-new-hint"
            visible: screen.model.familyHint !== ""
            x: 20
            width: parent.width - 40
            topPadding: 4
            wrapMode: Text.Wrap
            text: screen.model.familyHint
            font: Theme.caption
            color: Theme.inkSecondary
        }
        DocCardsRow {
            objectName: "person-docs"
            visible: !screen.model.isNew
            width: parent.width
            title: qsTr("证件")
            cards: screen.model.docCards
            onOpenDocument: id => screen.model.openDocument(id)
            onAddDocument: screen.model.addDocument()
        }
        Column {
            x: 20
            width: parent.width - 40
            topPadding: 2
            spacing: 16

            FormGroupTitle { text: qsTr("基本信息") }
            Field {
                label: qsTr("昵称")
                placeholder: qsTr("平时怎么叫 TA，如：小满、妈妈")
                text: screen.model.name
                onTextChanged: screen.model.name = text
            }
            Field {
                label: qsTr("真实姓名（可不填）")
                placeholder: qsTr("填写后用于证件、表单速填")
                text: screen.model.realName
                onTextChanged: screen.model.realName = text
            }
            RelationChoice { model: screen.model }
            FormChoice {
                label: qsTr("性别")
                values: ["男", "女"]
                value: screen.model.gender
                onValueChanged: screen.model.gender = value
            }
            BirthdayEditor {
                model: screen.model.birthday
                lunarHint: qsTr("按农历过生日的长辈可以打开")
            }
            Field {
                label: qsTr("电话")
                placeholder: qsTr("用于帮你拟短信、拨号")
                keyboard: "phonePad"
                text: screen.model.phone
                onTextChanged: screen.model.phone = text
            }
            Field {
                label: qsTr("常住城市")
                text: screen.model.city
                onTextChanged: screen.model.city = text
            }
            Field {
                label: qsTr("住址")
                placeholder: qsTr("寄礼物、填表时用")
                text: screen.model.address
                onTextChanged: screen.model.address = text
            }
            Field {
                label: qsTr("职业")
                text: screen.model.occupation
                onTextChanged: screen.model.occupation = text
            }
            FormGroupTitle { text: qsTr("健康") }
            Field {
                label: qsTr("身高")
                placeholder: "cm"
                keyboard: "decimalPad"
                text: screen.model.height
                onTextChanged: screen.model.height = text
            }
            FormChoice {
                label: qsTr("血型")
                values: ["A", "B", "AB", "O"]
                value: screen.model.bloodType
                onValueChanged: screen.model.bloodType = value
            }
            Field {
                label: qsTr("过敏")
                placeholder: qsTr("青霉素、花生…")
                text: screen.model.allergies
                onTextChanged: screen.model.allergies = text
            }
            Field {
                label: qsTr("长期用药")
                placeholder: qsTr("药名与剂量")
                text: screen.model.medications
                onTextChanged: screen.model.medications = text
            }
            Field {
                label: qsTr("慢性病/既往史")
                text: screen.model.conditions
                onTextChanged: screen.model.conditions = text
            }
            Field {
                label: qsTr("视力/眼镜度数")
                placeholder: qsTr("如 左 -3.5 右 -3.0")
                text: screen.model.eyesight
                onTextChanged: screen.model.eyesight = text
            }
            FormGroupTitle { text: qsTr("其他") }
            Field {
                label: qsTr("备注")
                placeholder: qsTr("喜欢的东西、送过的礼物…")
                multiline: true
                text: screen.model.note
                onTextChanged: screen.model.note = text
            }
        }
        Text {
            objectName: "claimed-self"
            visible: !screen.model.isNew && screen.model.claimant !== ""
            x: 20
            width: parent.width - 40
            topPadding: 16
            bottomPadding: 16
            wrapMode: Text.Wrap
            text: qsTr("这是%1本人的档案，只有他自己能移回或删除。").arg(screen.model.claimant)
            font: Theme.caption
            color: Theme.inkSecondary
        }
        Text {
            objectName: "person-delete"
            visible: screen.model.showDelete
            x: 20
            topPadding: 16
            bottomPadding: 16
            text: qsTr("删除")
            font: Theme.caption
            color: Theme.danger
            TapHandler { onTapped: deleteSheet.isPresented = true }
        }
    }

    ConfirmDeleteSheet {
        id: deleteSheet
        objectName: "person-delete-sheet"
        title: screen.model.deleteTitle
        onConfirmed: {
            isPresented = false
            screen.model.remove()
        }
        onDismissRequested: isPresented = false
    }

    ClosableSheet {
        objectName: "person-bind-sheet"
        isPresented: screen.model.confirmSelf
        sheetWidth: 440
        onDismissRequested: screen.model.confirmSelf = false
        content: isPresented ? bindBody : null
        Component {
            id: bindBody
            SheetBody {
                title: screen.model.bindTitle
                detents: ["medium"]
                Text {
                    width: parent ? parent.width : 0
                    wrapMode: Text.Wrap
                    text: screen.model.bindExplanation
                    font: Theme.body
                    color: Theme.inkSecondary
                }
                Repeater {
                    model: screen.model.oldDevices
                    Text {
                        required property string modelData
                        text: modelData
                        width: parent ? parent.width : 0
                        wrapMode: Text.Wrap
                        font: Theme.caption
                        color: Theme.warning
                    }
                }
                PillButton {
                    objectName: "self-bind-confirm"
                    full: true
                    text: qsTr("设为本人")
                    enabled: screen.model.oldDevices.length === 0
                    onClicked: screen.model.confirmBind()
                }
                PillButton {
                    objectName: "self-bind-cancel"
                    full: true
                    primary: false
                    text: qsTr("取消")
                    onClicked: screen.model.confirmSelf = false
                }
            }
        }
    }
}
