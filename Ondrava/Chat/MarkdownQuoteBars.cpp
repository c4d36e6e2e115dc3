/*
 * Draws the bars of all quote levels as flat rectangles in one scene graph node. The setters and a
 * size change only ask for a repaint; the next paint works every bar out afresh.
 */
#include "MarkdownQuoteBars.h"

#include "FlatRects.h"
#include "MarkdownDocument.h"

MarkdownQuoteBars::MarkdownQuoteBars(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Qt Quick calls updatePaintNode() only for items with this flag.
    setFlag(ItemHasContents);
}

void MarkdownQuoteBars::setLevels(int levels)
{
    if (levels == m_levels)
        return;
    m_levels = levels;
    update();
    emit levelsChanged();
}

void MarkdownQuoteBars::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void MarkdownQuoteBars::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *MarkdownQuoteBars::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QList<FlatRects::Part> parts;
    parts.reserve(m_levels);
    // Starts below zero so that a first bar at inset 0 passes the test in the loop.
    qreal last = -1;
    for (int level = 0; level < m_levels; ++level) {
        const qreal x = MarkdownDocument::rowInset(level, 0, width());
        // Levels past the room a row gives its bars fall on the same place.
        if (x <= last)
            continue;
        parts.append({QRectF(x, 0, barWidth, height()), m_color});
        last = x;
    }
    return FlatRects::update(this, old, parts);
}
