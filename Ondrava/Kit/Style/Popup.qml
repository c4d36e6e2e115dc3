import QtQuick
import QtQuick.Controls.Fusion as Fusion
import Ondrava.Kit

// Fusion's popup; a modal one takes the keyboard while it is open, so that nothing behind it
// (the chat's composer above all) gets what is typed into it.
Fusion.Popup {
    id: control

    focus: modal

    onAboutToShow: if (modal) ModalFocus.showing(control)
    onOpened: if (modal) ModalFocus.opened(control)
    onAboutToHide: ModalFocus.hiding(control)
    onClosed: ModalFocus.closed(control)
}
