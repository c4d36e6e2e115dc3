import QtQuick
import Ondrava.Kit

// A small line chart of a series with gaps (null entries), 96 points tall.
Canvas {
    id: root

    property var values: []
    property var min: null
    property var max: null

    width: parent ? parent.width : implicitWidth
    implicitWidth: 200
    implicitHeight: 96
    renderStrategy: Canvas.Immediate

    // The drawn points { x, y } for a canvas of w × h; gaps keep their positions.
    function points(w, h) {
        const present = []
        for (let i = 0; i < values.length; ++i)
            if (values[i] !== null && values[i] !== undefined)
                present.push({ i: i, v: values[i] })
        if (present.length === 0)
            return []
        let lo = (min !== null && min !== undefined) ? min : Math.min(...present.map(p => p.v))
        let hi = (max !== null && max !== undefined) ? max : Math.max(...present.map(p => p.v))
        if (hi - lo < 0.0001)
            hi = lo + 1
        const step = values.length < 2 ? 0 : w / (values.length - 1)
        return present.map(p => ({ x: p.i * step, y: (h - 8) - (p.v - lo) / (hi - lo) * (h - 16) }))
    }

    onValuesChanged: requestPaint()
    onMinChanged: requestPaint()
    onMaxChanged: requestPaint()
    onWidthChanged: requestPaint()
    Connections { target: Theme; function onDarkChanged() { root.requestPaint() } }

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.fillStyle = Theme.line
        ctx.fillRect(0, height - 1, width, 1)
        // Points at the ends keep their whole dot and line cap inside the canvas.
        const inset = 3.5
        const pts = points(width - 2 * inset, height).map(p => ({ x: p.x + inset, y: p.y }))
        if (pts.length === 0)
            return
        ctx.strokeStyle = Theme.accent
        ctx.lineWidth = 2
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        ctx.beginPath()
        ctx.moveTo(pts[0].x, pts[0].y)
        for (let k = 1; k < pts.length; ++k)
            ctx.lineTo(pts[k].x, pts[k].y)
        ctx.stroke()
        ctx.fillStyle = Theme.accent
        for (const p of pts) {
            ctx.beginPath()
            ctx.ellipse(p.x - 2.5, p.y - 2.5, 5, 5)
            ctx.fill()
        }
    }
}
