#include "AmbientMesh.h"
#include "PaintedRenderNode.h"
#include "PaintedTexture.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cmath>

namespace {

constexpr qint64 kReferenceEpochSeconds = 978307200; // 2001-01-01T00:00:00Z
constexpr int kRaster = 64;                          // the mesh is smooth; a small raster suffices
constexpr int kSteps = 16;                           // subdivisions per patch side

QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

double smoothStep(double t)
{
    return t * t * (3 - 2 * t);
}

QPointF lerp(const QPointF &a, const QPointF &b, double t)
{
    return a + (b - a) * t;
}

// Window rows per strip of the backdrop on the CPU scene graph. Qt's raster engine hands a
// stretched image over an area of more than about a hundred rows (unless the area is one
// rectangle) to its thread pool in slices and waits for them: at every scroll frame the interface
// thread then sleeps until those threads are woken and run, which on a busy machine takes longer
// than the drawing. Strips of this height stay below that even where the area to redraw is two
// pieces side by side, and a change over the backdrop redraws (and flushes to the screen) only
// the strips under it.
constexpr int kStripRows = 32;

// One strip of the stretched texture: the whole texture is stretched over the item and clipped to
// the strip, so the strips meet without a seam.
class BackdropStrip : public PaintedRenderNode
{
public:
    using PaintedRenderNode::PaintedRenderNode;

    QImage texture;
    QSizeF size;
    QRectF strip;
    // Covering all it draws over: the renderer then skips what lies under it (the window's clear).
    bool opaque = false;

    void render(const RenderState *state) override
    {
        QPainter *painter = preparedPainter(state);
        if (!painter)
            return;
        // Unfiltered, as the scene graph's painter node stretched it: the look stays as it was.
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->drawImage(QRectF(QPointF(0, 0), size), texture);
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override
    {
        return BoundedRectRendering | DepthAwareRendering | (opaque ? OpaqueRendering : RenderingFlags());
    }
    QRectF rect() const override { return strip; }
};

} // namespace

AmbientMesh::AmbientMesh(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_time(referenceSeconds(QDateTime::currentMSecsSinceEpoch()))
{
    // The mesh is painted into a texture of the raster's size and the scene graph stretches it
    // over the item: no full-size image is painted, copied and drawn again at every frame.
    setTextureSize(QSize(kRaster, kRaster));
    m_timer.setInterval(1000 / 24);
    connect(&m_timer, &QTimer::timeout, this, &AmbientMesh::tick);
    wake();
}

double AmbientMesh::referenceSeconds(qint64 msecsSinceEpoch)
{
    return double(msecsSinceEpoch) / 1000.0 - double(kReferenceEpochSeconds);
}

std::array<QPointF, 9> AmbientMesh::meshPoints(double t)
{
    const double p = t / 7.0;
    auto at = [](double amplitude, double radians) { return 0.5f + float(amplitude) * float(std::sin(radians)); };
    return {QPointF(0, 0),
            QPointF(at(0.08, p), 0),
            QPointF(1, 0),
            QPointF(0, at(0.08, p + 1)),
            QPointF(at(0.12, p + 2), at(0.12, p + 3)),
            QPointF(1, at(0.08, p + 4)),
            QPointF(0, 1),
            QPointF(at(0.08, p + 5), 1),
            QPointF(1, 1)};
}

std::array<QColor, 9> AmbientMesh::meshColors(bool dark)
{
    const QColor base = dark ? QColor(15, 17, 16) : QColor(247, 246, 242);
    const QColor green = dark ? QColor(29, 58, 48) : QColor(217, 232, 224);
    const QColor warm = dark ? QColor(42, 38, 32) : QColor(243, 230, 214);
    const QColor centre = dark ? QColor(23, 32, 29) : QColor(232, 238, 240);
    return {green, base, warm, base, centre, base, warm, base, green};
}

void AmbientMesh::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit darkChanged();
    update();
    wake();
}

void AmbientMesh::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    emit pausedChanged();
    if (paused)
        updateRunning();
    else
        wake();
}

void AmbientMesh::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    emit reduceMotionChanged();
    if (reduceMotion) {
        m_time = 0;
        emit timeChanged();
        update();
        updateRunning();
    } else {
        m_time = referenceSeconds(QDateTime::currentMSecsSinceEpoch());
        emit timeChanged();
        update();
        wake();
    }
}

bool AmbientMesh::canDrift() const
{
    return !m_paused && !m_reduceMotion && isVisible() && window() && window()->isVisible();
}

void AmbientMesh::wake()
{
    m_drift.start();
    updateRunning();
}

void AmbientMesh::updateRunning()
{
    const bool run = canDrift() && m_drift.isValid() && m_drift.elapsed() < driftMilliseconds;
    if (run == m_timer.isActive())
        return;
    if (run) {
        m_lastTick.start();
        m_timer.start();
    } else {
        m_timer.stop();
    }
    emit runningChanged();
}

