/*
 * Hands the cached icon of an application id to QML, or a transparent square when there is none.
 */
#include "AppIconProvider.h"

#include "AppIconCache.h"

AppIconProvider::AppIconProvider(AppIconCache *icons) : QQuickImageProvider(QQuickImageProvider::Image), m_icons(icons)
{
}

// The requested size is ignored; the picture keeps its cached size.
QImage AppIconProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    QImage image = m_icons ? m_icons->icon(id) : QImage();
    if (image.isNull()) {
        image = QImage(AppIconCache::MaxSide, AppIconCache::MaxSide, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    if (size)
        *size = image.size();
    return image;
}
