import QtQuick
import QtQuick.Controls.Fusion as Fusion
import QtQuick.Templates as T
import Ondrava.Kit

// Fusion's popup; a modal one takes the keyboard while it is open, so that nothing behind it
// (the chat's composer above all) gets what is typed into it.
Fusion.Popup {
    id: control

    focus: modal

    // Fusion's dimming (its top shadow), antialiased: over the whole window it gives the same
    // pixels, drawn with the rounded panels' material instead of a pipeline of its own for the
    // sheet's first frame.
    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 18 / 255)
        antialiasing: true
    }

    // While the application's own owner-password prompt, a window of its own over the middle of
    // the window, is up, a modal one steps aside (its dim stays, and it is off the accessibility
    // bus): the prompt stands alone instead of over its text and buttons. After, it has the keys again.
    // Only while shown: an item's `visible` reads false inside a closed popup, and that would be
    // what the bindings put back.
    readonly property bool aside: modal && visible && OwnerPromptState.shown
    onAsideChanged: if (!aside && opened) ModalFocus.contentChanged(control)
    // Held by the popup itself: a child would go with the content item a popup puts in its place.
    property list<QtObject> asideBindings: [
        Binding { target: control.contentItem; property: "visible"; value: false; when: control.aside && !!control.contentItem },
        Binding { target: control.background; property: "visible"; value: false; when: control.aside && !!control.background }
    ]

    onAboutToShow: if (modal) ModalFocus.showing(control)
    onOpened: if (modal) ModalFocus.opened(control)
    onAboutToHide: ModalFocus.hiding(control)
    onClosed: ModalFocus.closed(control)
}
