#pragma once

#include "FilingCoordinator.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class AppDefaults;
class DataStore;
class Notifier;

// Watches the Downloads folder, once the user switched it on, and offers new files whose
// names look like a statement, an itinerary or a document through a notification, or in the
// inbox where no notification service runs. Names only: nothing is opened before the user
// accepts, and then the file goes to filing like a drop.
class DownloadsWatcher : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    // Whether the user has been told what the watcher does (the first switch-on asks first).
    Q_PROPERTY(bool accessRequested READ accessRequested NOTIFY accessRequestedChanged)

public:
    static constexpr int kNamesKept = 2000;
    static constexpr int kDebounceMs = 2000;

    DownloadsWatcher(AppDefaults &defaults, Notifier *notifier, FilingCoordinator *filing, DataStore *store,
                     QString directory, QObject *parent = nullptr);

    // Called once for each file offered; posts the suggestion by default.
    std::function<void(const QUrl &, FileKind)> notify;

    bool enabled() const;
    void setEnabled(bool on);
    bool accessRequested() const;
    // The user agreed to the explanation: recorded, then the watcher is switched on.
    Q_INVOKABLE void requestAccess();

    QString directory() const { return m_directory; }
    bool isWatching() const { return m_watching; }

    void start();
    void stop();
    // The names offered.
    QStringList scan();
    void post(const QUrl &url, FileKind kind);
    // The user answered a suggestion: anything but a dismissal files it; the name is never
    // offered again.
    void respond(const QString &path, const QString &action);

signals:
    void enabledChanged();
    void accessRequestedChanged();

private:
    QStringList listNames() const;
    void scheduleScan();
    QSet<QString> stored(const QString &key) const;
    void store(const QString &key, const QSet<QString> &names, const QSet<QString> &keep);
    void offerInInbox(const QString &path, const QString &title, const QString &body);

    AppDefaults &m_defaults;
    Notifier *m_notifier;
    FilingCoordinator *m_filing;
    DataStore *m_store;
    QString m_directory;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QTimer m_debounce;
    bool m_watching = false;
};
