/*
 * Keeps launch counts and last-launch times per application, and ranks search hits with them. The
 * constructor decodes the stored JSON into a hash; record() and removeFromRecent() change that
 * hash and write it back whole through save(). Ordering works on a Snapshot, so one fixed time
 * serves all comparisons of a sort. search() combines the match level with the snapshot's score.
 */
#include "LauncherUsage.h"

#include "AppDefaults.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

// Times are stored as seconds since 2001-01-01 00:00:00 UTC, as the stored form has always had them.
const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
// A hand-edited file is read within bounds: times within about three centuries of that date
// (well inside what a millisecond count holds), counts that are not negative.
constexpr double MaxSeconds = 1e10;

// All or nothing: one malformed entry discards the whole store, and the launcher starts with no
// usage. A missing "last" is valid and means the application is not in the recent row.
QHash<QString, LauncherUsage::Entry> decode(const QByteArray &data)
{
    QHash<QString, LauncherUsage::Entry> entries;
    // With exceptions turned off, broken JSON gives a discarded value, which fails the object test
    // below.
    const nlohmann::json root = nlohmann::json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (!root.is_object())
        return {};
    for (auto it = root.begin(); it != root.end(); ++it) {
        const nlohmann::json &value = it.value();
        if (!value.is_object())
            return {};
        const auto count = value.find("count");
        if (count == value.end() || !count->is_number_integer())
            return {};
        // The library keeps unsigned and signed integers apart, so each is checked in its own
        // type: too large for qint64 in the first, below zero in the second.
        if (count->is_number_unsigned() ? count->get<quint64>() > quint64(std::numeric_limits<qint64>::max())
                                        : count->get<qint64>() < 0)
            return {};
        LauncherUsage::Entry entry{count->get<qint64>(), std::nullopt};
        if (const auto last = value.find("last"); last != value.end()) {
            if (!last->is_number())
                return {};
            const double seconds = last->get<double>();
            if (!std::isfinite(seconds) || std::abs(seconds) > MaxSeconds)
                return {};
            entry.last = referenceDate.addMSecs(qint64(std::llround(seconds * 1000.0)));
        }
        entries.insert(QString::fromStdString(it.key()), entry);
    }
    return entries;
}

} // namespace

LauncherUsage::LauncherUsage(AppDefaults &defaults, QString key) : m_defaults(defaults), m_key(std::move(key))
{
    const QVariant stored = m_defaults.value(m_key);
    if (stored.isValid() && stored.typeId() != QMetaType::QStringList)
        m_entries = decode(stored.toByteArray());
}

void LauncherUsage::record(const QString &id, const QDateTime &when)
{
    // The latest launch leads the recent row even when two share a millisecond or the clock
    // went back: its time is kept after every other.
    QDateTime last = when;
    // One pass is enough in any hash order, because the time only rises and so stays after those
    // already passed. With a launch at 1000 ms and others at 1000 and 1005, it ends at 1006. The
    // application's own old time is skipped, as it is about to be replaced.
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it.key() != id && it->last && *it->last >= last)
            last = it->last->addMSecs(1);
    }
    Entry &entry = m_entries[id];
    entry.count += 1;
    entry.last = last;
    save();
}

void LauncherUsage::removeFromRecent(const QString &id)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end() || !it->last)
        return;
    // The count stays, so the application still scores for its launches in search; the next
    // record() brings it back to the recent row.
    it->last.reset();
    save();
}

void LauncherUsage::save()
{
    nlohmann::json root = nlohmann::json::object();
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        nlohmann::json entry = {{"count", it->count}};
        // Milliseconds become fractional seconds, and decode() rounds them back to the same
        // millisecond.
        if (it->last)
            entry["last"] = double(referenceDate.msecsTo(*it->last)) / 1000.0;
        root[it.key().toStdString()] = std::move(entry);
    }
    m_defaults.setValue(m_key, QByteArray::fromStdString(root.dump()));
}

QStringList LauncherUsage::Snapshot::recent(int limit) const
{
    QList<std::pair<QString, QDateTime>> launched;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it->last)
            launched.append({it.key(), *it->last});
    }
    std::stable_sort(launched.begin(), launched.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList ids;
    for (qsizetype i = 0; i < launched.size() && i < limit; ++i)
        ids << launched.at(i).first;
    return ids;
}

double LauncherUsage::Snapshot::score(const QString &id) const
{
    const auto it = entries.constFind(id);
    if (it == entries.cend())
        return 0;
    // Capping the count lets recent use compete with long habit: 12 launches, the last 2 days ago,
    // score 12 + 3 × 5 = 27, while 500 launches that ended a month ago score 50.
    double value = double(std::min<qint64>(it->count, 50));
    if (it->last) {
        const double days = double(it->last->msecsTo(now)) / 86400000.0;
        value += 3 * std::max(0.0, 7 - days);
    }
    return value;
}

namespace LauncherSearch {

QList<InstalledApp> search(const QList<InstalledApp> &apps, const QString &query, const LauncherUsage::Snapshot &usage)
{
    struct Hit
    {
        // Points into `apps`, which stays unchanged during the call, so sorting moves small
        // records and an application is copied just once, into the result.
        const InstalledApp *app;
        Level level;
        double score;
    };
    // The query is made ready once, not once per application.
    const PreparedQuery prepared = prepare(query);
    QList<Hit> hits;
    for (const InstalledApp &app : apps) {
        if (const auto level = match(prepared, app.keys))
            hits.append({&app, *level, usage.score(app.id)});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        if (a.level != b.level)
            return a.level > b.level;
        if (a.score != b.score)
            return a.score > b.score;
        return a.app->keys.sortKey < b.app->keys.sortKey;
    });
    QList<InstalledApp> result;
    result.reserve(hits.size());
    for (const Hit &hit : hits)
        result.append(*hit.app);
    return result;
}

} // namespace LauncherSearch
