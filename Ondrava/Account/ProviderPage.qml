import QtQuick
import Ondrava.Account
import Ondrava.ModelScreens
import Ondrava.Shell

// A model service's page; the cloud service has its own page where there is a cloud account.
Loader {
    id: page
    required property ModelServices services
    // The cloud account; absent where the window has none.
    required property CloudAccount account
    // The model services' settings, which the cloud service's page edits.
    required property ServiceSettings settings
    required property Navigator navigator
    property var route: null
    readonly property string providerId: route ? route.text : ""
    sourceComponent: providerId === "ondrava_cloud" && account ? cloudProviderPage : providerPage

    Component {
        id: providerPage
        ProviderScreen {
            services: page.services
            providerId: page.providerId
            cloudNote: page.account ? cloudNoteComponent : null
        }
    }
    Component {
        id: cloudProviderPage
        CloudProviderScreen {
            account: page.account
            settings: page.settings
            navigator: page.navigator
            onDismiss: page.navigator.goBack()
        }
    }
    // The note of the cloud service's setup fields.
    Component {
        id: cloudNoteComponent
        CloudProviderNote { account: page.account }
    }
}
