import QtQuick
import QtQuick.Controls
import Ondrava.Kit
import Ondrava.Shell
import Ondrava.Vault

// The accounts as a graph: arrows point at the account depended on, dashed lines join aliases;
// tapping a node shows what it depends on and what would fall with it.
DetailScreen {
    id: root

    required property VaultScreens screens
    property Navigator navigator: null
    readonly property AssetGraphModel model: root.screens.graph(root)

    objectName: "asset-graph-screen"
    title: qsTr("关系图谱")

    Column {
        width: root.columnWidth
        spacing: 12

        Text {
            x: 20
            width: parent.width - 40
            wrapMode: Text.Wrap
            text: qsTr("箭头指向被依赖的账号，虚线是别名，点节点看影响范围")
            font.pixelSize: 13
            color: Theme.inkSecondary
        }
        Flickable {
            width: parent.width
            height: legendRow.implicitHeight
            contentWidth: legendRow.implicitWidth + 40
            clip: true
            Row {
                id: legendRow
                x: 20
                spacing: 10
                Repeater {
                    model: root.model.legend
                    Row {
                        required property var modelData
                        spacing: 5
                        Rectangle {
                            width: 8; height: 8; radius: 4
                            anchors.verticalCenter: parent.verticalCenter
                            color: modelData.color
                        }
                        Text { text: modelData.label; font.pixelSize: 12; color: Theme.inkSecondary }
                    }
                }
            }
        }
        EmptyState {
            objectName: "asset-graph-empty"
            visible: root.model.loaded && root.model.nodes.length === 0
            width: parent.width - 40
            x: 20
            text: qsTr("还没有关系，在账号详情里添加。")
        }
        Rectangle {
            id: block
            objectName: "asset-graph-area"
            visible: root.model.nodes.length > 0
            x: 16
            width: parent.width - 32
            height: 480
            radius: 24
            color: Theme.glassFill
            border.color: Theme.glassRim
            border.width: 1

            MouseArea {
                anchors.fill: parent
                onClicked: root.model.clearFocus()
            }
            Canvas {
                id: edges
                anchors.fill: parent
                property var items: root.model.edges
                onItemsChanged: requestPaint()
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    const W = width, H = height
                    for (const e of items) {
                        const px = e.fromX * W, py = e.fromY * H, qx = e.toX * W, qy = e.toY * H
                        const th = Math.atan2(qy - py, qx - px)
                        const ux = Math.cos(th), uy = Math.sin(th)
                        const sx = px + 21 * ux, sy = py + 21 * uy
                        const ex = qx - 25 * ux, ey = qy - 25 * uy
                        const cx = (sx + ex) / 2 - 18 * Math.sin(th), cy = (sy + ey) / 2 + 18 * Math.cos(th)
                        const colour = Qt.rgba(e.color.r, e.color.g, e.color.b, e.emphasised ? 0.85 : 0.12)
                        ctx.strokeStyle = colour
                        ctx.fillStyle = colour
                        ctx.lineWidth = e.emphasised && root.model.hasFocus ? 2.6 : 1.8
                        ctx.lineCap = "round"
                        ctx.lineJoin = "miter"
                        ctx.setLineDash(e.alias ? [5, 5] : [])
                        ctx.beginPath()
                        ctx.moveTo(sx, sy)
                        ctx.quadraticCurveTo(cx, cy, ex, ey)
                        ctx.stroke()
                        if (!e.alias) {
                            const ph = Math.atan2(ey - cy, ex - cx)
                            ctx.setLineDash([])
                            ctx.beginPath()
                            ctx.moveTo(ex, ey)
                            ctx.lineTo(ex - 11 * Math.cos(ph - 0.42), ey - 11 * Math.sin(ph - 0.42))
                            ctx.lineTo(ex - 11 * Math.cos(ph + 0.42), ey - 11 * Math.sin(ph + 0.42))
                            ctx.closePath()
                            ctx.fill()
                        }
                    }
                }
            }
            Repeater {
                model: root.model.nodes
                Item {
                    id: node
                    required property var modelData
                    objectName: "asset-graph-node"
                    width: nodeColumn.implicitWidth
                    height: nodeColumn.implicitHeight
                    opacity: modelData.bright ? 1 : 0.28
                    x: modelData.x * block.width - width / 2
                    y: modelData.y * block.height + 10 - height / 2
                    Column {
                        id: nodeColumn
                        spacing: 3
                        AssetTile {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 42; height: 42
                            text: node.modelData.tileText
                            service: node.modelData.serviceId
                            tint: node.modelData.tint
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: Math.min(implicitWidth, 88)
                            elide: Text.ElideRight
                            text: node.modelData.title
                            font.pixelSize: 11
                            color: Theme.ink
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        property point pressedAt
                        property bool dragging: false
                        onPressed: (mouse) => { pressedAt = Qt.point(mouse.x, mouse.y); dragging = false }
                        onPositionChanged: (mouse) => {
                            if (!dragging && Math.hypot(mouse.x - pressedAt.x, mouse.y - pressedAt.y) < 3)
                                return
                            dragging = true
                            const p = mapToItem(block, mouse.x, mouse.y)
                            root.model.moveNode(node.modelData.id, p.x, p.y, block.width, block.height)
                        }
                        onClicked: if (!dragging) root.model.toggleFocus(node.modelData.id)
                    }
                }
            }
            Rectangle {
                objectName: "asset-graph-focus"
                visible: root.model.hasFocus && root.model.focusCard.id !== undefined
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.margins: 10
                width: Math.min(parent.width - 20, focusRow.implicitWidth + 24)
                height: focusRow.implicitHeight + 24
                radius: 18
                color: Theme.raised
                Row {
                    id: focusRow
                    anchors.centerIn: parent
                    spacing: 10
                    AssetTile {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 38; height: 38
                        text: root.model.focusCard.tileText || ""
                        service: root.model.focusCard.serviceId || ""
                        tint: root.model.focusCard.tint || Theme.accent
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text { text: root.model.focusCard.title || ""; font.pixelSize: 15; font.weight: Font.Medium; color: Theme.ink }
                        Text {
                            objectName: "asset-graph-counts"
                            text: root.model.focusCard.counts || ""
                            font.pixelSize: 13
                            color: root.model.focusCard.alert ? Theme.warning : Theme.inkSecondary
                        }
                    }
                    PillButton {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("详情")
                        onClicked: if (root.navigator) root.navigator.goTo("assetDetail", root.model.focus, "")
                    }
                }
            }
        }
    }
}
