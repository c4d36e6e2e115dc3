import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens

// One document: owner, type, number, dates, note and photos, behind the vault gate.
VaultGate {
    id: root

    required property DocumentScreenModel model
    property real trailingInset: 0

    gate: model.gate
    onDismiss: root.model.dismiss()
    // Each record the page is handed is read when it comes, also when the route moves on to another.
    onModelChanged: model.load()
    Component.onCompleted: model.load()

    DetailScreen {
        id: screen
        anchors.fill: parent
        trailingInset: root.trailingInset
        title: root.model.title
        onDismiss: root.dismiss()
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
                        objectName: "doc-save"
                        width: parent.width - (renewButton.visible ? renewButton.width + 10 : 0)
                        text: qsTr("保存")
                        onClicked: root.model.save()
                    }
                    PillButton {
                        id: renewButton
                        objectName: "doc-renew"
                        visible: root.model.showRenewal
                        text: qsTr("问问怎么续办")
                        primary: false
                        onClicked: root.model.askRenewal()
                    }
                }
            }
        }

        Row {
            x: 20
            width: parent.width - 40
            topPadding: 4
            spacing: 24

            PhotoStrip {
                objectName: "doc-photos"
                width: 260
                column: true
                photos: root.model.photos
                type: root.model.type
                scanning: root.model.scanning
                hint: root.model.photoHint
                onAdd: root.model.pick = true
                onOpenPhoto: index => root.model.viewing = index
                onMove: (from, to) => root.model.movePhoto(from, to)
                onDeletePhoto: index => root.model.deletePhoto(index)
                onDropFiles: urls => root.model.addDroppedFiles(urls)
            }
            Column {
                width: parent.width - 260 - 24
                spacing: 16

                IconHeader {
                    objectName: "doc-header"
                    width: parent.width
                    spec: IconSystem.forDocType(root.model.type)
                    title: root.model.headerTitle
                    subtitle: root.model.headerSubtitle
                }
                Rectangle {
                    objectName: "doc-recognizing"
                    visible: root.model.banner === "scanning"
                    width: parent.width
                    height: scanningText.implicitHeight + 16
                    radius: 14
                    color: Qt.rgba(Theme.accentSoft.r, Theme.accentSoft.g, Theme.accentSoft.b, 0.6)
                    Text { id: scanningText; x: 12; y: 8; text: qsTr("正在识别…"); font: Theme.caption; color: Theme.ink }
                }
                Rectangle {
                    visible: root.model.banner === "consent"
                    width: parent.width
                    height: consentRow.implicitHeight + 16
                    radius: 14
                    color: Theme.fill
                    Row {
                        id: consentRow
                        x: 12; y: 8
                        spacing: 10
                        Text { text: qsTr("照片将发送给模型识别"); font: Theme.caption; color: Theme.inkSecondary }
                        Text {
                            objectName: "doc-scan-consent"
                            text: qsTr("同意并识别")
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Theme.accent
                            TapHandler { onTapped: root.model.acceptConsent() }
                        }
                    }
                }
                Rectangle {
                    objectName: "doc-recognize-failed"
                    visible: root.model.banner === "failed"
                    width: parent.width
                    height: failedText.implicitHeight + 16
                    radius: 14
                    color: Theme.fill
                    Text { id: failedText; x: 12; y: 8; text: qsTr("无法自动识别，请手动填写"); font: Theme.caption; color: Theme.inkSecondary }
                }
                OptionChips {
                    objectName: "doc-owner"
                    visible: root.model.showOwnerChips
                    width: parent.width
                    label: qsTr("归属")
                    options: root.model.ownerOptions
                    selection: root.model.owner
                    icon: function(value) {
                        const options = root.model.ownerOptions
                        for (let i = 0; i < options.length; ++i) {
                            if (options[i].value !== value)
                                continue
                            if (options[i].symbol)
                                return IconSystem.spec(options[i].symbol, "green")
                            return IconSystem.forPerson(options[i].relation, options[i].gender, false)
                        }
                        return null
                    }
                    onSelectionChanged: root.model.owner = selection
                }
                OptionChips {
                    objectName: "doc-type"
                    width: parent.width
                    label: qsTr("证件类型")
                    options: root.model.typeOptions
                    selection: root.model.type
                    icon: function(value) { return IconSystem.forDocType(value) }
                    onSelectionChanged: root.model.type = selection
                }
                Field {
                    visible: root.model.showName
                    label: qsTr("证件名称")
                    placeholder: qsTr("如：居住证、学生证、会员卡")
                    text: root.model.name
                    onTextChanged: root.model.name = text
                }
                Field {
                    visible: root.model.showNumber && !root.model.numberConcealed
                    label: qsTr("号码")
                    text: root.model.number
                    onTextChanged: root.model.number = text
                }
                Column {
                    objectName: "doc-number-concealed"
                    visible: root.model.showNumber && root.model.numberConcealed
                    width: parent.width
                    spacing: 6
                    Text { text: qsTr("号码"); font: Theme.caption; color: Theme.inkSecondary }
                    Row {
                        width: parent.width
                        spacing: 10
                        Text {
                            objectName: "doc-number-masked"
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.model.concealedNumber
                            font: Theme.body
                            color: Theme.ink
                        }
                        Chip {
                            objectName: "doc-number-reveal"
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("验证查看号码")
                            selected: true
                            onClicked: root.model.revealNumber()
                        }
                    }
                    Text {
                        visible: root.model.revealProblem !== ""
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: root.model.revealProblem
                        font: Theme.caption
                        color: Theme.inkSecondary
                    }
                }
                Field {
                    label: qsTr("持有人")
                    placeholder: root.model.holderPlaceholder
                    text: root.model.holder
                    onTextChanged: root.model.holder = text
                }
                DateField {
                    objectName: "doc-issued"
                    label: qsTr("签发日期")
                    placeholder: qsTr("选择日期")
                    clearable: true
                    value: root.model.issued === undefined ? null : root.model.issued
                    onValueChanged: root.model.issued = value
                }
                DateField {
                    objectName: "doc-expiry"
                    visible: root.model.showExpiry
                    label: qsTr("到期日期")
                    placeholder: qsTr("长期有效可不填")
                    clearable: true
                    value: root.model.expiry === undefined ? null : root.model.expiry
                    onValueChanged: root.model.expiry = value
                }
                Text {
                    objectName: "doc-countdown"
                    visible: root.model.showExpiry && root.model.countdown !== ""
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.model.countdown
                    font: Theme.caption
                    color: root.model.countdownLevel === "danger" ? Theme.danger
                         : root.model.countdownLevel === "warning" ? Theme.warning : Theme.inkSecondary
                }
                Field {
                    label: qsTr("备注")
                    placeholder: qsTr("签发机关、准驾车型、保单号…")
                    multiline: true
                    text: root.model.note
                    onTextChanged: root.model.note = text
                }
                Text {
                    objectName: "doc-delete"
                    visible: !root.model.isNew
                    topPadding: 8
                    bottomPadding: 8
                    text: qsTr("删除这份档案")
                    font: Theme.caption
                    color: Theme.danger
                    TapHandler { onTapped: deleteSheet.isPresented = true }
                }
            }
        }
    }

    ImageSourceModifier {
        isPresented: root.model.pick
        limit: 1
        onDismissRequested: root.model.pick = false
        onPicked: names => root.model.addPhoto(names.length > 0 ? names[0] : "")
    }

    ClosableSheet {
        objectName: "doc-pager-sheet"
        isPresented: root.model.viewing >= 0
        onDismissRequested: root.model.viewing = -1
        content: isPresented ? pagerBody : null
        Component {
            id: pagerBody
            PhotoPager {
                objectName: "doc-pager"
                width: 560
                height: 480
                names: root.model.photos
                title: root.model.title
                savable: false
                startIndex: root.model.viewing
                onDismiss: root.model.viewing = -1
            }
        }
    }

    ConfirmDeleteSheet {
        id: deleteSheet
        objectName: "doc-delete-sheet"
        title: qsTr("删除这份档案？相关的到期提醒也会一并取消。")
        onConfirmed: {
            isPresented = false
            root.model.remove()
        }
        onDismissRequested: isPresented = false
    }
}
