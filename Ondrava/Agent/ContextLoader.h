#pragma once

#include "SelfPerson.h"
#include "Day.h"
#include "PlanDigest.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ConfigResolver;
class UserPreferences;
struct FetchDescriptor;
class DataStore;
class QObject;

// What the model is told about the user's records for one day. Texts are Chinese.
struct Snapshot
{
    QStringList profile;
    QStringList upcoming;
    std::optional<QString> finance;
    std::optional<QString> mood;
    QStringList goals;
    QStringList cards;
    QStringList people;
    QStringList plans;
    QStringList schedule;
    QStringList health;
    // The upcoming lines most urgent first (overdue payments, then what comes soonest, then
    // documents expired most recently), as indexes into `upcoming`: which go first when the
    // prompt must be short.
    QList<qsizetype> upcomingByUrgency;
    // The people past the ones `people` names.
    qint64 peopleLeftOut = 0;
};

namespace agentcontext {

// The ids of at most `limit` texts that share words with the query, best first.
struct TextMatchDoc
{
    qint64 id = 0;
    QString text;
    int importance = 1;
    QDateTime updatedAt;
    // Where the text's tokens are kept once cut, for a caller that keeps its documents.
    std::shared_ptr<std::optional<QSet<QString>>> tokens;
};

} // namespace agentcontext

using RecalledMemory = std::pair<qint64, QString>;

// Who the assistant is and whom it serves.
struct Persona
{
    QString name;
    QString userName;
    QString personality;
    QString realName;

    QString render(const Snapshot &snapshot, const QList<RecalledMemory> &memories, const QDateTime &now,
                   bool canSearch, const QString &language) const;
};

// Builds the system prompt of every model request from the settings and the records.
// Main thread only; reads afresh on every call, except the memories (see below).
class ContextLoader
{
public:
    // The calendar lines of a day, read off the GUI thread (a calendar folder may be slow or hostile).
    using ScheduleFn = std::function<QCoro::Task<QStringList>(Day)>;
    // Reads only the store it is handed: it may run on a worker over a reader of its own.
    using PlanItemsFn = std::function<QList<PlanDigestItem>(DataStore &, const Day &)>;

    // `planItems`: the repayment plans computed for a day; none, no plans are known.
    ContextLoader(DataStore &store, UserPreferences &settings, const ConfigResolver &configs,
                  const SelfPerson &selfPerson, ScheduleFn schedule, PlanItemsFn planItems = {});
    ~ContextLoader();
    ContextLoader(const ContextLoader &) = delete;
    ContextLoader &operator=(const ContextLoader &) = delete;

    QString systemPrompt(const QString &query) const;
    // The same prompt for a model round: the records are read on a worker over a connection of
    // its own, the calendars and the memories' ranking on worker threads too (thousands of
    // memories take longer than a frame). `systemPrompt` has no calendar lines.
    QCoro::Task<QString> roundPrompt(QString query) const;
    Persona persona() const;
    // Everything but the calendar lines, which only the prompts read (scheduleLines).
    Snapshot snapshot(const Day &today) const;
    QCoro::Task<QStringList> scheduleLines(Day today) const;
    QList<RecalledMemory> recallMemories(const QString &query, int limit) const;
    static std::pair<QStringList, QStringList> planDigest(const QList<PlanDigestItem> &items, QStringList upcoming,
                                                          const Day &today);
    // The due lines of the digest, each with the days until it is due (negative: overdue).
    static QList<std::pair<QString, qint64>> planDues(const QList<PlanDigestItem> &items, const Day &today);
    static QStringList planLines(const QList<PlanDigestItem> &items);
    // What the prompt carries of the records of a store that grows for years: about as many
    // characters as its fixed text (`budget`, headings included), taken a line of each section
    // at a time, most relevant first, so no section crowds out the others. A section cut short
    // ends with a line that says how many more there are and which tool lists them.
    static void fitToBudget(Snapshot &snapshot, QList<RecalledMemory> &memories, int budget = kRecordsBudget);
    static constexpr int kRecordsBudget = 1'300;

private:
    friend class ContextLoaderTest;

    // What the snapshot takes from the settings and the hooks, read on the main thread.
    struct SnapshotInputs
    {
        std::optional<qint64> selfId;
        double monthlyBudget = 0;
        PlanItemsFn planItems;
    };
    // Reads nothing but `store`, so that it may run on a worker over a reader.
    static Snapshot snapshotOf(DataStore &store, const Day &today, const SnapshotInputs &inputs);

    // What recall reads of every memory, in the store's order. Every round asks for it and there
    // may be thousands, so it is kept until a memory is inserted, changed or deleted.
    struct MemoryRow
    {
        qint64 id = 0;
        QString content;
        int importance = 0;
        QDateTime updatedAt;
        qint64 updatedMs = 0;
        std::shared_ptr<std::optional<QSet<QString>>> tokens = std::make_shared<std::optional<QSet<QString>>>();
    };
    struct MemoryCache
    {
        QList<MemoryRow> rows;
        QList<agentcontext::TextMatchDoc> docs;
        QList<qint64> important; // importance 5 or more, newest first, at most 6
        QList<qint64> recent;    // newest first, at most 4
    };
    const MemoryCache &memoryCache() const;
    // The same, read a page at a time with the event loop running between pages, so a large
    // store never holds the GUI thread for long. Empty when the loader went meanwhile.
    QCoro::Task<MemoryCache> memoryCacheInPages() const;
    static MemoryCache indexed(QList<MemoryRow> rows);
    static MemoryRow memoryRow(const QVariantList &values);
    static QList<RecalledMemory> recallFrom(const MemoryCache &cache, const QString &query, int limit,
                                            const QDateTime &now);

    DataStore &m_store;
    UserPreferences &m_settings;
    const ConfigResolver &m_configs;
    const SelfPerson &m_selfPerson;
    ScheduleFn m_schedule;
    PlanItemsFn m_planItems;
    mutable std::optional<MemoryCache> m_memories;
    // Bumped whenever a memory changes, so a read in pages that saw the old state starts over.
    mutable quint64 m_memoryVersion = 0;
    std::unique_ptr<QObject> m_watch;
    bool m_refillQueued = false;
    // Reads in pages under way; shared, as a read may end after the loader.
    std::shared_ptr<int> m_readsUnderWay = std::make_shared<int>(0);
};

// Helpers of the snapshot that the home screen's texts will share once they land there.
namespace agentcontext {

QList<qint64> rankTextMatches(const QString &query, const QList<TextMatchDoc> &docs, const QDateTime &now, int limit);

// Money without currency sign: grouped, no decimals when whole ("3,280", "12.50").
QString groupedAmount(double amount);

} // namespace agentcontext
