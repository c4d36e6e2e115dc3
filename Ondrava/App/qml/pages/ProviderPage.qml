import QtQuick
import Ondrava.ModelScreens
import Ondrava.Account

// A model service's page; the cloud service has its own page where there is a cloud account.
Loader {
    id: page
    required property QtObject main
    property var route: null
    readonly property string providerId: route ? route.text : ""
    sourceComponent: providerId === "ondrava_cloud" && main.cloudAccount ? cloudProviderPage : providerPage

    Component {
        id: providerPage
        ProviderScreen {
            services: page.main.modelServices
            providerId: page.providerId
            cloudNote: page.main.cloudAccount ? cloudNoteComponent : null
        }
    }
    Component {
        id: cloudProviderPage
        CloudProviderScreen {
            account: page.main.cloudAccount
            settings: page.main.serviceSettings
            navigator: page.main.navigator
            onDismiss: page.main.navigator.goBack()
        }
    }
    // The note of the cloud service's setup fields.
    Component {
        id: cloudNoteComponent
        CloudProviderNote { account: page.main.cloudAccount }
    }
}
