/*
 * Loads an image by name and paints it centred in the item, clipped to rounded corners. A new name
 * or cache choice loads again through reload(); fill and radius only repaint the image already
 * held.
 */
#include "StoredImage.h"

#include "LocalImage.h"

#include <QPainter>
#include <QPainterPath>

StoredImage::StoredImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void StoredImage::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
    // While QML is still setting the properties nothing is loaded; componentComplete() then loads
    // once with the final name and cache choice.
    if (isComponentComplete())
        reload();
}

void StoredImage::setFill(bool fill)
{
    if (m_fill == fill)
        return;
    m_fill = fill;
    emit fillChanged();
    update();
}

void StoredImage::setCached(bool cached)
{
    if (m_cached == cached)
        return;
    m_cached = cached;
    emit cachedChanged();
    if (isComponentComplete())
        reload();
}

void StoredImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void StoredImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    reload();
}

void StoredImage::reload()
{
    m_image = m_name.isEmpty() ? QImage() : (m_cached ? LocalImage::cached(m_name) : LocalImage::load(m_name));
    emit imageChanged();
    update();
}

void StoredImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF box(width(), height());
    // A 400×200 image in a 100×100 box becomes 200×100 when filling, placed at x = −50 with the
    // clip cutting both sides, and 100×50 when fitted, placed at y = 25.
    const QSizeF scaled = QSizeF(m_image.size()).scaled(box, m_fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target(QPointF((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2), scaled);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), box), m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(clip);
    painter->drawImage(target, m_image);
}
