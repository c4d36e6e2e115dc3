import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.RecordScreens

// A solar or lunar birthday with or without its year, over a model holding the draft
// (lunar, birthDate, knowYear, lunarMonth, lunarDay, lunarYear, yearOnly, showLunarSwitch).
Column {
    id: root

    required property BirthdayDraftModel model
    property string lunarHint

    spacing: 16
    width: parent ? parent.width : implicitWidth

    LunarDateField {
        objectName: "birthday-lunar"
        visible: root.model.lunar
        label: qsTr("生日（农历）")
        month: root.model.lunarMonth === undefined ? null : root.model.lunarMonth
        day: root.model.lunarDay === undefined ? null : root.model.lunarDay
        year: root.model.lunarBirthYear === undefined ? null : root.model.lunarBirthYear
        onMonthChanged: if (month !== root.model.lunarMonth) root.model.lunarMonth = month
        onDayChanged: if (day !== root.model.lunarDay) root.model.lunarDay = day
    }
    Field {
        objectName: "birthday-lunar-year"
        visible: root.model.lunar
        label: qsTr("出生年份（农历年，可不填）")
        placeholder: qsTr("如 1966，用于显示年龄")
        keyboard: "numberPad"
        text: root.model.lunarYear
        onTextChanged: root.model.lunarYear = text
    }
    DateField {
        objectName: "birthday-date"
        visible: !root.model.lunar
        label: qsTr("生日")
        placeholder: qsTr("选择日期")
        clearable: true
        value: root.model.birthDate === undefined ? null : root.model.birthDate
        onValueChanged: root.model.birthDate = value
    }
    Text {
        objectName: "birthday-year-only"
        visible: !root.model.lunar && !root.model.birthDate && root.model.yearOnly !== undefined && root.model.yearOnly !== null
        width: root.width
        wrapMode: Text.Wrap
        text: qsTr("已记录出生年份 %1，选好生日后会一并更新并按时提醒").arg(root.model.yearOnly)
        font: Theme.caption
        color: Theme.inkSecondary
    }
    ToggleRow {
        objectName: "birthday-know-year"
        visible: !root.model.lunar && !!root.model.birthDate
        width: root.width
        title: qsTr("记录出生年份（用于提醒时显示年龄）")
        isOn: root.model.knowYear
        onToggled: on => root.model.knowYear = on
    }
    ToggleRow {
        objectName: "lunar-toggle"
        visible: root.model.showLunarSwitch
        width: root.width
        title: qsTr("农历生日")
        subtitle: root.model.lunar ? qsTr("每年按农历这一天提醒") : root.lunarHint
        isOn: root.model.lunar
        onToggled: on => root.model.lunar = on
    }
}
