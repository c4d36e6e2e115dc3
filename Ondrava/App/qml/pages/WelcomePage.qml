import QtQuick
import Ondrava.Settings
import Ondrava.Account

// The welcome flow of the first launch.
WelcomeScreen {
    id: welcome
    required property QtObject main
    model: main.settingsScreens.welcome()
    signInForm: main.cloudAccount ? welcomeSignIn : null
    accountConfigured: main.cloudAccount ? main.cloudAccount.configured : false
    accountSheet: main.cloudAccount ? welcomeAccount : null
    linkWaitCard: main.cloudAccount ? welcomeLinkWait : null

    Component {
        id: welcomeLinkWait
        LinkWaitCard { account: welcome.main.cloudAccount }
    }
    Component {
        id: welcomeSignIn
        AccountSignedOut { account: welcome.main.cloudAccount; showIntro: false }
    }
    // Where a registration settles how this device syncs. Loaded by address when the sheet
    // opens: the account page's types are not needed before then.
    Component {
        id: welcomeAccount
        Loader {
            id: accountPage
            Component.onCompleted: setSource("qrc:/Ondrava/Account/AccountContent.qml",
                                             {"account": welcome.main.cloudAccount})
            Connections {
                target: accountPage.item
                function onDone() { welcome.model.afterAccountSheet() }
            }
        }
    }
}
