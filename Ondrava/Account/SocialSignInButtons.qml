import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Account

// "或", then Apple and Google sign-in through the system browser; each button shows only
// while its identifier is set.
Column {
    id: root

    property CloudAccount account
    signal signedIn(bool created)

    spacing: 10
    width: parent ? parent.width : implicitWidth
    visible: social.appleAvailable || social.googleAvailable

    SocialSignIn {
        id: social
        account: root.account
        onSignedIn: created => root.signedIn(created)
    }

    Row {
        width: root.width
        spacing: 10
        topPadding: 6
        bottomPadding: 6
        Rectangle {
            width: (root.width - or.width - 20) / 2
            height: 1
            color: Theme.inkTertiary
            opacity: 0.4
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: or
            text: qsTr("或")
            font: Theme.caption
            color: Theme.inkTertiary
        }
        Rectangle {
            width: (root.width - or.width - 20) / 2
            height: 1
            color: Theme.inkTertiary
            opacity: 0.4
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    component ProviderButton: Rectangle {
        id: button
        property string label
        property color ink
        signal clicked()
        width: root.width
        height: 50
        radius: height / 2
        opacity: enabled ? 1 : 0.45
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: if (enabled) button.clicked()
        Text {
            anchors.centerIn: parent
            text: button.label
            font.pixelSize: 19
            font.weight: Font.Medium
            color: button.ink
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: button.clicked()
        }
    }

    ProviderButton {
        objectName: "account-apple"
        visible: social.appleAvailable
        enabled: !social.busy
        label: qsTr("通过 Apple 继续")
        color: Theme.dark ? "white" : "black"
        ink: Theme.dark ? "black" : "white"
        onClicked: social.signInWithApple()
    }
    ProviderButton {
        objectName: "account-google"
        visible: social.googleAvailable
        enabled: !social.busy
        label: qsTr("通过 Google 继续")
        color: "white"
        ink: "black"
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.2)
        onClicked: social.signInWithGoogle()
    }
    BusyIndicator {
        visible: social.busy
        running: visible
        anchors.horizontalCenter: parent.horizontalCenter
    }
    // The browser cannot tell when its page was closed: the sign-in is given up here.
    PillButton {
        objectName: "account-social-cancel"
        visible: social.busy
        anchors.horizontalCenter: parent.horizontalCenter
        primary: false
        text: qsTr("取消")
        onClicked: social.cancel()
    }
    Text {
        visible: social.error !== ""
        width: root.width
        wrapMode: Text.Wrap
        text: social.error
        font: Theme.caption
        color: Theme.danger
    }
}
