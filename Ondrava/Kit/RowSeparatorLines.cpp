#include "RowSeparatorLines.h"

#include "FlatRects.h"

#include <cmath>

RowSeparatorLines::RowSeparatorLines(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph never calls updatePaintNode().
    setFlag(ItemHasContents);
}

void RowSeparatorLines::setRowsTop(qreal top)
{
    if (m_rowsTop == top)
        return;
    m_rowsTop = top;
    changed();
}

void RowSeparatorLines::setRowHeight(qreal height)
{
    if (m_rowHeight == height)
        return;
    m_rowHeight = height;
    changed();
}

void RowSeparatorLines::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    changed();
}

void RowSeparatorLines::setInset(qreal inset)
{
    if (m_inset == inset)
        return;
    m_inset = inset;
    changed();
}

void RowSeparatorLines::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void RowSeparatorLines::changed()
{
    emit layoutChanged();
    update();
}

void RowSeparatorLines::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QList<QRectF> RowSeparatorLines::lines() const
{
    QList<QRectF> result;
    if (m_rowHeight <= 0 || m_count < 2 || width() <= m_inset)
        return result;
    // Only the rows whose top lies inside this item.
    const int first = std::max(1, int(std::ceil(-m_rowsTop / m_rowHeight)));
    // With rows 40 high, rowsTop -100, count 5 and height 100, first is ceil(2.5) = 3 and last is
    // min(4, floor(4.975)) = 4, giving lines at y 20 and 60. The 1 taken off keeps the whole line
    // inside the item.
    const int last = std::min(m_count - 1, int(std::floor((height() - 1 - m_rowsTop) / m_rowHeight)));
    for (int i = first; i <= last; ++i)
        result << QRectF(m_inset, m_rowsTop + i * m_rowHeight, width() - m_inset, 1);
    return result;
}

QSGNode *RowSeparatorLines::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QList<FlatRects::Part> parts;
    for (const QRectF &line : lines())
        parts.append({line, m_color});
    return FlatRects::update(this, old, parts);
}
