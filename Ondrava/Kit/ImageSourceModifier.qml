import QtQuick
import Ondrava.Kit
import QtQuick.Dialogs

// Asks for images from files or the clipboard and hands over the names of the stored
// copies. Attach it inside a screen and set `isPresented` to ask; it asks its owner to close
// through `dismissRequested` and never sets `isPresented` itself, which would break the owner's
// binding and leave the next ask unanswered.
Item {
    id: root

    property bool isPresented: false
    property int limit: 1
    // Called with the stored names once per completed choice (also with none when
    // nothing could be stored); not called when the user cancels, nor for files the chooser
    // refused (it says why).
    signal picked(var names)
    // The sheet is done with (a source chosen, cancelled or dismissed): the owner sets
    // `isPresented` to false.
    signal dismissRequested()

    function chooseFile() {
        dismissRequested()
        openDelay.start()
    }
    function paste() {
        dismissRequested()
        picked(LocalImageStore.saveClipboard(limit))
    }

    ClosableSheet {
        isPresented: root.isPresented
        onDismissRequested: root.dismissRequested()
        content: Component {
            ImageSourceSheet {
                multiple: root.limit > 1
                // Asked again at every presentation: the clipboard changes while the sheet is closed.
                canPaste: root.isPresented && LocalImageStore.canPaste()
                onChooseFile: root.chooseFile()
                onPaste: root.paste()
                onCancel: root.dismissRequested()
            }
        }
    }
    Timer {
        // the sheet closes before the file dialog opens
        id: openDelay
        interval: 250
        onTriggered: fileDialog.choose()
    }
    FileChooser {
        id: fileDialog
        objectName: "image-file-dialog"
        title: qsTr("选择图片")
        acceptLabel: qsTr("选择")
        fileMode: root.limit >= 2 ? FileDialog.OpenFiles : FileDialog.OpenFile
        nameFilters: [qsTr("图片") + " (*.jpg *.jpeg *.png *.gif *.webp *.bmp *.heic *.tif *.tiff)"]
        onChosen: files => {
            if (root.limit < 2 && files.length > 1)
                files = [files[0]]
            if (files.length > 0)
                root.picked(LocalImageStore.saveFiles(files))
        }
    }
}
