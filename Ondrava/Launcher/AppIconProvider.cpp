#include "AppIconProvider.h"

#include "AppCatalog.h"

#include <QFileInfo>
#include <QIcon>
#include <QImageReader>

AppIconProvider::AppIconProvider(const AppCatalog *catalog)
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
    , m_catalog(catalog)
{
}

QImage AppIconProvider::load(const QString &icon)
{
    if (icon.isEmpty())
        return {};
    if (QFileInfo(icon).isAbsolute()) {
        QImageReader reader(icon);
        const QSize size = reader.size();
        // A huge or damaged picture gives the placeholder instead of memory and time.
        if (!size.isValid() || size.width() > 4096 || size.height() > 4096) {
            if (!icon.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
                return {};
        }
        reader.setScaledSize(QSize(MaxSide, MaxSide));
        return reader.read();
    }
    const QIcon themed = QIcon::fromTheme(icon);
    return themed.isNull() ? QImage() : themed.pixmap(MaxSide, MaxSide).toImage();
}

QImage AppIconProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    QMutexLocker lock(&m_lock);
    if (const QImage *cached = m_cache.object(id)) {
        if (size)
            *size = cached->size();
        return *cached;
    }
    lock.unlock();
    QImage image = load(m_catalog ? m_catalog->iconName(id) : QString());
    if (image.isNull())
        image = load(QStringLiteral("application-x-executable"));
    if (image.isNull()) {
        image = QImage(MaxSide, MaxSide, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x7F, 0xB8, 0xA4));
    }
    lock.relock();
    m_cache.insert(id, new QImage(image));
    if (size)
        *size = image.size();
    return image;
}
