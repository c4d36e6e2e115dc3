#include "FlatRects.h"
#include "PaintedRenderNode.h"

#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRectangleNode>
#include <QSGRendererInterface>

namespace {

// Rows per fill: below the height at which the raster engine splits a fill across threads.
constexpr int bandRows = 64;

class PaintedRects : public PaintedRenderNode
{
public:
    using PaintedRenderNode::PaintedRenderNode;

    QList<FlatRects::Part> parts;
    QRectF bounds;

    void render(const RenderState *state) override
    {
        QPainter *painter = preparedPainter(state);
        if (!painter)
            return;
        const QRegion *area = state->clipRegion();
        painter->setRenderHint(QPainter::Antialiasing, false);
        const QRectF areaInItem =
            matrix()->toTransform().inverted().mapRect(QRectF(area->boundingRect())).adjusted(-1, -1, 1, 1);
        for (const FlatRects::Part &part : std::as_const(parts)) {
            const QRectF shown = part.rect & areaInItem;
            // Band edges at the same places round the same way: the bands meet without a gap.
            for (qreal top = shown.top(); top < shown.bottom(); top += bandRows)
                painter->fillRect(QRectF(shown.left(), top, shown.width(), std::min<qreal>(bandRows, shown.bottom() - top)),
                                  part.color);
        }
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering | DepthAwareRendering; }
    QRectF rect() const override { return bounds; }
};

} // namespace

QSGNode *FlatRects::update(QQuickItem *item, QSGNode *old, const QList<Part> &parts)
{
    QQuickWindow *window = item->window();
    if (window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        auto *node = static_cast<PaintedRects *>(old);
        if (!node)
            node = new PaintedRects(window);
        node->parts = parts;
        // Parts may reach past the item (a shadow below it); the renderer draws nothing outside.
        QRectF bounds(0, 0, item->width(), item->height());
        for (const Part &part : parts)
            bounds |= part.rect;
        node->bounds = bounds;
        node->markDirty(QSGNode::DirtyMaterial);
        return node;
    }
    QSGNode *node = old ? old : new QSGNode;
    while (node->childCount() > parts.size()) {
        QSGNode *extra = node->lastChild();
        node->removeChildNode(extra);
        delete extra;
    }
    while (node->childCount() < parts.size())
        node->appendChildNode(window->createRectangleNode());
    QSGNode *child = node->firstChild();
    for (const Part &part : parts) {
        auto *rectangle = static_cast<QSGRectangleNode *>(child);
        rectangle->setRect(part.rect);
        rectangle->setColor(part.color);
        child = child->nextSibling();
    }
    return node;
}
