import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Family
import Ondrava.Shell

// The family invitation: a 520 × 600 sheet over the main window while the navigation's flag is up.
Item {
    id: invite

    required property FamilyScreens familyScreens
    required property SidebarNavigation sidebarNavigation

    Popup {
        objectName: "family-invite-sheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        dim: true
        padding: 0
        closePolicy: Popup.NoAutoClose
        visible: invite.sidebarNavigation.invitingFamily
        onClosed: invite.sidebarNavigation.invitingFamily = false
        contentItem: Loader {
            active: invite.sidebarNavigation.invitingFamily
            sourceComponent: FamilyInviteSheet {
                services: invite.familyScreens
                onDismiss: invite.sidebarNavigation.invitingFamily = false
            }
        }
        background: Rectangle { radius: 22; color: Theme.surface; border.color: Theme.line }
    }
}
