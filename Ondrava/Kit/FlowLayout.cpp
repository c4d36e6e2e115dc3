#include "FlowLayout.h"

#include <algorithm>

FlowLayout::FlowLayout(QQuickItem *parent)
    : QQuickItem(parent)
{
}

QList<FlowLayout::Row> FlowLayout::rows(const QList<QSizeF> &sizes, qreal maxWidth, qreal spacing)
{
    QList<Row> lines(1);
    for (int i = 0; i < sizes.size(); ++i) {
        const QSizeF size = sizes.at(i);
        if (!lines.last().items.isEmpty() && lines.last().width + spacing + size.width() > maxWidth)
            lines.append(Row{});
        Row &line = lines.last();
        line.width = line.items.isEmpty() ? size.width() : line.width + spacing + size.width();
        line.height = std::max(line.height, size.height());
        line.items.append(i);
    }
    lines.removeIf([](const Row &line) { return line.items.isEmpty(); });
    return lines;
}

QSizeF FlowLayout::sizeThatFits(const QList<QSizeF> &sizes, qreal maxWidth, qreal spacing)
{
    const QList<Row> lines = rows(sizes, maxWidth, spacing);
    if (lines.isEmpty())
        return {0, 0};
    qreal width = 0;
    qreal height = spacing * (lines.size() - 1);
    for (const Row &line : lines) {
        width = std::max(width, line.width);
        height += line.height;
    }
    return {width, height};
}

void FlowLayout::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

QList<QQuickItem *> FlowLayout::laidOutChildren() const
{
    QList<QQuickItem *> items;
    for (QQuickItem *child : childItems()) {
        if (child->isVisible())
            items << child;
    }
    return items;
}

QSizeF FlowLayout::idealSize(QQuickItem *item)
{
    return {item->implicitWidth(), item->implicitHeight()};
}

void FlowLayout::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemChildAddedChange) {
        QQuickItem *child = value.item;
        connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        disconnect(value.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, value);
}

void FlowLayout::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void FlowLayout::updatePolish()
{
    const QList<QQuickItem *> items = laidOutChildren();
    QList<QSizeF> sizes;
    for (QQuickItem *item : items)
        sizes << idealSize(item);

    const qreal infinite = std::numeric_limits<qreal>::infinity();
    const QSizeF single = sizeThatFits(sizes, infinite, m_spacing);
    setImplicitWidth(single.width());
    // Placing follows the bounds; with no width given yet the flow is one line.
    const qreal bounds = widthValid() || width() > 0 ? width() : infinite;
    setImplicitHeight(sizeThatFits(sizes, bounds, m_spacing).height());

    qreal y = 0;
    for (const Row &line : rows(sizes, bounds, m_spacing)) {
        qreal x = 0;
        for (const int index : line.items) {
            QQuickItem *item = items.at(index);
            const QSizeF size = idealSize(item);
            item->setPosition({x, y});
            item->setSize(size);
            x += size.width() + m_spacing;
        }
        y += line.height + m_spacing;
    }
}
