#pragma once

#include "GlobalSearch.h"
#include "LauncherSearch.h"
#include "MessageSearch.h"
#include "SearchKeys.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DataStore;
class Person;

// The records the global search reads, with their search keys and lowered extras, made once
// and kept until a save touches their model: a keystroke then matches prepared keys instead of
// reading the store and building every record's pinyin again. Main thread only; the sections
// may be built on a worker over a reader of their own (buildOffThread).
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
    // Builds the outdated sections on a worker over a reader, so that the next keystroke finds
    // them ready. A store in memory builds them at once.
    void warm(std::optional<qint64> selfPersonId);
    // From now on `gather` never reads the store itself: an outdated section is built on a
    // worker, its last form (or nothing) is matched meanwhile, and `built` is called once new
    // sections are in.
    void buildOffThread(std::function<void()> built);
    // A save of these models outdates the sections that show them; false when it outdates none.
    bool invalidate(const QSet<QString> &models);
    void invalidateAll();
    // Lets go of every section's records and keys (a build under way is not put in); the next
    // warm-up or keystroke builds them again.
    void release();
    // The records the sections hold now.
    qsizetype entryCount() const;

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

private:
    struct Section;
    enum Which { documents, people, reminders, memories, conversations, sectionCount };
    using Sections = QList<std::shared_ptr<Section>>;
    void follow(std::optional<qint64> selfPersonId);
    void outdate(Which which);
    QList<Which> staleSections() const;
    // Reads nothing but `store`, so that it may run on a worker over a reader.
    static Sections built(DataStore &store, const QList<Which> &which, const QString &language,
                          std::optional<qint64> self);
    static std::shared_ptr<Section> built(DataStore &store, Which which, const QString &language,
                                          std::optional<qint64> self,
                                          const std::function<const QList<std::shared_ptr<Person>> &()> &others);
    void startBuild();
    // Puts a finished build's sections in; `tell` calls `built` after.
    void installBuild(bool tell);

    DataStore &m_store;
    QString m_language;
    std::optional<qint64> m_self;
    Sections m_sections;
    // Bumped whenever a section is outdated: a build that began before is not put in its place.
    QList<quint64> m_versions;
    // The build on a worker, one at a time.
    struct Build
    {
        QList<Which> which;
        QList<quint64> versions;
        QFuture<Sections> made;
    };
    std::optional<Build> m_build;
    std::function<void()> m_built;
    bool m_starting = false;
    // Goes with the index, so that a build finishing later finds nobody to hand its sections to.
    std::unique_ptr<QObject> m_alive;
};
