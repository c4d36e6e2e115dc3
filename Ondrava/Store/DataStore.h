#pragma once

#include "ActionLog.h"
#include "ConversationCore.h"
#include "ConversationStore.h"
#include "Day.h"
#include "PersistentStore.h"
#include "ReaderPool.h"
#include "Records.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <future>
#include <memory>
#include <optional>

// The application's one record store: the 27 record models in "Ondrava.store", its main
// context, the conversation store of the agent and the record queries shared by tools and
// screens. Main thread only.
//
// Reads that fail give empty results. Saves are transactions: a failed save writes nothing,
// keeps the changes pending for the next (automatic) save and reports the failure once
// (saveFailed) until a save succeeds.
class DataStore : public QObject, private ConversationStore
{
    Q_OBJECT

public:
    static constexpr const char *fileName = "Ondrava.store";

    // The 27 models in schema order.
    static const QList<const ModelSchema *> &schemaModels();
    // "Ondrava.store" in the application data folder.
    static QString defaultPath();

    // Opens (or creates) the store at `path` and raises the record counters. On failure
    // returns null and puts a message for the user, naming the file and the reason in the
    // interface language, into `error`, and SQLite's own text into `detail`; the file is left
    // as it was.
    static std::unique_ptr<DataStore> open(const QString &path, QString *error, QString *detail = nullptr,
                                           ContextOptions options = {});

    // A store opening on a worker: the file's checks, log mode and tables are done there, and
    // `finish` makes the store on the calling thread, as `open` would, with the same messages.
    class Opening
    {
    public:
        // Whether the worker is done, after waiting at most `wait`.
        bool ready(std::chrono::microseconds wait) const;
        std::unique_ptr<DataStore> finish(QString *error, QString *detail = nullptr, ContextOptions options = {});

    private:
        friend class DataStore;
        struct Prepared
        {
            PersistentStore::Prepared store;
            QString reason;
            PersistentStore::OpenFailure failure = PersistentStore::OpenFailure::none;
        };
        QString m_path;
        std::future<Prepared> m_prepared;
    };
    // On a worker; `std::launch::deferred` runs the file's work in `finish` instead.
    static Opening startOpening(const QString &path, std::launch where = std::launch::async);
    // The reason of a failed opening as the user reads it.
    static QString openFailureText(PersistentStore::OpenFailure failure);
    // Why a write failed, as the user reads it: one sentence with what to do.
    static QString writeFailureText(StoreFailure failure);
    // A store that lives in memory only (tests, previews).
    static std::unique_ptr<DataStore> inMemory(ContextOptions options = {});

    ~DataStore() override;

    // Work that reads much of the store, off the GUI thread: `job` runs on a worker over a
    // read-only connection that no other job uses while it runs (kept open between jobs, see
    // ReaderPool), which sees what this store had saved when the call was made (what is
    // pending is saved first). A job whose connection cannot be opened (the file
    // gone, the reader refused) gets an empty result, as a failed read does: the sync's reads,
    // the search index, the context and the export would hold the window for a whole store's
    // read here, and they tell an empty answer apart and try again. A store in memory has no
    // second connection, and a reader is one already: there the job runs over this store, at
    // once. The job may read only what it is handed, and hands back values, not its records.
    template<typename Job>
    auto readOffThread(Job job) -> QFuture<std::invoke_result_t<Job &, DataStore &>>
    {
        using Result = std::invoke_result_t<Job &, DataStore &>;
        save();
        if (!m_readers)
            return QtFuture::makeReadyFuture<Result>(job(*this));
        return QtConcurrent::run([readers = m_readers, job = std::move(job)]() mutable -> Result {
            const ReaderPool::Lease reader = readers->lend();
            return reader ? job(*reader) : Result{};
        });
    }
    // The same for a reader whose empty answer would be taken for an empty store (the
    // reminders would withdraw every notice): when the worker cannot open the file, the job
    // runs over this store on the calling thread, once the worker has given up.
    template<typename Job>
    auto readOffThreadOrHere(Job job) -> QFuture<std::invoke_result_t<Job &, DataStore &>>
    {
        using Result = std::invoke_result_t<Job &, DataStore &>;
        save();
        if (!m_readers)
            return QtFuture::makeReadyFuture<Result>(job(*this));
        auto shared = std::make_shared<Job>(std::move(job));
        QFuture<std::optional<Result>> read = QtConcurrent::run([readers = m_readers, shared]() -> std::optional<Result> {
            const ReaderPool::Lease reader = readers->lend();
            if (!reader)
                return std::nullopt;
            return (*shared)(*reader);
        });
        // Finished on this thread, where the caller chains its own steps.
        return read.then(this, [this, shared](std::optional<Result> result) {
            return result ? std::move(*result) : (*shared)(*this);
        });
    }
    // A read-only store over the file at `path` for the calling thread (see readOffThread);
    // null when it cannot be opened.
    static std::unique_ptr<DataStore> openReader(const QString &path);
    // On a reader: ends the reads a job left open and lets go of its records (see
    // PersistentStore::endReads); false when it cannot be handed to another job.
    bool endReads() { return m_store->endReads(); }
    // On a reader: whether the file at its path is still the one it reads.
    bool readsTheFileAtItsPath() const { return m_store->opensTheFileAtItsPath(); }
    // Whether the store lives in a file (not in memory).
    bool hasFile() const;
    // Whether its log is being folded back into the file (see PersistentStore::logFolding):
    // a long run of commits waits for the end of it between its turns.
    bool logFolding() const { return m_store->logFolding(); }

