import QtQuick
import Ondrava.Kit

// Three pulsing dots and a caption that counts the seconds after the first five.
Row {
    id: root
    property var label: null
    property double since: Date.now()
    property int seconds: 0

    objectName: "chat-thinking"
    spacing: 5
    topPadding: 8
    bottomPadding: 8
    Accessible.ignored: !visible
    Accessible.name: caption.text

    onLabelChanged: { since = Date.now(); seconds = 0 }

    Timer {
        interval: 1000
        repeat: true
        running: root.visible
        onTriggered: root.seconds = Math.floor((Date.now() - root.since) / 1000)
    }

    Repeater {
        model: 3
        Rectangle {
            required property int index
            anchors.verticalCenter: parent.verticalCenter
            width: 6; height: 6; radius: 3
            color: Theme.inkSecondary
            opacity: 0.2
            SequentialAnimation on opacity {
                running: root.visible
                loops: Animation.Infinite
                PauseAnimation { duration: 150 * index }
                NumberAnimation { from: 0.2; to: 1.0; duration: 600; easing.type: Easing.InOutQuad }
                NumberAnimation { from: 1.0; to: 0.2; duration: 600; easing.type: Easing.InOutQuad }
            }
        }
    }

    Text {
        id: caption
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 6
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        font: Theme.caption
        color: Theme.inkFaint
        readonly property string base: root.label ? root.label : qsTr("正在思考")
        text: root.seconds < 5 ? base : qsTr("%1 · %2 秒").arg(base).arg(root.seconds)
    }
}
