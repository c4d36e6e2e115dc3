import QtQuick
import Ondrava.Kit
import Ondrava.Account

// The account page's content: the service address while none is set, the sign-in flow while
// signed out, the header and the account actions while signed in.
Column {
    id: root

    property CloudAccount account
    property bool compact: false
    // The sync block of the sync screens (SyncAccountBlock), handed in by the host, since
    // those screens live in their own module.
    property Component syncBlock: null
    signal done()

    readonly property bool signedIn: !!(root.account && root.account.signedIn)
    readonly property bool circleOn: !!(root.account && root.account.sync && root.account.sync.isEnabled)
    // The sync block's section: signed in unless the account reports a key conflict or a family
    // block, or sync waits for the password (the form alone says what comes next) or is being
    // opened by it; signed out only while sync still runs.
    readonly property bool waitsForPassword: !!(root.account && (root.account.needsPassword && !root.circleOn
                                                                 || pageModel.unlockBusy))
    readonly property bool sectionShown: !root.compact && root.syncBlock !== null
        && (root.signedIn ? !!(root.account && !root.account.conflict && !root.account.familyBlock) && !root.waitsForPassword
                          : root.circleOn)
    spacing: 14
    width: parent ? parent.width : implicitWidth

    AccountPageModel {
        id: pageModel
        account: root.account
    }

    ServerAddressForm {
        visible: !!(!root.signedIn && root.account && !root.account.configured)
        page: pageModel
    }

    Text {
        objectName: "account-expired"
        // Cut off from the circle, the sync notice above says what happened instead.
        visible: !!(!root.compact && !root.signedIn && root.account && root.account.expired
                    && !(root.account.sync && root.account.sync.cutOff))
        width: root.width
        wrapMode: Text.Wrap
        text: qsTr("登录已失效，可能是在其他设备上修改了密码，或这台设备被移除了。请重新登录。")
        font: Theme.body
        color: Theme.danger
    }
    Text {
        objectName: "account-legacy-sync"
        visible: !!(!root.compact && !root.signedIn && root.circleOn && root.account && !root.account.expired)
        width: root.width
        wrapMode: Text.Wrap
        text: qsTr("这台设备正在用扫码配对的方式同步。登录岚朵账号后，在其他设备登录同一账号就能加入，原来的同步数据会保留。")
        font: Theme.body
        color: Theme.ink
    }
    Loader {
        objectName: "account-sync-block"
        width: root.width
        active: !root.compact && root.syncBlock !== null
        visible: active
        sourceComponent: root.syncBlock
        onLoaded: {
            item.width = Qt.binding(() => width)
            item.signedIn = Qt.binding(() => root.signedIn)
            item.showSection = Qt.binding(() => root.sectionShown)
            // While sync is starting, the section shows this device's link request.
            item.linkWaitCard = sectionLinkWait
        }
    }
    Component {
        id: sectionLinkWait
        LinkWaitCard { account: root.account }
    }
    Loader {
        width: root.width
        active: !!(!root.signedIn && root.account && root.account.configured)
        visible: active
        sourceComponent: AccountSignedOut {
            account: root.account
            showIntro: true
            onSignedIn: mode => {
                if (pageModel.announceSignIn(mode))
                    root.done()
            }
        }
    }
    Loader {
        width: root.width
        active: root.signedIn
        visible: active
        sourceComponent: Column {
            spacing: 14
            AccountSignedInHeader {
                width: root.width
                account: root.account
                page: pageModel
                // Once, not twice: the section's starting face carries it while sync is off.
                showsLinkWait: !(root.sectionShown && !root.circleOn)
            }
            SectionTitle {
                visible: !root.compact
                width: root.width
                text: qsTr("账号")
            }
            AccountActions {
                width: root.width
                account: root.account
                page: pageModel
            }
        }
    }
}
