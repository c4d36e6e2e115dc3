import QtQuick
import Ondrava.Kit
import Ondrava.Family

// The family this device belongs to: members, the people it shares, open same-person
// questions, and renaming, adding, inviting, removing and leaving.
DetailScreen {
    id: screen

    required property FamilyHomeScreens services
    property JoinedFamilyModel model: services.joined()
    property bool renaming: false
    property bool adding: false
    property bool leaving: false
    property bool wiping: false

    title: model.title
    actions: Component {
        IconButton {
            objectName: "family-rename"
            icon: "pencil"
            label: qsTr("改家庭名")
            tint: Theme.ink
            size: 19
            onClicked: screen.renaming = true
        }
    }
    Component.onCompleted: model.shown = visible
    onVisibleChanged: model.shown = visible
    Component.onDestruction: model.shown = false

    Column {
        width: parent.width
        spacing: 0

        Text {
            objectName: "family-last-error"
            visible: screen.model.lastErrorText !== ""
            x: 20
            width: parent.width - 40
            bottomPadding: 4
            wrapMode: Text.Wrap
            text: screen.model.lastErrorText
            font: Theme.caption
            color: Theme.inkSecondary
        }
        Item { width: 1; height: 8; visible: screen.model.needsClaim }
        GlassGroup {
            objectName: "family-claim"
            visible: screen.model.needsClaim
            width: parent.width
            ListRow {
                title: qsTr("还没选你是谁")
                subtitle: qsTr("从家里的人里选出你自己")
                chevron: true
                tappable: true
                onTap: screen.model.claim()
            }
        }
        // The first questions come with the screen; the others (below the fold) in the frames after.
        Repeater {
            model: screen.model.pairs
            Loader {
                id: mergeSlot
                required property var modelData
                required property int index
                width: screen.columnWidth
                asynchronous: index >= 3
                sourceComponent: FamilyMergeCard {
                    width: mergeSlot.width
                    pair: mergeSlot.modelData
                    onAnswered: merge => screen.model.answer(mergeSlot.index, merge)
                }
            }
        }
        SectionTitle {
            width: parent.width
            text: qsTr("成员")
        }
        Column {
            width: parent.width
            visible: !screen.model.loading
            Appear {
                index: 0
                shown: true
                width: parent.width
                GlassGroup {
                    objectName: "family-members"
                    width: parent.width
                    Repeater {
                        model: screen.model.members
                        Column {
                            required property var modelData
                            required property int index
                            width: parent ? parent.width : 0
                            Hairline { inset: 70; visible: index > 0; width: parent.width }
                            MemberRow {
                                width: parent.width
                                member: modelData
                                highlighted: screen.model.justJoined === modelData.uid
                                onRemoveRequested: uid => screen.model.requestRemove(uid)
                            }
                        }
                    }
                }
            }
            SectionTitle {
                width: parent.width
                text: qsTr("家庭里的人")
                plus: qsTr("添加")
                actionId: "family-add"
                onTriggered: screen.adding = true
            }
            Appear {
                index: 1
                shown: true
                width: parent.width
                // The group's glass as GlassGroup draws it, but only the slice in and near sight.
                // The software renderer stretches a rounded panel over every line it covers at
                // each frame, so the slice is drawn square (as one part) unless one of the panel's
                // own ends is in it; its cut ends lie outside the view.
                Item {
                    id: peopleGroup
                    objectName: "family-people"
                    // How far the glass and the row lines reach past what they must cover.
                    readonly property real overhang: 48
                    width: parent.width
                    height: peopleBox.height + 8
                    Glass {
                        objectName: "family-people-glass"
                        readonly property real sliceTop: Math.max(0, peopleList.viewTop + 4 - peopleGroup.overhang)
                        readonly property real sliceBottom: Math.min(peopleGroup.height,
                                                                     peopleList.viewTop + 4 + peopleList.viewHeight + peopleGroup.overhang)
                        x: 16
                        y: sliceTop
                        width: parent.width - 32
                        height: sliceBottom - sliceTop
                        radius: sliceTop <= 0 || sliceBottom >= peopleGroup.height ? 22 : 0
                    }
                    // Only the rows in and near the visible part of the screen exist: a family
                    // of thousands opens, scrolls and reloads without making every row. The list
                    // is a window that follows the screen's scrolling over a box of its full height,
                    // in strides of a few rows: between strides only the screen's content moves, not
                    // the list and its rows within it, so a scroll frame updates the rows once.
                    Item {
                        id: peopleBox
                        x: 16
                        y: 4
                        width: parent.width - 32
                        onHeightChanged: peopleList.follow()
                        ListView {
                            id: peopleList
                            objectName: "family-people-list"
                            property real windowTop: 0
                            // The part of the box in view, which the window always covers.
                            property real viewTop: 0
                            readonly property real viewHeight: Math.min(screen.detailScrollProxy ? screen.detailScrollProxy.height : 0,
                                                                        peopleBox.height - viewTop)
                            readonly property real stride: 4 * rowHeight
                            width: parent.width
                            y: windowTop
                            height: Math.min(screen.detailScrollProxy ? screen.detailScrollProxy.height + stride : 0,
                                             peopleBox.height - windowTop)
                            interactive: false
                            reuseItems: true
                            model: screen.model.rowModel
                            // Every row is as tall as one with a subtitle: rows of one height
                            // keep the list's length exact, so scrolling never corrects it and
                            // re-makes the rows in view.
                            readonly property real rowHeight: Math.max(60, rowGauge.implicitHeight) + 1
                            ListRow {
                                id: rowGauge
                                visible: false
                                title: "人"
                                subtitle: "人"
                            }
                            // The line above each row is drawn by rowLines below.
                            delegate: Item {
                                id: personRow
                                required property var row
                                required property int index
                                width: ListView.view ? ListView.view.width : 0
                                height: peopleList.rowHeight
                                FamilyPersonRow {
                                    y: 1
                                    width: parent.width
                                    height: parent.height - 1
                                    row: personRow.row
                                    onTap: screen.model.openRow(personRow.index)
                                }
                            }

                            function follow() {
                                const flick = screen.detailScrollProxy
                                if (!flick)
                                    return
                                const at = peopleBox.mapToItem(flick.contentItem, 0, 0).y
                                const room = Math.max(0, peopleBox.height - flick.height)
                                viewTop = Math.max(0, Math.min(flick.contentY - at, room))
                                const top = Math.floor(viewTop / stride) * stride
                                if (top !== windowTop || contentY !== originY + top) {
                                    windowTop = top
                                    contentY = originY + top
                                }
                            }
                            // Set, not bound: the list's estimate of its length follows the rows it made.
                            onContentHeightChanged: peopleBox.height = count > 0 ? contentHeight : 0
                            onCountChanged: peopleBox.height = count > 0 ? contentHeight : 0
                            Connections {
                                target: screen.detailScrollProxy
                                function onContentYChanged() { peopleList.follow() }
                                function onContentHeightChanged() { peopleList.follow() }
                                function onHeightChanged() { peopleList.follow() }
                            }
                        }
                        // The lines between the rows in and near sight, as one drawn part
                        // instead of one per row. Row i's top lies at i × rowHeight in the box.
                        RowSeparators {
                            id: rowLines
                            objectName: "family-people-lines"
                            y: Math.max(0, peopleList.windowTop - peopleGroup.overhang)
                            width: parent.width
                            height: Math.max(0, Math.min(peopleBox.height, peopleList.windowTop + peopleList.height + peopleGroup.overhang) - y)
                            rowsTop: -y
                            rowHeight: peopleList.rowHeight
                            count: peopleList.count
                            inset: 70
                        }
                    }
                }
            }
        }
        LoadingState {
            objectName: "family-loading"
            visible: screen.model.loading
            x: 16
            width: parent.width - 32
            title: qsTr("正在加载家庭成员信息")
            detail: qsTr("家里的成员和档案马上就好")
            size: "card"
        }
        Item { width: 1; height: 24 }
        PillButton {
            objectName: "family-invite"
            x: 20
            width: parent.width - 40
            full: true
            text: qsTr("邀请家人")
            onClicked: screen.model.invite()
        }
        Item { width: 1; height: 32 }
        PillButton {
            objectName: "leave-family"
            x: 20
            width: parent.width - 40
            full: true
            danger: true
            text: qsTr("退出家庭")
            onClicked: screen.leaving = true
        }
        Item { width: 1; height: 12 }
    }

    ClosableSheet {
        objectName: "family-rename-sheet"
        isPresented: screen.renaming
        sheetWidth: 400
        onDismissRequested: screen.renaming = false
        content: isPresented ? renameBody : null
        Component {
            id: renameBody
            RenameFamilySheet {
                model: screen.services.rename()
                onCloseRequested: screen.renaming = false
            }
        }
    }
    ClosableSheet {
        objectName: "family-add-sheet-host"
        isPresented: screen.adding
        sheetWidth: 440
        onDismissRequested: screen.adding = false
        content: isPresented ? addBody : null
        Component {
            id: addBody
            FamilyAddSheet {
                services: screen.services
                onCloseRequested: screen.adding = false
            }
        }
    }
    ChoiceSheet {
        objectName: "family-remove-dialog"
        isPresented: screen.model.removing
        title: screen.model.removeTitle
        message: qsTr("移出后他不再收到家里的更新。他的档案会留在家庭里；已经同步到他设备上的内容无法收回。")
        buttons: [{ text: qsTr("移出"), role: "destructive", name: "remove-confirm" },
                  { text: qsTr("取消"), role: "cancel" }]
        onDismissRequested: screen.model.cancelRemove()
        onChosen: screen.model.confirmRemove()
    }
    ChoiceSheet {
        objectName: "family-leave-dialog"
        isPresented: screen.leaving
        title: screen.model.leaveTitle
        buttons: [{ text: qsTr("保留一份副本到我的档案"), role: "", name: "leave-keep" },
                  { text: qsTr("全部删除"), role: "destructive", name: "leave-wipe" },
                  { text: qsTr("取消"), role: "cancel" }]
        onDismissRequested: screen.leaving = false
        onChosen: index => {
            if (index === 0)
                screen.model.leave(true)
            else
                screen.wiping = true
        }
    }
    ChoiceSheet {
        objectName: "family-wipe-dialog"
        isPresented: screen.wiping
        title: qsTr("全部删除？")
        message: qsTr("你放进家庭的人和你自己的证件也会从你所有设备上删除，家里其他人那里仍会保留。")
        buttons: [{ text: qsTr("全部删除"), role: "destructive", name: "wipe-confirm" },
                  { text: qsTr("取消"), role: "cancel" }]
        onDismissRequested: screen.wiping = false
        onChosen: screen.model.leave(false)
    }
}