    // The type names of record models, as `didSave` names them.
    template<typename... Models>
    static QSet<QString> modelNames()
    {
        return {Models::staticSchema().typeName...};
    }
    // Calls `slot` after every save that wrote records of any of `models`, while `context` lives:
    // how a reader that shows some models follows the store, whoever wrote them.
    template<typename Slot>
    QMetaObject::Connection onSavesOf(QSet<QString> models, const QObject *context, Slot slot)
    {
        return connect(this, &DataStore::didSave, context,
                       [models = std::move(models), slot = std::move(slot)](const QSet<QString> &saved) mutable {
                           if (saved.intersects(models))
                               slot();
                       });
    }

    ModelContext &context() { return m_store->mainContext(); }
    QString path() const { return m_store->path(); }
    // Writes every pending change now; false when that failed (the changes stay pending).
    bool save();

    template<typename T>
    QList<std::shared_ptr<T>> all(const std::optional<Predicate> &predicate = {},
                                  const QList<SortDescriptor> &sortBy = {})
    {
        return context().fetch<T>(FetchDescriptor{predicate, sortBy, std::nullopt, 0});
    }
    template<typename T>
    QList<std::shared_ptr<T>> fetch(const FetchDescriptor &descriptor)
    {
        return context().fetch<T>(descriptor);
    }
    // One record that passes the predicate (no order applied), or null.
    template<typename T>
    std::shared_ptr<T> first(const Predicate &predicate)
    {
        const auto found = context().fetch<T>(FetchDescriptor{predicate, {}, 1, 0});
        return found.isEmpty() ? nullptr : found.first();
    }
    // Deletes every record of the type from the main context; does not save.
    template<typename T>
    void deleteAll()
    {
        for (const auto &record : all<T>())
            context().remove(record);
    }

    // Raises the record counters to the highest stored numbers.
    void raiseSequences();
    // The highest number of a model counted in the store file, as the store held it when it opened.
    qint64 highestNumberAtOpen(const QString &typeName) const { return m_highestAtOpen.value(typeName); }
    // The four default home cards, when there are no cards and the user is not onboarded.
    void seedDefaultCards(bool onboarded);
    // Stores one action-log record and saves; false when the save failed.
    bool logAction(const ActionLog &action);
    // Deletes every record of every model in one transaction, pending changes with them; the
    // counters stay. False when that failed: every record stays as it was.
    bool deleteAllRecords();
    // Deletes every record of every model from the main context without saving, so that a
    // replacement can go into the same save. False when a model could not be read (its records
    // stay).
    bool removeAllRecords();
    // Takes back every unsaved change (a replacement whose save failed): the context holds
    // what the file holds again. False when a changed record could not be read back.
    bool discardChanges();

