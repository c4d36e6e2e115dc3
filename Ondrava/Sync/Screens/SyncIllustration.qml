import QtQuick
import Ondrava.Kit

// How sync works: a phone, a computer and a tablet under an encrypted relay, dots travelling
// up and down the dashed lines between them, and the same said in a caption.
Column {
    id: root

    readonly property real areaHeight: 182
    readonly property real maxWidth: 400
    readonly property real relayRadius: 27
    readonly property real tile: 46
    readonly property var devices: [
        {symbol: "iphone", label: qsTr("手机"), dx: -1},
        {symbol: "laptopcomputer", label: qsTr("电脑"), dx: 0},
        {symbol: "ipad.landscape", label: qsTr("平板"), dx: 1},
    ]
    // 0…1 once every 3 s; still while motion is reduced.
    property real phase: 0

    width: parent ? parent.width : implicitWidth
    topPadding: 8
    bottomPadding: 8
    spacing: 14
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("多设备同步示意：手机、电脑和平板通过加密中继互相同步。每台设备都存一份完整资料，改动加密后经中继互相送达，中继只看得到密文")

    NumberAnimation on phase {
        from: 0; to: 1
        duration: 3000
        loops: Animation.Infinite
        running: !Theme.reduceMotion && root.visible
    }

    Item {
        id: area
        width: root.width
        height: root.areaHeight
        Accessible.ignored: true

        readonly property real w: Math.min(root.maxWidth, width)
        readonly property real cx: width / 2
        function deviceX(dx) { return cx + dx * ((w - root.tile) / 2 - 6) }

        Canvas {
            id: canvas
            anchors.fill: parent
            renderTarget: Canvas.Image
            property real phase: root.phase
            onPhaseChanged: requestPaint()
            onWidthChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const rx = area.cx, ry = 36
                const t = Theme.reduceMotion ? 0 : phase
                for (let i = 0; i < root.devices.length; ++i) {
                    const px = area.deviceX(root.devices[i].dx), py = 136
                    const d = Math.max(1, Math.hypot(rx - px, ry - py))
                    const ux = (rx - px) / d, uy = (ry - py) / d
                    const sx = px + ux * (root.tile / 2 + 4), sy = py + uy * (root.tile / 2 + 4)
                    const ex = rx - ux * (root.relayRadius + 8), ey = ry - uy * (root.relayRadius + 8)
                    ctx.globalAlpha = 0.6
                    ctx.strokeStyle = Theme.inkTertiary
                    ctx.lineWidth = 1.3
                    ctx.lineCap = "round"
                    ctx.setLineDash([2.5, 4])
                    ctx.beginPath(); ctx.moveTo(sx, sy); ctx.lineTo(ex, ey); ctx.stroke()
                    ctx.setLineDash([])
                    const p = Theme.reduceMotion ? 0.38 : (t + i / 3) % 1
                    ctx.globalAlpha = Theme.reduceMotion ? 1 : Math.sin(p * Math.PI)
                    ctx.fillStyle = Theme.accent
                    ctx.beginPath(); ctx.arc(sx + (ex - sx) * p, sy + (ey - sy) * p, 3.5, 0, 2 * Math.PI); ctx.fill()
                    const q = Theme.reduceMotion ? 0.72 : (t + i / 3 + 0.5) % 1
                    ctx.globalAlpha = Theme.reduceMotion ? 0.65 : 0.65 * Math.sin(q * Math.PI)
                    ctx.beginPath(); ctx.arc(ex + (sx - ex) * q, ey + (sy - ey) * q, 2.75, 0, 2 * Math.PI); ctx.fill()
                }
                ctx.globalAlpha = 1
            }
        }
        Rectangle {
            x: area.cx - 31; y: 36 - 31
            width: 62; height: 62
            radius: 31
            color: "transparent"
            border.width: 4
            border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.2)
        }
        Glass {
            x: area.cx - root.relayRadius; y: 36 - root.relayRadius
            width: 2 * root.relayRadius; height: width
            radius: root.relayRadius
            tint: Theme.accentSoft
            tintOpacity: 0.6
            SymbolImage {
                anchors.centerIn: parent
                width: 19; height: 19
                symbol: "lock.fill"
                color: Theme.accent
            }
        }
        Text {
            x: area.cx + root.relayRadius + 14
            y: 36 - height / 2
            text: qsTr("加密中继")
            wrapMode: Text.NoWrap
            font: Theme.small
            color: Theme.inkTertiary
        }
        Repeater {
            model: root.devices
            delegate: Column {
                required property var modelData
                x: area.deviceX(modelData.dx) - width / 2
                y: 136 + 10 - height / 2
                spacing: 6
                Glass {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: root.tile; height: root.tile
                    radius: 14
                    SymbolImage {
                        anchors.centerIn: parent
                        width: 20; height: 20
                        symbol: modelData.symbol
                        color: Theme.ink
                    }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: modelData.label
                    font: Theme.small
                    color: Theme.inkSecondary
                }
            }
        }
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(460, root.width)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: qsTr("每台设备都存一份完整资料，改动加密后经中继互相送达，中继只看得到密文")
        font: Theme.caption
        color: Theme.inkSecondary
    }
}
