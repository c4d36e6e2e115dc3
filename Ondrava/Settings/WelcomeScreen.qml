import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Shell
import Ondrava.Sync
import Ondrava.Settings

// The first launch in three steps: account, introduction, start. The sheet around it cannot be
// closed; finishing sets the onboarded flag, which closes it.
Item {
    id: screen
    objectName: "welcome-screen"

    required property WelcomeScreenModel model
    // The account screen shown in the account sheet; without it the step offers skipping only.
    property Component accountSheet: null
    // The signed-out sign-in form shown in the step; its signedIn(mode) goes to handleSignedIn.
    property Component signInForm: null
    // Whether an account service address is set; without one the step says so and goes on.
    property bool accountConfigured: true
    // The account's card of this device's link request, in each step while it waits for
    // another device or has failed; its `shows` says whether it has anything to show.
    property Component linkWaitCard: null

    implicitWidth: 520
    implicitHeight: 680

    Component.onCompleted: screen.model.prefill(false)

    // The field that takes the keyboard is scrolled into the view above the step's buttons.
    function reveal(item) {
        const top = item.mapToItem(stepColumn, 0, 0).y
        const bottom = top + item.height
        if (top < scroller.contentY)
            scroller.contentY = Math.max(0, top - 12)
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(Math.max(0, stepColumn.implicitHeight - scroller.height), bottom + 12 - scroller.height)
    }

    AmbientBackground { anchors.fill: parent }

    Column {
        anchors.fill: parent
        Flickable {
            id: scroller
            width: parent.width
            height: parent.height - steps.height - footer.height
            contentHeight: stepColumn.implicitHeight
            // Only while the step is taller than its room: a clip draws the step with pipelines
            // of its own, which the sheet's first frame would wait for.
            clip: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Column {
                id: stepColumn
                x: 20
                width: scroller.width - 40
                spacing: 18
                Item { width: 1; height: 32 - stepColumn.spacing }
                Loader {
                    width: parent.width
                    sourceComponent: screen.model.step === 1 ? accountStep
                                   : screen.model.step === 2 ? introStep : startStep
                }
                Item { width: 1; height: 24 - stepColumn.spacing }
            }
        }
        // A step's buttons stay below its content, in view however long the content is.
        Loader {
            id: footer
            x: 20
            width: parent.width - 40
            height: item ? item.implicitHeight + 8 : 0
            sourceComponent: screen.model.step === 2 ? introFooter : screen.model.step === 3 ? startFooter : null
        }
        Item {
            id: steps
            width: parent.width
            height: indicator.implicitHeight + 24
            WelcomeSteps {
                id: indicator
                anchors.centerIn: parent
                step: screen.model.step
            }
        }
    }

    Component {
        id: backButton
        Text {
            property int target: 1
            objectName: "welcome-back"
            width: parent ? parent.width : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            topPadding: 8
            bottomPadding: 8
            text: qsTr("上一步")
            font: Theme.caption
            color: Theme.inkSecondary
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: screen.model.step = target
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: screen.model.step = parent.target
            }
        }
    }

    Component {
        id: accountStep
        Column {
            spacing: 18
            // What is only shown now and then is made when shown (a zero-sized loader takes no
            // place in the column): the step is the first thing a new user sees.
            Loader {
                width: parent.width
                active: screen.model.removalNotice !== ""
                sourceComponent: SyncNoticeCard {
                    objectName: "welcome-removal-notice"
                    text: screen.model.removalNotice
                    action: qsTr("知道了")
                    onTriggered: screen.model.clearRemovalNotice()
                }
            }
            Rectangle {
                width: 52; height: 52
                radius: 12
                color: Theme.accent
                Accessible.ignored: true
                SymbolImage {
                    anchors.centerIn: parent
                    width: 28; height: 28
                    symbol: "sparkles"
                    color: Theme.onAccent
                }
            }
            Text {
                objectName: "welcome-account-intro"
                width: parent.width
                wrapMode: Text.Wrap
                text: screen.accountConfigured ? qsTr("欢迎来到岚朵，请先登录 / 注册") : qsTr("欢迎来到岚朵")
                font: Theme.title
                color: Theme.ink
            }
            Text {
                objectName: "welcome-no-account-service"
                visible: !screen.accountConfigured
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("不用注册，现在就能用：你的档案、记录和对话都只保存在这台%1上。以后想在几台设备之间同步，可以在「设置 → 账号」里开启。").arg(screen.model.deviceWord)
                font: Theme.body
                color: Theme.inkSecondary
            }
            PillButton {
                objectName: "welcome-continue"
                visible: !screen.accountConfigured && !screen.model.leaving && !screen.model.loadingProfile
                         && screen.model.signedInLine === ""
                width: parent.width
                full: true
                text: qsTr("下一步")
                onClicked: screen.model.step = 2
            }
            Loader {
                active: screen.model.leaving
                anchors.horizontalCenter: parent.horizontalCenter
                sourceComponent: BusyIndicator { running: true }
            }
            Loader {
                active: !screen.model.leaving && screen.model.loadingProfile
                anchors.horizontalCenter: parent.horizontalCenter
                sourceComponent: Row {
                    objectName: "welcome-loading-profile"
                    spacing: 10
                    BusyIndicator { running: true; width: 24; height: 24 }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("正在同步你的资料…")
                        font: Theme.body
                        color: Theme.inkSecondary
                    }
                }
            }
            Loader {
                active: !screen.model.leaving && !screen.model.loadingProfile && screen.model.signedInLine !== ""
                width: parent.width
                sourceComponent: Column {
                    spacing: 18
                    Text {
                        objectName: "welcome-account-signed-in"
                        text: screen.model.signedInLine
                        font: Theme.body
                        color: Theme.inkSecondary
                    }
                    Loader {
                        width: parent.width
                        sourceComponent: screen.linkWaitCard
                        visible: !!(item && item.shows)
                    }
                    PillButton {
                        objectName: "welcome-next"
                        width: parent.width
                        full: true
                        text: qsTr("下一步")
                        onClicked: screen.model.loadProfile()
                    }
                }
            }
            Column {
                visible: screen.accountConfigured && !screen.model.leaving && !screen.model.loadingProfile
                         && screen.model.signedInLine === ""
                width: parent.width
                spacing: 8
                Loader {
                    id: signInFormLoader
                    objectName: "welcome-sign-in-form"
                    width: parent.width
                    active: screen.signInForm !== null
                    visible: active
                    sourceComponent: screen.signInForm
                }
                Connections {
                    target: signInFormLoader.item
                    ignoreUnknownSignals: true
                    function onSignedIn(mode) { screen.model.handleSignedIn(mode) }
                }
                PillButton {
                    objectName: "welcome-sign-in"
                    visible: screen.accountSheet !== null && screen.signInForm === null
                    width: parent.width
                    full: true
                    text: qsTr("登录 / 注册")
                    onClicked: screen.model.choosing = true
                }
                Text {
                    objectName: "welcome-skip"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    topPadding: 8
                    bottomPadding: 8
                    text: qsTr("暂不登录，先体验一下")
                    font: Theme.caption
                    color: Theme.inkSecondary
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: screen.model.step = 2
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: screen.model.step = 2
                    }
                }
            }
        }
    }

    Component {
        id: introStep
        // Tighter than the other steps, so that the fields stand above the step's buttons in
        // the sheet's height instead of under them.
        Column {
            spacing: 12
            Avatar {
                name: screen.model.greetingName
                index: 0
                size: 56
            }
            Column {
                width: parent.width
                spacing: 8
                Text {
                    objectName: "welcome-hello"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: qsTr("你好，我是%1").arg(screen.model.greetingName)
                    font: Theme.largeTitle
                    color: Theme.ink
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: qsTr("记得你、懂你，替你在%1上办事的私人管家。").arg(screen.model.deviceWord)
                    font: Theme.body
                    color: Theme.inkSecondary
                }
            }
            Loader {
                width: parent.width
                sourceComponent: screen.linkWaitCard
                visible: !!(item && item.shows)
            }
            Block {
                width: parent.width
                filled: true
                Text {
                    bottomPadding: 8
                    text: qsTr("我能做的")
                    font: Theme.small
                    color: Theme.inkTertiary
                }
                Repeater {
                    model: [qsTr("证件到期、亲友生日，提前提醒并教你怎么办"), qsTr("记账、心情、健康与饮食，帮你分析"),
                            qsTr("设闹钟、写日程、拟短信，确认后替你完成"),
                            qsTr("越聊越懂你：我会记住你的偏好，也可以随时让我忘记")]
                    Text {
                        required property string modelData
                        width: parent ? parent.width : 0
                        topPadding: 3
                        bottomPadding: 3
                        wrapMode: Text.Wrap
                        text: "· " + modelData
                        font: Theme.body
                        color: Theme.ink
                    }
                }
            }
            Text {
                objectName: "welcome-intro-title"
                topPadding: 6
                text: qsTr("介绍一下你自己")
                font: Theme.title
                color: Theme.ink
            }
            Field {
                id: userField
                objectName: "welcome-user"
                label: qsTr("你的昵称")
                placeholder: qsTr("如：阿明")
                text: screen.model.user
                onTextChanged: screen.model.user = text
                Connections {
                    target: userField.input
                    function onActiveFocusChanged() { if (userField.input.activeFocus) screen.reveal(userField) }
                }
                // The step asks for this first: typing goes there at once, with the introduction
                // below it in view too (a longer text above, as in English, moves them up a little).
                Component.onCompleted: userField.input.forceActiveFocus()
            }
            // Once the step is laid out (its texts wrap first).
            Timer {
                interval: 50
                running: true
                onTriggered: screen.reveal(aboutField)
            }
            Field {
                id: aboutField
                objectName: "welcome-about"
                label: qsTr("一句话介绍自己（可不填）")
                placeholder: qsTr("如：在上海做设计，有两个孩子")
                text: screen.model.intro
                onTextChanged: screen.model.intro = text
                Connections {
                    target: aboutField.input
                    function onActiveFocusChanged() { if (aboutField.input.activeFocus) screen.reveal(aboutField) }
                }
            }
            Field {
                id: nameField
                objectName: "welcome-name"
                label: qsTr("你想叫我什么")
                text: screen.model.name
                onTextChanged: screen.model.name = text
                Connections {
                    target: nameField.input
                    function onActiveFocusChanged() { if (nameField.input.activeFocus) screen.reveal(nameField) }
                }
            }
        }
    }
    Component {
        id: introFooter
        Column {
            spacing: 4
            PillButton {
                objectName: "welcome-next"
                width: parent.width
                full: true
                text: qsTr("下一步")
                enabled: screen.model.canContinue
                onClicked: screen.model.step = 3
            }
            Loader {
                width: parent.width
                sourceComponent: backButton
                onLoaded: item.target = 1
            }
        }
    }

    Component {
        id: startStep
        Column {
            spacing: 18
            Column {
                width: parent.width
                spacing: 8
                Text {
                    text: qsTr("开始使用吧")
                    font: Theme.largeTitle
                    color: Theme.ink
                }
                Text {
                    objectName: "welcome-ai-cloud-note"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: screen.model.cloudNote
                    font: Theme.body
                    color: Theme.inkSecondary
                }
            }
            Loader {
                width: parent.width
                sourceComponent: screen.linkWaitCard
                visible: !!(item && item.shows)
            }
            Column {
                width: parent.width
                spacing: 10
                WelcomeStartCard {
                    objectName: "welcome-go-chat"
                    title: qsTr("和%1聊聊").arg(screen.model.greetingName)
                    subtitle: qsTr("问问题、记账、设提醒，说一句就行")
                    symbol: "bubble.left.and.text.bubble.right"
                    onClicked: screen.model.finishTo("chat")
                }
                WelcomeStartCard {
                    objectName: "welcome-go-profile"
                    title: qsTr("完善个人档案")
                    subtitle: qsTr("生日、电话、地址，填表时一键带出")
                    symbol: "person.text.rectangle"
                    onClicked: screen.model.finishTo("profile")
                }
                WelcomeStartCard {
                    objectName: "welcome-go-vault"
                    title: qsTr("添加证件")
                    subtitle: qsTr("身份证、护照、驾照，到期前提醒你")
                    symbol: "wallet.pass"
                    onClicked: screen.model.finishTo("vault")
                }
                // The chat asks for a model service first: offered here before it does.
                WelcomeStartCard {
                    objectName: "welcome-go-model"
                    visible: screen.model.needsModelService
                    title: qsTr("设置模型服务")
                    subtitle: qsTr("填上模型服务的地址和 API Key，就能开始对话")
                    symbol: "key"
                    onClicked: screen.model.finishTo("model")
                }
            }
        }
    }
    Component {
        id: startFooter
        Column {
            spacing: 4
            PillButton {
                objectName: "welcome-start"
                width: parent.width
                full: true
                text: qsTr("进入首页")
                onClicked: screen.model.finishTo("home")
            }
            Loader {
                width: parent.width
                sourceComponent: backButton
                onLoaded: item.target = 2
            }
        }
    }

    ClosableSheet {
        objectName: "welcome-account-sheet"
        isPresented: screen.model.choosing && screen.accountSheet !== null
        sheetWidth: 480
        content: isPresented ? screen.accountSheet : null
        onDismissRequested: screen.model.afterAccountSheet()
    }
}