void AmbientMesh::tick()
{
    // The drift goes on from where it held, so that waking never jumps.
    m_time += double(m_lastTick.restart()) / 1000.0;
    emit timeChanged();
    const auto points = meshPoints(m_time);
    for (qsizetype i = 0; i < qsizetype(points.size()); ++i) {
        const QPointF moved = points[std::size_t(i)] - m_drawnPoints[std::size_t(i)];
        if (std::max(std::abs(moved.x()), std::abs(moved.y())) * kRaster >= 1) {
            m_drawnPoints = points;
            update();
            break;
        }
    }
    updateRunning();
}

void AmbientMesh::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        disconnect(m_windowVisibility);
        if (value.window)
            m_windowVisibility = connect(value.window, &QWindow::visibleChanged, this, [this](bool visible) {
                if (visible)
                    wake();
                else
                    updateRunning();
            });
        wake();
    } else if (change == ItemVisibleHasChanged) {
        if (value.boolValue)
            wake();
        else
            updateRunning();
    }
}

void AmbientMesh::paint(QPainter *painter)
{
    const auto points = meshPoints(m_time);
    m_drawnPoints = points;
    const auto colors = meshColors(m_dark);
    QImage raster(kRaster, kRaster, QImage::Format_RGB32);
    raster.fill(colors[4]);
    {
        QPainter p(&raster);
        p.setPen(Qt::NoPen);
        p.scale(kRaster, kRaster);
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 2; ++col) {
                const int i00 = row * 3 + col, i01 = i00 + 1, i10 = i00 + 3, i11 = i00 + 4;
                auto position = [&](double u, double v) {
                    return lerp(lerp(points[i00], points[i01], u), lerp(points[i10], points[i11], u), v);
                };
                auto color = [&](double u, double v) {
                    return mix(mix(colors[i00], colors[i01], smoothStep(u)), mix(colors[i10], colors[i11], smoothStep(u)), smoothStep(v));
                };
                for (int a = 0; a < kSteps; ++a) {
                    for (int b = 0; b < kSteps; ++b) {
                        const double u0 = double(b) / kSteps, u1 = double(b + 1) / kSteps;
                        const double v0 = double(a) / kSteps, v1 = double(a + 1) / kSteps;
                        const QPointF quad[4] = {position(u0, v0), position(u1, v0), position(u1, v1), position(u0, v1)};
                        p.setBrush(color((u0 + u1) / 2, (v0 + v1) / 2));
                        p.drawPolygon(quad, 4);
                    }
                }
            }
        }
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, width(), height()), raster);
}

QSGNode *AmbientMesh::updatePaintNode(QSGNode *old, UpdatePaintNodeData *data)
{
    QQuickWindow *view = window();
    if (view->rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        // The symbols' texture program, so that a screen draws its textures with one.
        return PaintedTexture::withOneProgram(QQuickPaintedItem::updatePaintNode(old, data));
    const QSize size(qRound(width()), qRound(height()));
    if (size.isEmpty()) {
        delete old;
        return nullptr;
    }
    // The texture as the scene graph's painter node paints it: cleared, then painted scaled.
    const bool repaint = m_texture.isNull() || m_textureTime != m_time || m_textureDark != m_dark || m_textureFor != size;
    if (repaint) {
        m_texture = QImage(textureSize(), QImage::Format_ARGB32_Premultiplied);
        m_texture.fill(Qt::transparent);
        QPainter painter(&m_texture);
        painter.scale(qreal(m_texture.width()) / size.width(), qreal(m_texture.height()) / size.height());
        paint(&painter);
        painter.end();
        m_textureOpaque = true;
        for (int y = 0; y < m_texture.height() && m_textureOpaque; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(m_texture.constScanLine(y));
            for (int x = 0; x < m_texture.width(); ++x)
                m_textureOpaque = m_textureOpaque && qAlpha(line[x]) == 255;
        }
        m_textureTime = m_time;
        m_textureDark = m_dark;
        m_textureFor = size;
    }
    QSGNode *node = old ? old : new QSGNode;
    const int strips = (size.height() + kStripRows - 1) / kStripRows;
    while (node->childCount() > strips) {
        QSGNode *extra = node->lastChild();
        node->removeChildNode(extra);
        delete extra;
    }
    while (node->childCount() < strips)
        node->appendChildNode(new BackdropStrip(view));
    int top = 0;
    for (QSGNode *child = node->firstChild(); child; child = child->nextSibling(), top += kStripRows) {
        auto *strip = static_cast<BackdropStrip *>(child);
        const QRectF rect(0, top, size.width(), std::min(kStripRows, size.height() - top));
        if (!repaint && strip->strip == rect && !strip->texture.isNull())
            continue;
        strip->texture = m_texture;
        strip->size = size;
        strip->strip = rect;
        strip->opaque = m_textureOpaque;
        strip->markDirty(QSGNode::DirtyMaterial);
    }
    return node;
}
