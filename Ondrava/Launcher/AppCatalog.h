#pragma once

#include "InstalledApp.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <optional>

class QFileSystemWatcher;

// The applications installed for this user: the XDG desktop entries of the data folders,
// scanned off the GUI thread and rescanned when a folder changes.
class AppCatalog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY appsChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged)

public:
    struct Scan
    {
        QList<InstalledApp> apps;
        // False when a folder that exists could not be listed: what it holds is unknown, so
        // nothing may be taken as uninstalled because of this scan.
        bool complete = true;
        // The Icon value of each application that names one.
        QHash<QString, QString> icons;
        // Made on the worker when the list differs from the one shown: its row of each id.
        bool changed = true;
        QHash<QString, qsizetype> rows;
        // The same applications in the launcher's name order.
        QList<InstalledApp> byName;
    };

    // `folders` in order of precedence; the desktop's own when empty.
    explicit AppCatalog(QStringList folders = {}, QObject *parent = nullptr);
    ~AppCatalog() override;

    const QList<InstalledApp> &apps() const { return m_apps; }
    // The applications in name order (`InstalledApp::sortAlphabetically`), sorted on the worker.
    const QList<InstalledApp> &appsByName() const { return m_byName; }
    int count() const { return int(m_apps.size()); }
    std::optional<InstalledApp> app(const QString &id) const;
    bool scanning() const { return m_scanning; }
    bool rescanRequested() const { return m_rescanRequested; }
    bool lastScanComplete() const { return m_lastComplete; }
    // The entry's Icon value: a theme name or a file path; empty when it names none.
    QString iconName(const QString &id) const;

    // The first scan and the folder watch; once.
    void startQuery();
    // Scans when never scanned, when the last scan is `maxAgeSeconds` old or older, or when empty.
    void refresh(double maxAgeSeconds);
    // Scans now, or once more after the running scan.
    void rescan();

    // The scan itself: a function of the folders and the files in them.
    static Scan scan(const QStringList &folders);
    static InstalledApp appFrom(const struct DesktopApplicationEntry &entry);
    // The first main category as a launcher category key; none for others.
    static std::optional<QString> categoryKey(const QStringList &categories);

signals:
    void appsChanged();
    void scanningChanged();
    // Every applied scan, changed or not.
    void scanApplied(bool complete);

private:
    void apply(const Scan &result);
    void watchFolders();

    QStringList m_folders;
    QList<InstalledApp> m_apps;
    QList<InstalledApp> m_byName;
    // Row of each id in m_apps: the launcher looks applications up by id for every tile.
    QHash<QString, qsizetype> m_rows;
    QHash<QString, QString> m_icons;
    mutable QMutex m_iconLock;
    std::optional<QDateTime> m_lastScan;
    bool m_scanning = false;
    bool m_rescanRequested = false;
    bool m_lastComplete = true;
    bool m_started = false;
    QFutureWatcher<Scan> m_watcher;
    QFileSystemWatcher *m_fileWatcher = nullptr;
    QTimer m_settle;
};
