/*
 * Draws a square-cornered panel as flat rectangles. The setters store a colour and ask for a
 * repaint, and the paint step turns the size and colours into parts for FlatRects.
 */
#include "GlassSlice.h"

#include "FlatRects.h"

GlassSlice::GlassSlice(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void GlassSlice::setColor(QColor &field, const QColor &color)
{
    // Writing the same colour again ends here, with no signal and no repaint.
    if (field == color)
        return;
    field = color;
    emit colorsChanged();
    update();
}

void GlassSlice::setShadowColor(const QColor &color)
{
    setColor(m_shadow, color);
}

void GlassSlice::setFillColor(const QColor &color)
{
    setColor(m_fill, color);
}

void GlassSlice::setRimColor(const QColor &color)
{
    setColor(m_rim, color);
}

void GlassSlice::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *GlassSlice::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // As Glass.qml's rectangles draw: the shadow one point lower, then the rim's four sides,
    // then the fill inside the rim.
    const QRect panel = QRectF(0, 0, width(), height()).toAlignedRect();
    QList<FlatRects::Part> parts;
    const auto add = [&parts](const QRect &rect, const QColor &color) {
        if (!rect.isEmpty() && color.alpha() > 0)
            parts.append({rect, color});
    };
    add(QRectF(0, 1, width(), height()).toAlignedRect(), m_shadow);
    // Below 2 by 2 the four sides have no room, so just the shadow is left.
    if (panel.width() >= 2 && panel.height() >= 2) {
        const int w = panel.width(), h = panel.height();
        // Top and bottom leave the corner pixels to the left and right sides, so a translucent rim
        // is not blended twice there.
        add(QRect(1, 0, w - 2, 1), m_rim);
        add(QRect(1, h - 1, w - 2, 1), m_rim);
        add(QRect(0, 0, 1, h), m_rim);
        add(QRect(w - 1, 0, 1, h), m_rim);
        add(QRect(1, 1, w - 2, h - 2), m_fill);
    }
    return FlatRects::update(this, old, parts);
}
