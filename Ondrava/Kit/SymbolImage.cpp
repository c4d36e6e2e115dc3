/*
 * Paints a tinted SVG symbol, centred over an optional rounded backdrop. paint() works out the
 * size in device pixels and gets both pictures from one cache shared by all items, so a repeated
 * symbol is copied instead of rendered. The setters only store, signal and ask for a repaint. A
 * source, when set, takes the place of the symbol's own file.
 */
#include "SymbolImage.h"

#include "IconSystem.h"
#include "PaintedTexture.h"

#include <QCache>
#include <QMutex>
#include <QtMath>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

#include <functional>

namespace {

// Renderings by key, made once: symbols and tile backdrops repeat in every list row. paint()
// runs on each window's render thread, so the cache is shared under one lock.
QImage cachedImage(const QString &key, const std::function<QImage()> &draw)
{
    static QMutex lock;
    // Each entry has the default cost of 1, so up to 320 images are kept whatever their size.
    static QCache<QString, QImage> cache(320);
    const QMutexLocker locked(&lock);
    if (const QImage *hit = cache.object(key))
        return *hit;
    // Drawn under the lock, so two threads never render one key twice. `draw` must not call
    // cachedImage() itself: the mutex is not recursive and would deadlock.
    const QImage image = draw();
    cache.insert(key, new QImage(image));
    return image;
}

// A symbol's file rendered at `size` and tinted with `color`.
QImage rendered(const QString &file, const QSize &size, const QColor &color)
{
    // The key has to name everything the drawing depends on. The pixel ratio is not needed, as
    // `size` is in device pixels: 16 points at ratio 2 and 32 at ratio 1 share one image.
    const QString key = u"symbol|"_qs + file + u'|' + QString::number(size.width()) + u'x'
                        + QString::number(size.height()) + u'|' + color.name(QColor::HexArgb);
    return cachedImage(key, [&] {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QSvgRenderer renderer(file);
        // A file that cannot be rendered leaves the image transparent, and that result is cached
        // as well.
        if (renderer.isValid()) {
            QPainter painter(&image);
            const QSizeF natural = renderer.defaultSize().isEmpty() ? QSizeF(size) : QSizeF(renderer.defaultSize());
            // A 24×12 drawing in 32×32 pixels is fitted to 32×16 and starts at y = 8.
            QSizeF fitted = natural.scaled(QSizeF(size), Qt::KeepAspectRatio);
            renderer.render(&painter, QRectF(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted));
            // SourceIn keeps the coverage already drawn and replaces its colour, so the file's own
            // colours are lost and only its alpha shapes the symbol.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), color);
        }
        return image;
    });
}

// A rounded backdrop: its edge is rasterised with antialiasing, which for a tile hands its
// spans to Qt's thread pool, and every row that comes into view would do it again. Copied onto
// the item's cleared image it gives the same pixels.
QImage backdropImage(const QSizeF &size, qreal dpr, qreal radius, const QColor &color)
{
    const QString key = u"backdrop|"_qs + QString::number(size.width()) + u'x' + QString::number(size.height()) + u'@'
                        + QString::number(dpr) + u'r' + QString::number(radius) + u'|' + color.name(QColor::HexArgb);
    return cachedImage(key, [&] {
        // Rounded up so a fractional size keeps its last pixels: 10.5 points at ratio 1.5 is
        // 15.75, hence 16. With the ratio set on the image, the rectangle and radius below stay in
        // item units.
        QImage image(QSize(qCeil(size.width() * dpr), qCeil(size.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
        painter.end();
        return image;
    });
}

} // namespace

SymbolImage::SymbolImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(16, 16);
}

void SymbolImage::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    emit symbolChanged();
    update();
}

void SymbolImage::setSource(const QString &source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit symbolChanged();
    update();
}

void SymbolImage::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void SymbolImage::setBackdrop(const QColor &color)
{
    if (m_backdrop == color)
        return;
    m_backdrop = color;
    emit backdropChanged();
    update();
}

void SymbolImage::setBackdropRadius(qreal radius)
{
    if (qFuzzyCompare(m_backdropRadius, radius))
        return;
    m_backdropRadius = radius;
    emit backdropChanged();
    update();
}

void SymbolImage::setSymbolScale(qreal scale)
{
    if (qFuzzyCompare(m_symbolScale, scale))
        return;
    m_symbolScale = scale;
    emit backdropChanged();
    update();
}

bool SymbolImage::known() const
{
    return hasIcon(m_symbol);
}

void SymbolImage::paint(QPainter *painter)
{
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    if (m_backdrop.alpha() > 0)
        painter->drawImage(QPointF(0, 0), backdropImage(size(), dpr, m_backdropRadius, m_backdrop));
    const QSizeF side(width() * m_symbolScale, height() * m_symbolScale);
    // For an item 16 wide with scale 0.5 and ratio 2, the side is 8 and the rendering 16 pixels,
    // drawn at x = 4. At least one pixel is kept, since a QImage with an empty size is null and
    // cannot be painted on.
    const QSize pixels(qMax(1, qRound(side.width() * dpr)), qMax(1, qRound(side.height() * dpr)));
    QString file = m_source.isEmpty() ? iconSource(m_symbol) : m_source;
    if (file.startsWith(QLatin1String("qrc:")))
        file.remove(0, 3); // "qrc" → ":/…"
    QImage image = rendered(file, pixels, m_color);
    // Sets the ratio on this copy, which detaches from the cached image and leaves that unchanged.
    image.setDevicePixelRatio(dpr);
    painter->drawImage(QPointF((width() - side.width()) / 2, (height() - side.height()) / 2), image);
}

// Icons fade in with their screens' entrances.
QSGNode *SymbolImage::updatePaintNode(QSGNode *old, UpdatePaintNodeData *data)
{
    return PaintedTexture::withOneProgram(QQuickPaintedItem::updatePaintNode(old, data));
}
