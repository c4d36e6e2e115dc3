import QtQuick
import QtQuick.Layouts
import Ondrava.Kit

// The header row of the desk tools: symbol, title, the tool's own controls and, in a floating
// panel, a close button.
Item {
    id: root

    property string icon
    property string title
    // Set by a view that runs in a floating panel.
    property bool closable: false
    // Controls at the right end.
    default property alias trailing: trailingRow.data

    // What the trailing controls may take while the whole title shows.
    readonly property real trailingRoom: row.width - 20 - row.spacing - titleWidth.advanceWidth - row.spacing
                                         - (closable ? 28 + row.spacing : 0)

    signal closeRequested()

    implicitWidth: row.implicitWidth + 36
    implicitHeight: row.implicitHeight + 24

    TextMetrics {
        id: titleWidth
        font: titleText.font
        text: root.title
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        anchors.topMargin: 14
        anchors.bottomMargin: 10
        spacing: 10

        SymbolImage {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            symbol: root.icon
            color: Theme.accent
        }
        Text {
            id: titleText
            objectName: "tool-title"
            text: root.title
            font: Qt.font({ pixelSize: 17, weight: Font.Medium })
            color: Theme.ink
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Row {
            id: trailingRow
            spacing: 8
        }
        HoverIconButton {
            objectName: "tool-close"
            visible: root.closable
            systemName: "xmark"
            help: qsTr("关闭（Esc）")
            size: 28
            weight: Font.DemiBold
            onClicked: root.closeRequested()
        }
    }
}
