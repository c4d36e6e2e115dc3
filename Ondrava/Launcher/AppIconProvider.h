#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>

class AppCatalog;

// "image://appicon/<application id>": the entry's icon from the icon theme or its file, at most
// 128 × 128, decoded on the image loader's thread and cached; the generic application icon when
// the entry names none or it cannot be read.
class AppIconProvider : public QQuickImageProvider
{
public:
    static constexpr int MaxSide = 128;

    explicit AppIconProvider(const AppCatalog *catalog);
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The icon of an Icon value; a null image when it names nothing readable.
    static QImage load(const QString &icon);

private:
    const AppCatalog *m_catalog;
    QMutex m_lock;
    QCache<QString, QImage> m_cache{256};
};
