import QtQuick
import Ondrava.Account
import Ondrava.Settings

// The welcome flow of the first launch.
WelcomeScreen {
    id: welcome
    required property SettingsScreens screens
    // The cloud account; absent where the window has none.
    required property CloudAccount account
    model: screens.welcome()
    signInForm: account ? welcomeSignIn : null
    accountConfigured: account ? account.configured : false
    accountSheet: account ? welcomeAccount : null
    linkWaitCard: account ? welcomeLinkWait : null

    Component {
        id: welcomeLinkWait
        LinkWaitCard { account: welcome.account }
    }
    Component {
        id: welcomeSignIn
        AccountSignedOut { account: welcome.account; showIntro: false }
    }
    // Where a registration settles how this device syncs. Loaded by address when the sheet
    // opens: the account page's types are not needed before then.
    Component {
        id: welcomeAccount
        Loader {
            id: accountPage
            Component.onCompleted: setSource("qrc:/Ondrava/Account/AccountContent.qml",
                                             {"account": welcome.account})
            Connections {
                target: accountPage.item
                function onDone() { welcome.model.afterAccountSheet() }
            }
        }
    }
}
