#include "PaintedRenderNode.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>

PaintedRenderNode::PaintedRenderNode(QQuickWindow *window)
    : m_window(window)
{
}

QPainter *PaintedRenderNode::preparedPainter(const RenderState *state) const
{
    auto *painter = static_cast<QPainter *>(
        m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
    // The area to redraw, in window coordinates, so it is set before the item's transform.
    // Empty when the item lies wholly outside its clip: nothing to draw then.
    const QRegion *area = state->clipRegion();
    if (!painter || !area || area->isEmpty())
        return nullptr;
    painter->setClipRegion(*area, Qt::ReplaceClip);
    painter->setTransform(matrix()->toTransform());
    painter->setOpacity(inheritedOpacity());
    return painter;
}
