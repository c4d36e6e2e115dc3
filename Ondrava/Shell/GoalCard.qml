import QtQuick
import Ondrava.Kit

// A goal of the goals screen, the list's own delegate: its title with the progress at the
// line's end, the thin bar, and the next step where there is one, on glass; with `tappable` a
// button that shrinks to 0.97 while pressed. It draws what a kit Block of radius 22 around
// these lines draws, of fewer items: a page makes its cards at once.
MouseArea {
    id: root

    required property real goalId
    required property string title
    required property string progress
    required property bool finished
    required property real fraction
    required property bool hasNext
    required property string next
    property bool tappable: false
    signal tap()

    objectName: "goal-" + goalId
    width: parent ? parent.width : implicitWidth
    implicitHeight: 32 + titleText.height + bar.height + (hasNext ? nextText.height : 0)
    hoverEnabled: tappable
    acceptedButtons: tappable ? Qt.LeftButton : Qt.NoButton
    cursorShape: tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
    activeFocusOnTab: tappable
    Accessible.role: tappable ? Accessible.Button : Accessible.Grouping
    Accessible.onPressAction: if (tappable) tap()
    Keys.onSpacePressed: if (tappable) tap()
    onClicked: tap()

    // The press spring and brightness are made at the first pointer contact: most cards are
    // never under the pointer.
    property Item feedback: null
    onContainsMouseChanged: makeFeedback()
    onPressedChanged: makeFeedback()
    function makeFeedback() {
        if (!feedback)
            feedback = Qt.createComponent("GoalCardFeedback.qml").createObject(body, { card: root })
    }

    // The glass (as Glass draws it untinted), what the card holds and the feedback scale as one.
    Rectangle {
        id: body
        width: root.width
        height: root.height
        radius: 22
        color: Theme.glassFill
        border.width: 1
        border.color: Theme.glassRim
        scale: root.feedback ? root.feedback.pressScale : 1
        Rectangle {
            // the glass's shadow, under it
            z: -1
            y: 1
            width: body.width
            height: body.height
            radius: 22
            color: Theme.glassShadow
        }
        // The spaces between the lines are the texts' own padding.
        Text {
            id: titleText
            x: 16
            y: 16
            width: body.width - 32
            rightPadding: progressText.width + 8
            bottomPadding: 10
            elide: Text.ElideRight
            text: root.title
            font: Theme.bodyMedium
            color: Theme.ink
            Text {
                id: progressText
                x: parent.width - width
                text: root.progress
                font: Theme.caption
                color: root.finished ? Theme.accent : Theme.inkSecondary
            }
        }
        ThinProgress {
            id: bar
            x: 16
            y: titleText.y + titleText.height
            width: body.width - 32
            fraction: root.fraction
        }
        Text {
            id: nextText
            x: 16
            y: bar.y + bar.height
            width: body.width - 32
            visible: root.hasNext
            topPadding: 8
            elide: Text.ElideRight
            text: qsTr("下一步：") + root.next
            font: Theme.caption
            color: Theme.inkSecondary
        }
    }
}
