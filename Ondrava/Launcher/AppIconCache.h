#pragma once

#include "DesktopIconTheme.h"

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QThreadPool>

#include <atomic>

class AppCatalog;

// The icons of the installed applications, read once at most 128 × 128 and kept for the
// process, by the entry's Icon value: read for a tile when it is first shown, and read ahead on a
// worker of low priority after every scan, so that the launcher's tiles usually find theirs ready.
// The generic application icon stands for an entry that names none or one that cannot be read.
class AppIconCache : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxSide = 128;
    // How long the reading thread waits for more work before it ends.
    static constexpr int WorkerIdleMs = 500;

    explicit AppIconCache(const AppCatalog *catalog, QObject *parent = nullptr);
    ~AppIconCache() override;

    // Any thread: the application's icon, read now when it is not in memory.
    QImage icon(const QString &appId);
    // Any thread: whether the application's icon is in memory.
    bool contains(const QString &appId) const;
    // The icons of these applications not yet in memory, read on the worker; returns at once.
    void prefetch(const QStringList &appIds);

    // The icon of an Icon value (a theme name or a file path); null when it names nothing readable.
    // Any thread, with the icon theme's settings taken on the interface thread.
    static QImage load(const QString &icon, const DesktopIconTheme::Settings &theme);

private:
    QString keyOf(const QString &appId) const;
    QImage cached(const QString &key) const;
    QImage read(const QString &key);

    const AppCatalog *m_catalog;
    // Taken when the cache is made, on the interface thread: the reads run on a worker.
    const DesktopIconTheme::Settings m_theme;
    mutable QMutex m_lock;
    // One read at a time: a tile that asks for the icon the worker is reading waits for it
    // rather than reading it again.
    QMutex m_reading;
    // By cost in KiB: a few hundred applications' icons fit, a folder of thousands cannot take
    // all the memory.
    QCache<QString, QImage> m_cache{64 * 1024};
    QThreadPool m_worker;
    std::atomic_bool m_stopping{false};
};
