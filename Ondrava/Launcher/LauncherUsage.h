#pragma once

#include "InstalledApp.h"
#include "LauncherSearch.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppDefaults;

// How often and how recently each application was launched from the launcher, kept in the user
// defaults under "launcher.usage"; it fills the recent row and orders equally good matches.
class LauncherUsage
{
public:
    struct Entry
    {
        qint64 count = 0;
        std::optional<QDateTime> last; // none once taken out of the recent row

        bool operator==(const Entry &other) const = default;
    };

    // What one ordering reads: the entries and one clock for every comparison.
    struct Snapshot
    {
        QHash<QString, Entry> entries;
        QDateTime now;

        // Most recently launched first, at most `limit`.
        QStringList recent(int limit) const;
        // min(count, 50) plus 3 × (7 − days since the last launch) while that is positive.
        double score(const QString &id) const;
    };

    LauncherUsage(AppDefaults &defaults, QString key);

    const QHash<QString, Entry> &entries() const { return m_entries; }
    Snapshot snapshot(const QDateTime &now = QDateTime::currentDateTimeUtc()) const { return {m_entries, now}; }

    void record(const QString &id, const QDateTime &when);
    void removeFromRecent(const QString &id);
    void save();

private:
    AppDefaults &m_defaults;
    QString m_key;
    QHash<QString, Entry> m_entries;
};

namespace LauncherSearch {

// Every matching application, best level first, then the higher usage score, then sort key.
QList<InstalledApp> search(const QList<InstalledApp> &apps, const QString &query, const LauncherUsage::Snapshot &usage);

} // namespace LauncherSearch
