#include "AppIconCache.h"

#include "AppCatalog.h"

#include <QFileInfo>
#include <QImageReader>
#include <QSet>

namespace {

const QString GenericIcon = QStringLiteral("application-x-executable");

// At most MaxSide a side, the aspect kept; a raster picture is never made larger, a drawing is
// drawn to fit.
QImage readFitting(QImageReader &reader)
{
    const QSize size = reader.size();
    const bool drawing = reader.format().startsWith("svg");
    // A huge or damaged picture gives the placeholder instead of memory and time.
    if (!drawing && (!size.isValid() || size.width() > 4096 || size.height() > 4096))
        return {};
    const QSize box(AppIconCache::MaxSide, AppIconCache::MaxSide);
    if (drawing)
        reader.setScaledSize(size.isValid() ? size.scaled(box, Qt::KeepAspectRatio).expandedTo({1, 1}) : box);
    else if (size.width() > box.width() || size.height() > box.height())
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo({1, 1}));
    return reader.read();
}

// The reader of the format the file's suffix names, alone: a reader that guesses the format asks
// every image-format plugin first, which loads them all with their libraries. Only a file that
// one cannot read (a wrong or missing suffix) is guessed at.
QImage readPicture(const QString &path)
{
    // A missing file is not guessed at either: guessing tries the name with every format's suffix.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QImageReader named(path, QFileInfo(path).suffix().toLower().toLatin1());
    named.setAutoDetectImageFormat(false);
    if (named.canRead())
        return readFitting(named);
    QImageReader guessed(path);
    return guessed.canRead() ? readFitting(guessed) : QImage();
}

} // namespace

AppIconCache::AppIconCache(const AppCatalog *catalog, QObject *parent)
    : QObject(parent), m_catalog(catalog), m_theme(DesktopIconTheme::Settings::current())
{
    m_worker.setMaxThreadCount(1);
    m_worker.setThreadPriority(QThread::LowPriority);
    // Its thread ends soon after a batch: an SVG icon with text loads font faces into that
    // thread's own font cache, which an idle thread would keep.
    m_worker.setExpiryTimeout(WorkerIdleMs);
    if (m_catalog) {
        connect(m_catalog, &AppCatalog::scanApplied, this, [this] {
            QStringList ids;
            ids.reserve(m_catalog->apps().size());
            for (const InstalledApp &app : m_catalog->apps())
                ids << app.id;
            prefetch(ids);
        });
    }
}

AppIconCache::~AppIconCache()
{
    m_stopping = true;
    m_worker.clear();
    m_worker.waitForDone();
}

QImage AppIconCache::load(const QString &icon, const DesktopIconTheme::Settings &theme)
{
    if (icon.isEmpty())
        return {};
    return readPicture(QFileInfo(icon).isAbsolute() ? icon : DesktopIconTheme::iconPath(icon, MaxSide, theme));
}

QString AppIconCache::keyOf(const QString &appId) const
{
    const QString name = m_catalog ? m_catalog->iconName(appId) : QString();
    return name.isEmpty() ? GenericIcon : name;
}

QImage AppIconCache::cached(const QString &key) const
{
    QMutexLocker lock(&m_lock);
    const QImage *image = m_cache.object(key);
    return image ? *image : QImage();
}

QImage AppIconCache::read(const QString &key)
{
    QMutexLocker reading(&m_reading);
    // Another thread may have read it while this one waited.
    if (QImage image = cached(key); !image.isNull())
        return image;
    QImage image = load(key, m_theme);
    if (image.isNull() && key != GenericIcon)
        image = load(GenericIcon, m_theme);
    if (image.isNull()) {
        image = QImage(MaxSide, MaxSide, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x7F, 0xB8, 0xA4));
    }
    QMutexLocker lock(&m_lock);
    m_cache.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    return image;
}

QImage AppIconCache::icon(const QString &appId)
{
    const QString key = keyOf(appId);
    if (QImage image = cached(key); !image.isNull())
        return image;
    return read(key);
}

bool AppIconCache::contains(const QString &appId) const
{
    const QString key = keyOf(appId);
    QMutexLocker lock(&m_lock);
    return m_cache.contains(key);
}

void AppIconCache::prefetch(const QStringList &appIds)
{
    QStringList keys;
    QSet<QString> seen;
    for (const QString &id : appIds) {
        const QString key = keyOf(id);
        if (!seen.contains(key) && cached(key).isNull())
            keys << key;
        seen.insert(key);
    }
    if (keys.isEmpty())
        return;
    m_worker.start([this, keys] {
        for (const QString &key : keys) {
            if (m_stopping)
                return;
            if (cached(key).isNull())
                read(key);
        }
    });
}
