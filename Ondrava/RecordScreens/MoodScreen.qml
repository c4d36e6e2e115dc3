import QtQuick
import Ondrava.Kit
import Ondrava.RecordScreens

// Today's mood, the trend and the diary.
DetailScreen {
    id: screen

    required property MoodScreenModel model

    title: qsTr("心情")
    scrollId: "mood-list"
    Component.onCompleted: model.appear()
    // The diary grows as the view nears its end.
    ShowMoreNearEnd { flick: screen.detailScrollProxy; model: screen.model }
    // Only the rows near the view are drawn.
    RowsInView { flick: screen.detailScrollProxy; repeater: rows }

    Column {
        width: parent.width
        spacing: 12

        Block {
            x: 20
            width: parent.width - 40
            Text {
                text: qsTr("今天感觉怎么样？")
                font: Theme.headline
                color: Theme.ink
            }
            Item { width: 1; height: 2 }
            Row {
                id: circles
                width: parent.width
                spacing: Math.max(0, (width - 5 * 46) / 4)
                Repeater {
                    model: 5
                    delegate: OutlineCircle {
                        required property int index
                        objectName: "mood-score-" + (index + 1)
                        label: String(index + 1)
                        selected: screen.model.score === index + 1
                        onClicked: screen.model.score = index + 1
                    }
                }
            }
            Text {
                objectName: "mood-caption"
                text: screen.model.scoreCaption
                font: Theme.caption
                color: Theme.inkSecondary
            }
            Field {
                id: noteField
                objectName: "mood-note"
                placeholder: qsTr("发生了什么？写一句就好")
                multiline: true
                text: screen.model.note
                onTextChanged: screen.model.note = text
                // Typing replaces the binding above; a saved note cleared by the model is
                // cleared here too.
                Connections {
                    target: screen.model
                    function onFormChanged() {
                        if (noteField.text !== screen.model.note)
                            noteField.text = screen.model.note
                    }
                }
            }
            Row {
                spacing: 10
                PillButton {
                    objectName: "mood-save"
                    text: qsTr("记下")
                    enabled: screen.model.score > 0
                    onClicked: screen.model.save()
                }
                PillButton {
                    objectName: "mood-talk"
                    text: qsTr("和岚朵聊聊")
                    primary: false
                    onClicked: screen.model.talk()
                }
            }
        }

        SectionTitle { width: parent.width; text: qsTr("趋势") }
        Block {
            x: 20
            width: parent.width - 40
            Segmented {
                objectName: "mood-range"
                options: [{ value: 7, label: qsTr("7 天") }, { value: 14, label: qsTr("14 天") },
                          { value: 30, label: qsTr("30 天") }]
                selected: screen.model.range
                onSelect: value => screen.model.range = value
            }
            LineChart {
                objectName: "mood-chart"
                values: screen.model.series
                min: 1
                max: 5
            }
            Text {
                objectName: "mood-summary"
                text: screen.model.summary
                font: Theme.caption
                color: Theme.inkSecondary
            }
        }
        PillButton {
            x: 20
            objectName: "mood-reading"
            text: qsTr("帮我看看最近的情绪")
            primary: false
            onClicked: screen.model.askForReading()
        }

        SectionTitle { width: parent.width; text: qsTr("日记") }
        EmptyState {
            width: parent.width
            visible: screen.model.diaryModel.count === 0
            text: qsTr("每天记一下，我会慢慢看出你的情绪规律。")
        }
        Column {
            width: parent.width
            Repeater {
                id: rows
                model: screen.model.diaryModel
                delegate: LazyRow {
                    id: moodRow
                    required property var row
                    // Only the first few are on screen at first: the diary starts below the check-in and the trend.
                    eager: moodRow.index < 4
                    content: Component {
                        Column {
                            width: moodRow.width
                            Hairline { visible: moodRow.index > 0; width: parent.width; inset: 20 }
                            ListRow {
                                objectName: "mood-row-" + moodRow.row.id
                                width: parent.width
                                title: moodRow.row.title
                                subtitle: moodRow.row.subtitle
                                trailing: moodRow.row.trailing
                                tappable: true
                                onTap: screen.model.select(moodRow.row.id)
                            }
                        }
                    }
                }
            }
        }
    }

    ConfirmDeleteSheet {
        objectName: "mood-delete-sheet"
        isPresented: screen.model.confirming
        title: screen.model.selectedTitle
        onConfirmed: screen.model.deleteSelected()
        onDismissRequested: screen.model.cancelDelete()
    }
}
