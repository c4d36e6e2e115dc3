#include "RowSeparators.h"

#include "FlatRects.h"

#include <cmath>

RowSeparators::RowSeparators(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void RowSeparators::setRowsTop(qreal top)
{
    if (m_rowsTop == top)
        return;
    m_rowsTop = top;
    changed();
}

void RowSeparators::setRowHeight(qreal height)
{
    if (m_rowHeight == height)
        return;
    m_rowHeight = height;
    changed();
}

void RowSeparators::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    changed();
}

void RowSeparators::setInset(qreal inset)
{
    if (m_inset == inset)
        return;
    m_inset = inset;
    changed();
}

void RowSeparators::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void RowSeparators::changed()
{
    emit layoutChanged();
    update();
}

void RowSeparators::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QList<QRect> RowSeparators::lines() const
{
    QList<QRect> result;
    if (m_rowHeight <= 0 || m_count < 2 || width() <= m_inset)
        return result;
    // Only the rows whose top lies inside this item.
    const int first = std::max(1, int(std::ceil(-m_rowsTop / m_rowHeight)));
    const int last = std::min(m_count - 1, int(std::floor((height() - 1 - m_rowsTop) / m_rowHeight)));
    const QRectF area(0, 0, width(), height());
    for (int i = first; i <= last; ++i) {
        // Aligned as a one-point rectangle item at the same place would be.
        const QRect line = QRectF(m_inset, m_rowsTop + i * m_rowHeight, width() - m_inset, 1).toAlignedRect();
        if (area.intersects(line))
            result << line;
    }
    return result;
}

QSGNode *RowSeparators::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QList<FlatRects::Part> parts;
    for (const QRect &line : lines())
        parts.append({line, m_color});
    return FlatRects::update(this, old, parts);
}
