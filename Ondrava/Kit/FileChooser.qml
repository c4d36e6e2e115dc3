import QtQuick
import QtQuick.Dialogs
import Ondrava.Kit

// The dialog that opens files: the desktop's own chooser (through its portal, where one runs) or
// Qt's, when the desktop has none (saving goes through SaveChooser, which always writes the
// file the user confirmed). `choose()` opens it in the folder last used (never the working
// directory nor the application's data folder); when no chooser can open at all it tells the
// user so and ends as a cancel, so that nothing waits for a file that never comes. Callers take
// the files from `chosen`, never from `accepted`: a file of the data folder (or one the store
// has open) is refused there with a sentence saying why, before anything opens it, and that
// choice too ends as a cancel.
FileDialog {
    id: root

    // Whether the last `choose()` could not open any chooser.
    property bool unavailable: false
    // The chosen files' addresses (one, unless the mode is OpenFiles), none of them refused.
    signal chosen(var files)

    acceptLabel: qsTr("打开")
    rejectLabel: qsTr("取消")

    function choose() {
        currentFolder = ChooserFolder.start("")
        open()
        unavailable = !visible
        if (!unavailable)
            return
        Toaster.show(qsTr("无法打开选择文件的窗口：这台电脑缺少文件选择组件（xdg-desktop-portal 或 qml6-module-qt-labs-folderlistmodel）。"))
        // A dialog that never opened cannot be rejected: the callers hear the cancel all the same.
        rejected()
    }

    onAccepted: {
        const files = fileMode === FileDialog.OpenFiles ? selectedFiles : [selectedFile]
        const refusal = ChooserFolder.refusal(files)
        if (refusal.length > 0) {
            Toaster.show(refusal)
            rejected()
            return
        }
        if (files.length > 0)
            ChooserFolder.remember(files[0])
        chosen(files)
    }
}