    // Conversations are written only through their core, which announces every change.
    ConversationCore &conversations() { return *m_conversations; }
    QList<StoredMessage> messages(qint64 conversationId) override;
    std::optional<StoredMessage> message(qint64 id) override;

    std::shared_ptr<Document> document(qint64 id);
    std::shared_ptr<Person> person(qint64 id);
    // Exact match: same letter case, no trimming.
    std::shared_ptr<Person> personNamed(const QString &name);
    std::shared_ptr<Reminder> reminder(qint64 id);
    std::shared_ptr<ExpenseRecord> expense(qint64 id);
    std::shared_ptr<Goal> goal(qint64 id);
    QList<std::shared_ptr<GoalStep>> goalSteps(qint64 goalId);
    std::shared_ptr<Memory> memory(qint64 id);
    std::shared_ptr<Conversation> conversation(qint64 id);
    std::shared_ptr<MessageRecord> messageRecord(qint64 id);
    std::shared_ptr<InboxItem> inboxItem(const QString &dedupeKey);
    QList<std::shared_ptr<Reminder>> openReminders();
    // The documents whose expiry is on or before `day`, in store order: the only ones that can
    // be due by then.
    QList<std::shared_ptr<Document>> documentsExpiringBy(const Day &day);
    // The documents due on `today` (soon, urgent or expired), soonest expiry first, at most `limit`
    // of them; and how many there are, counted without reading them.
    QList<std::shared_ptr<Document>> dueDocuments(const Day &today, std::optional<int> limit = std::nullopt);
    qint64 dueDocumentCount(const Day &today);
    // The people whose next birthday, solar or lunar, is at most `days` days after `today`, in
    // store order; the others are looked at without being read as records.
    QList<std::shared_ptr<Person>> peopleWithBirthdayWithin(const Day &today, int days);
    // The people with these numbers, in store order.
    QList<std::shared_ptr<Person>> people(const QList<qint64> &ids);
    QList<std::shared_ptr<Goal>> activeGoals();

    QList<std::shared_ptr<ExpenseRecord>> expensesSince(const Day &day);
    QList<std::shared_ptr<MoodRecord>> moodsSince(const Day &day);
    QList<std::shared_ptr<Meal>> mealsOn(const Day &day);
    QList<std::shared_ptr<HealthRecord>> recentHealth(int count);
    QHash<QString, QString> profileValues();
    // Sets, creates or removes the entry of `key`; does not save. The entry it changed, made or
    // removed, for taking the change back when the save fails; null when there was nothing to do.
    std::shared_ptr<ProfileEntry> setProfile(const QString &key, const QString &value);
    // Points every plan of one person at another (none clears the link); does not save.
    void repointPlans(qint64 personId, std::optional<qint64> replacement);

signals:
    // A save failed after the store had been writable (once per unwritable spell).
    void saveFailed(const QString &error);
    // `models`: the model type names the save wrote records of.
    void didSave(const QSet<QString> &models);

private:
    explicit DataStore(std::unique_ptr<PersistentStore> store, bool reader = false);

    bool updateMessage(const StoredMessage &message, std::optional<StoredMessage> &after) override;
    std::optional<qint64> appendMessage(const StoredMessage &message) override;
    std::optional<KeptRow> keepMessage(const StoredMessage &message) override;
    QList<StoredMessage> draftMessages() override;
    StoreFailure lastWriteFailure() const override;
    std::optional<qint64> createConversation(const QString &title) override;
    bool deleteConversation(qint64 conversationId) override;
    bool deleteMessage(qint64 id) override;
    bool setConversationTitle(qint64 conversationId, const QString &title) override;
    QString lastWriteError() const override;

    std::unique_ptr<PersistentStore> m_store;
    std::unique_ptr<ConversationCore> m_conversations;
    // The rows a turn is still writing, held so that each write of a growing reply finds its
    // record in memory instead of reading the whole text back from the file.
    QHash<qint64, std::shared_ptr<MessageRecord>> m_drafts;
    QHash<QString, qint64> m_highestAtOpen;
    // The readers of the file for readOffThread; none for a reader or a store in memory.
    std::shared_ptr<ReaderPool> m_readers;
};
