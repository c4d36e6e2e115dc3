/*
 * Draws the strip in paint(), reached in one of two ways: on the software scene graph
 * updatePaintNode() keeps a PaintedStrip that calls paint() with the window's painter, elsewhere
 * the base class paints into a texture. The setters store a value, signal and ask for a redraw,
 * and ignore a value already set.
 */
#include "ProgressStrip.h"
#include "PaintedRenderNode.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cmath>

namespace {

// On the CPU scene graph the strip paints straight into the window, as a rectangle item does,
// rather than into a texture of its own.
class PaintedStrip : public PaintedRenderNode
{
public:
    PaintedStrip(QQuickWindow *window, ProgressStrip *strip)
        : PaintedRenderNode(window)
        , m_strip(strip)
    {
    }

    QRectF bounds;

    void render(const RenderState *state) override
    {
        if (QPainter *painter = preparedPainter(state))
            m_strip->paint(painter);
    }
    StateFlags changedStates() const override { return {}; }
    // Promises that drawing stays within rect(), which is why bounds is refreshed on each node
    // update.
    RenderingFlags flags() const override { return BoundedRectRendering | DepthAwareRendering; }
    QRectF rect() const override { return bounds; }

private:
    ProgressStrip *m_strip;
};

} // namespace

ProgressStrip::ProgressStrip(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ProgressStrip::setFillWidth(qreal width)
{
    // Against 0 only 0 itself compares equal, so the first small step from an empty strip still
    // counts.
    if (qFuzzyCompare(m_fillWidth, width))
        return;
    m_fillWidth = width;
    emit fillWidthChanged();
    update();
}

void ProgressStrip::setBarColor(const QColor &color)
{
    if (m_bar == color)
        return;
    m_bar = color;
    emit colorsChanged();
    update();
}

void ProgressStrip::setTrackColor(const QColor &color)
{
    if (m_track == color)
        return;
    m_track = color;
    emit colorsChanged();
    update();
}

void ProgressStrip::paint(QPainter *painter)
{
    const qreal h = height();
    if (width() <= 0 || h <= 0)
        return;
    // The painter may be the window's own, so its state is put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // Whole points, as the scene graph rounds a rectangle's.
    const qreal radius = std::floor(h / 2);
    QColor track = m_track;
    // Scales the colour's own alpha: 0.5 becomes 0.04.
    track.setAlphaF(track.alphaF() * 0.08f);
    painter->setBrush(track);
    painter->drawRoundedRect(QRectF(0, 0, width(), h), radius, radius);
    if (m_fillWidth > 0) {
        // Like a rectangle's, the rounding shrinks to fit a fill narrower than the strip is high.
        const qreal fillRadius = std::floor(std::min(h, m_fillWidth) / 2);
        // Spans the fill, not the strip, so the plain bar colour sits at the fill's right end
        // whatever its width.
        QLinearGradient gradient(0, 0, m_fillWidth, 0);
        gradient.setColorAt(0, m_bar.lighter(115));
        gradient.setColorAt(1, m_bar);
        painter->setBrush(gradient);
        painter->drawRoundedRect(QRectF(0, 0, m_fillWidth, h), fillRadius, fillRadius);
    }
    painter->restore();
}

QSGNode *ProgressStrip::updatePaintNode(QSGNode *old, UpdatePaintNodeData *data)
{
    QQuickWindow *view = window();
    if (view->rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        return QQuickPaintedItem::updatePaintNode(old, data);
    if (width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<PaintedStrip *>(old);
    if (!node)
        node = new PaintedStrip(view, this);
    node->bounds = QRectF(0, 0, width(), height());
    // Colours and fill width live in the item, not the node, so the node must be marked dirty or a
    // change of them would not be redrawn.
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}
