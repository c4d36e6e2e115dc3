#pragma once

#include "GlobalSearch.h"
#include "LauncherSearch.h"
#include "MessageSearch.h"
#include "SearchKeys.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DataStore;
class Person;

// The records the global search reads, with their search keys and lowered extras, made once
// and kept until a save touches their model: a keystroke then matches prepared keys instead of
// reading the store and building every record's pinyin again. Main thread only.
class GlobalSearchIndex
{
public:
    explicit GlobalSearchIndex(DataStore &store);
    ~GlobalSearchIndex();

    // The five sections in list order, each cut to `limit`; empty for a blank query. A
    // conversation whose title does not match is found by `messages` (matches of its messages
    // for the same query), below every title match, with the matched text shown.
    QList<SearchHit> gather(const QString &query, int limit, std::optional<qint64> selfPersonId,
                            const QList<MessageSearch::Match> &messages = {});
    // Reads the outdated sections now and makes their keys on a worker, so that the next
    // keystroke finds them ready.
    void warm(std::optional<qint64> selfPersonId);
    // A save of these models outdates the sections that show them; false when it outdates none.
    bool invalidate(const QSet<QString> &models);
    void invalidateAll();

    // One record's match data: its names' keys (none without a name) and its lowered extras.
    struct Entry
    {
        QStringList names;
        SearchKeys keys;
        bool named = false;
        QStringList extras;
        int bonus = 0;
    };
    // A record's rank against a query: its name's level above 10, or 1 for an extra only.
    static std::optional<int> score(const Entry &entry, const LauncherSearch::PreparedQuery &query,
                                    const QString &loweredQuery);
    static Entry entry(const QStringList &names, const QStringList &extras, int bonus = 0);
    // The same without its keys yet.
    static Entry pendingEntry(const QStringList &names, const QStringList &extras, int bonus = 0);

private:
    struct Section;
    enum Which { documents, people, reminders, memories, conversations, sectionCount };
    void follow(std::optional<qint64> selfPersonId);
    void buildStale();
    // `others`: the people other than the user, read once for the sections that list them.
    void build(Which which, const std::function<const QList<std::shared_ptr<Person>> &()> &others);
    void installKeys();

    DataStore &m_store;
    QString m_language;
    std::optional<qint64> m_self;
    QList<std::shared_ptr<Section>> m_sections;
    // Keys being made on a worker for these sections' entries, in order.
    struct Keys
    {
        QList<std::shared_ptr<Section>> sections;
        QFuture<QList<SearchKeys>> made;
    };
    std::optional<Keys> m_keys;
};
