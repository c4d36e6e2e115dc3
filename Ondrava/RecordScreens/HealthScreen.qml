import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.RecordScreens

// Health measurements: BMI and weight, the profile's health lines, one section per kind.
DetailScreen {
    id: screen

    required property HealthScreenModel model

    title: qsTr("健康")
    scrollId: "health-list"
    actions: Component {
        IconButton {
            objectName: "health-add"
            icon: "plus"
            label: qsTr("记录")
            tint: Theme.ink
            size: 19
            onClicked: screen.model.adding = true
        }
    }
    Component.onCompleted: model.appear()
    // The sections below the window come as it scrolls towards them.
    ShowMoreNearEnd { flick: screen.detailScrollProxy; model: screen.model; end: sections }

    Column {
        width: parent.width
        spacing: 12

        Block {
            x: 20
            width: parent.width - 40
            Row {
                width: parent.width
                spacing: 10
                Metric {
                    objectName: "health-bmi"
                    width: (parent.width - 10) / 2
                    value: screen.model.bmiValue
                    label: screen.model.bmiLabel
                }
                Metric {
                    objectName: "health-weight"
                    width: (parent.width - 10) / 2
                    value: screen.model.weightValue
                    label: qsTr("体重 kg")
                }
            }
            Column {
                spacing: 2
                Repeater {
                    model: screen.model.profileLines
                    delegate: Text {
                        required property string modelData
                        text: modelData
                        font: Theme.caption
                        color: Theme.inkSecondary
                    }
                }
            }
            Text {
                objectName: "health-edit-profile"
                visible: screen.model.canOpenProfile
                text: qsTr("编辑个人档案")
                font: Theme.caption
                color: Theme.accent
                TapHandler { onTapped: screen.model.openProfile() }
            }
        }
        Row {
            x: 20
            spacing: 10
            PillButton {
                objectName: "health-record"
                text: qsTr("记录指标")
                onClicked: screen.model.adding = true
            }
            PillButton {
                objectName: "health-review"
                text: qsTr("健康咨询")
                primary: false
                onClicked: screen.model.askForReview()
            }
        }
        EmptyState {
            width: parent.width
            visible: screen.model.empty
            text: qsTr("记录体重、血压、心率等，我会帮你看趋势。")
        }
        Column {
            id: sections
            width: parent.width
            spacing: 12
            Repeater {
                model: screen.model.sectionModel
                delegate: Column {
                    id: kindSection
                    required property var row
                    width: parent ? parent.width : 0
                    spacing: 8
                    SectionTitle { width: parent.width; text: kindSection.row.label }
                    Block {
                        objectName: "health-section-" + kindSection.row.key
                        x: 20
                        width: parent.width - 40
                        Item {
                            width: parent.width
                            height: latest.implicitHeight
                            Row {
                                spacing: 4
                                Text {
                                    id: latest
                                    text: kindSection.row.value
                                    font: Theme.display
                                    color: Theme.ink
                                }
                                Text {
                                    anchors.baseline: latest.baseline
                                    text: kindSection.row.unit
                                    font: Theme.caption
                                    color: Theme.inkSecondary
                                }
                            }
                            Text {
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                bottomPadding: 6
                                text: kindSection.row.day
                                font: Theme.caption
                                color: Theme.inkTertiary
                            }
                        }
                        LineChart {
                            visible: kindSection.row.chart.length > 0
                            values: kindSection.row.chart
                        }
                        Repeater {
                            model: kindSection.row.rows
                            delegate: Item {
                                id: healthRow
                                required property var modelData
                                objectName: "health-row-" + modelData.id
                                width: parent ? parent.width : 0
                                height: rowText.implicitHeight + 12
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: healthRow.modelData.day
                                    font: Theme.caption
                                    color: Theme.inkSecondary
                                }
                                Text {
                                    id: rowText
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: healthRow.modelData.text
                                    font: Theme.caption
                                    color: Theme.inkSecondary
                                }
                                TapHandler {
                                    acceptedButtons: Qt.RightButton
                                    onTapped: {
                                        rowMenu.recordId = healthRow.modelData.id
                                        rowMenu.popup()
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
        Text {
            x: 20
            width: parent.width - 40
            topPadding: 24
            wrapMode: Text.Wrap
            text: qsTr("以上信息仅用于个人记录与参考，不能替代医生诊断。")
            font: Theme.caption
            color: Theme.inkTertiary
        }
    }

    // One menu for every row: the row it was opened on says which record it deletes.
    Menu {
        id: rowMenu
        property double recordId: 0
        MenuItem {
            objectName: "health-row-delete"
            text: qsTr("删除")
            onTriggered: screen.model.remove(rowMenu.recordId)
        }
    }

    ClosableSheet {
        objectName: "health-sheet"
        isPresented: screen.model.adding
        sheetWidth: 480
        onDismissRequested: screen.model.adding = false
        content: screen.model.adding ? addSheet : null
        Component {
            id: addSheet
            SheetBody {
                title: qsTr("记录指标")
                // Wrapping, so that every kind is in sight in the sheet's width.
                OptionChips {
                    objectName: "health-kinds"
                    width: parent.width
                    label: qsTr("指标")
                    options: screen.model.kinds
                    selection: screen.model.kind
                    onSelectionChanged: screen.model.kind = selection
                }
                Row {
                    width: parent.width
                    spacing: 10
                    Field {
                        objectName: "health-v1"
                        width: screen.model.kind === "blood_pressure" ? (parent.width - 10) / 2 : parent.width
                        label: screen.model.kind === "blood_pressure" ? qsTr("收缩压") : screen.model.valueLabel
                        keyboard: "decimalPad"
                        text: screen.model.v1
                        onTextChanged: screen.model.v1 = text
                    }
                    Field {
                        objectName: "health-v2"
                        visible: screen.model.kind === "blood_pressure"
                        width: (parent.width - 10) / 2
                        label: qsTr("舒张压")
                        keyboard: "decimalPad"
                        text: screen.model.v2
                        onTextChanged: screen.model.v2 = text
                    }
                }
                Field {
                    objectName: "health-note"
                    placeholder: qsTr("备注（可选）")
                    text: screen.model.note
                    onTextChanged: screen.model.note = text
                }
                PillButton {
                    objectName: "health-save"
                    text: qsTr("保存")
                    enabled: screen.model.canSave
                    onClicked: screen.model.save()
                }
            }
        }
    }
}
