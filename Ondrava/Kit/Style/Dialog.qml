import QtQuick
import QtQuick.Controls.Fusion as Fusion
import Ondrava.Kit

// Fusion's dialog; a modal one takes the keyboard while it is open (see Popup.qml).
Fusion.Dialog {
    id: control

    focus: modal

    onAboutToShow: if (modal) ModalFocus.showing(control)
    onOpened: if (modal) ModalFocus.opened(control)
    onAboutToHide: ModalFocus.hiding(control)
    onClosed: ModalFocus.closed(control)
}
