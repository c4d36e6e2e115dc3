import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Account

// Signing in with an address: registration, a password or a code, then Apple and Google.
Column {
    id: root

    property CloudAccount account
    property bool showIntro: true
    signal signedIn(string mode)

    spacing: 14
    width: parent ? parent.width : implicitWidth

    SignInFlow {
        id: flow
        account: root.account
        onSignedIn: mode => root.signedIn(mode)
    }

    component LinkButton: Text {
        id: link
        signal clicked()
        font: Theme.body
        color: Theme.accent
        topPadding: 6
        bottomPadding: 6
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: link.clicked()
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: link.clicked()
        }
    }

    Text {
        visible: root.showIntro
        width: root.width
        wrapMode: Text.Wrap
        text: qsTr("登录后多台设备自动同步，还能直接用岚朵云端模型。数据先在本机加密，我们读不到。")
        font: Theme.body
        color: Theme.inkSecondary
    }

    Row {
        visible: flow.step !== "email"
        width: root.width
        spacing: 8
        Text {
            objectName: "account-email-entered"
            width: root.width - change.width - 8
            text: flow.addressLabel
            font: Theme.bodyMedium
            color: Theme.ink
            elide: Text.ElideMiddle
            anchors.verticalCenter: parent.verticalCenter
        }
        LinkButton {
            id: change
            objectName: "account-change-email"
            text: qsTr("更换")
            onClicked: flow.changeEmail()
        }
    }

    Field {
        id: emailField
        objectName: "account-email"
        visible: flow.step === "email"
        width: root.width
        label: qsTr("邮箱")
        placeholder: "name@example.com"
        text: flow.email
        onTextChanged: flow.email = text
    }
    Connections {
        target: emailField.input
        ignoreUnknownSignals: true
        function onAccepted() { flow.lookUp() }
    }

    // The fields of later steps are made when their step comes: the form opens on its first
    // step in the welcome of a new user. A loader put out of use keeps the size of what it
    // held, so it is hidden too and the column closes up.
    Loader {
        active: flow.step === "password" || (flow.step === "code" && flow.purpose !== "login")
        visible: active
        width: root.width
        sourceComponent: KeyField {
            objectName: "account-password"
            label: flow.step === "password" ? qsTr("密码") : flow.purpose === "register" ? qsTr("设置密码") : qsTr("新密码")
            placeholder: flow.step === "password" ? qsTr("密码") : qsTr("至少 8 位")
            text: flow.password
            onEdited: value => flow.password = value
        }
    }

    Loader {
        active: flow.step === "code"
        visible: active
        width: root.width
        sourceComponent: codeStep
    }
    Component {
        id: codeStep
        Column {
            width: root.width
            spacing: 6

            Text {
                objectName: "account-code-sent"
                width: root.width
                wrapMode: Text.Wrap
                text: flow.codeLine
                font: Theme.caption
                color: Theme.inkSecondary
            }
            Text {
                text: qsTr("邮箱验证码")
                font: Theme.caption
                color: Theme.inkSecondary
            }
            Item {
                width: root.width
                height: Math.max(codeInput.implicitHeight, resend.implicitHeight) + 24
                Glass { anchors.fill: parent; radius: 14 }
                TextField {
                    id: codeInput
                    objectName: "account-code"
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 28 - resend.width - 10
                    padding: 0
                    background: null
                    font: Theme.body
                    color: Theme.ink
                    selectionColor: Theme.accent
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: flow.code
                    onTextEdited: {
                        flow.code = text
                        if (text !== flow.code)
                            text = flow.code
                    }
                    Accessible.name: qsTr("邮箱验证码")
                }
                Text {
                    id: resend
                    objectName: "account-send-code"
                    readonly property bool free: !flow.busy && !flow.sending && flow.secondsLeft === 0
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: flow.resendLabel
                    font: Theme.bodyMedium
                    color: free ? Theme.accent : Theme.inkTertiary
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    MouseArea {
                        anchors.fill: parent
                        enabled: resend.free
                        onClicked: flow.sendCode()
                    }
                }
            }
        }
    }

    Text {
        visible: flow.step === "code" && flow.purpose === "reset"
        width: root.width
        wrapMode: Text.Wrap
        text: qsTr("我们无法替你恢复数据。重置后会用这台设备上的数据重新开始同步，其他设备需要重新登录。只存在其他设备上的数据，要在那台设备重新登录后才会同步过来。")
        font: Theme.caption
        color: Theme.danger
    }

    Text {
        objectName: "account-error"
        visible: flow.error !== ""
        width: root.width
        wrapMode: Text.Wrap
        text: flow.error
        font: Theme.caption
        color: Theme.danger
    }

    PillButton {
        objectName: flow.step === "email" ? "account-continue" : "account-submit"
        full: true
        text: flow.step === "email" ? (flow.busy ? qsTr("请稍候…") : qsTr("继续"))
            : flow.step === "password" ? qsTr("登录")
            : flow.purpose === "register" ? qsTr("注册")
            : flow.purpose === "reset" ? qsTr("重置密码") : qsTr("登录")
        enabled: flow.step === "email" ? flow.emailLooksValid && !flow.busy : flow.canSubmit
        onClicked: flow.step === "email" ? flow.lookUp() : flow.submit()
    }

    Loader {
        active: flow.step === "password"
        visible: active
        anchors.horizontalCenter: parent.horizontalCenter
        sourceComponent: Row {
            spacing: 20
            LinkButton {
                objectName: "account-to-code"
                text: qsTr("使用验证码登录")
                onClicked: flow.toCode("login")
            }
            LinkButton {
                objectName: "account-to-reset"
                text: qsTr("忘记密码")
                onClicked: flow.toCode("reset")
            }
        }
    }

    LinkButton {
        objectName: "account-to-password"
        visible: flow.step === "code" && flow.purpose !== "register" && flow.hasPassword
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("使用密码登录")
        onClicked: flow.toPassword()
    }

    SocialSignInButtons {
        width: root.width
        account: root.account
        onSignedIn: created => root.signedIn(created ? "register" : "login")
    }
}
