#pragma once

#include <QSGRenderNode>

class QPainter;
class QQuickWindow;

// A render node that draws with the window's painter on the CPU scene graph.
class PaintedRenderNode : public QSGRenderNode
{
public:
    explicit PaintedRenderNode(QQuickWindow *window);

protected:
    // The window's painter clipped to the area to redraw, in the item's coordinates and at its
    // opacity; null when there is nothing to draw.
    QPainter *preparedPainter(const RenderState *state) const;

    QQuickWindow *window() const { return m_window; }

private:
    QQuickWindow *m_window;
};
