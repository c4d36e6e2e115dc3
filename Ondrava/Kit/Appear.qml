import QtQuick
import Ondrava.Kit

// Lets the items of a list fade and rise into place one after another, once per item.
Item {
    id: root

    property int index: 0
    property bool shown: false
    default property alias content: body.data
    readonly property int delay: Math.min(Math.max(index, 0), 8) * 45
    // Held at its start while the window's first content is drawn; the delays count from then.
    readonly property bool moved: shown && !EntranceMotion.held

    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height

    // Hidden while entrances are held, until they are to be drawn faintly.
    Item {
        width: root.width
        height: root.height
        opacity: EntranceMotion.held && !EntranceMotion.faint ? 0 : 1

        Item {
            id: body
            width: root.width
            height: root.height
            // Waiting, it is drawn at a trace of opacity no pixel shows (under half a step of 255)
            // rather than not at all: the frame it first shows in compiles what its fade draws
            // with, where at 0 the fade's first frames did, each waited for by the fade's next.
            opacity: root.moved ? 1 : 0.0015
            y: root.moved || Theme.reduceMotion ? 0 : 12
            // The curve of a spring of a 0.55 s response, nearly critically damped, over the time it
            // moves visibly: it ends there, where a spring animation went on drawing a frame every
            // 16 ms for as long again while its last hundredths of a pixel settled.
            Behavior on opacity { NumberAnimation { duration: 450; easing.type: Easing.OutCubic } }
            Behavior on y { NumberAnimation { duration: 450; easing.type: Easing.OutCubic } }
        }
    }

    Timer {
        interval: root.delay
        running: !root.shown && !EntranceMotion.held
        onTriggered: root.shown = true
    }
}
