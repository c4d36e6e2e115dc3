#include "RowSeparators.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGRectangleNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>

#include <cmath>

namespace {

// On the CPU scene graph: the lines painted in one pass as one part, with the item's whole
// rectangle as its changed area. On other back ends each line is a rectangle node, which
// those back ends batch anyway.
class PaintedSeparators : public QSGRenderNode
{
public:
    explicit PaintedSeparators(QQuickWindow *window)
        : m_window(window)
    {
    }

    QList<QRect> lines;
    QColor color;
    QRectF bounds;

    void render(const RenderState *state) override
    {
        auto *painter = static_cast<QPainter *>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        // The area to draw, in window coordinates, so it is set before the item's transform.
        // Empty when the item lies wholly outside its clip: nothing to draw then.
        const QRegion *area = state->clipRegion();
        if (!painter || !area || area->isEmpty())
            return;
        painter->setClipRegion(*area, Qt::ReplaceClip);
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        painter->setRenderHint(QPainter::Antialiasing, false);
        for (const QRect &line : std::as_const(lines))
            painter->fillRect(line, color);
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering | DepthAwareRendering; }
    QRectF rect() const override { return bounds; }

private:
    QQuickWindow *m_window;
};

bool drawsOnCpu(QQuickWindow *window)
{
    return window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

} // namespace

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
    QQuickWindow *view = window();
    const QList<QRect> shown = lines();
    if (drawsOnCpu(view)) {
        auto *node = static_cast<PaintedSeparators *>(old);
        if (!node)
            node = new PaintedSeparators(view);
        node->lines = shown;
        node->color = m_color;
        node->bounds = QRectF(0, 0, width(), height());
        node->markDirty(QSGNode::DirtyMaterial);
        return node;
    }
    QSGNode *node = old ? old : new QSGNode;
    while (node->childCount() > shown.size()) {
        QSGNode *extra = node->lastChild();
        node->removeChildNode(extra);
        delete extra;
    }
    while (node->childCount() < shown.size())
        node->appendChildNode(view->createRectangleNode());
    QSGNode *child = node->firstChild();
    for (const QRect &line : shown) {
        auto *rectangle = static_cast<QSGRectangleNode *>(child);
        rectangle->setRect(line);
        rectangle->setColor(m_color);
        child = child->nextSibling();
    }
    return node;
}
