/*
 * Opens the record store, hands out record numbers and runs the shared queries and the
 * conversation writes over one main context. Opening has two halves: file work that may run on a
 * worker, then construction on the calling thread, which connects the save signals, raises the
 * counters and sets up the reader pool and the conversation core. Changes gather in the context
 * until a save writes them, so each write method here has to decide what becomes of its change
 * when that save fails. Message rows still being written are also held in m_drafts, which lookups
 * ask first and which deletes and rollbacks must keep in step.
 */
#include "DataStore.h"

#include "AppDataDirectory.h"
#include "AppDefaults.h"
#include "DocLevel.h"
#include "LunarCalendar.h"
#include "RecordNumbers.h"
#include "StoreRecordNumbers.h"

#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDataStore, "ondrava.store")

namespace {

// Expands to one schema pointer per model, in the order the types are written. The pointers refer
// to the models' static schemas, so nobody owns or frees them.
template<typename... Models>
QList<const ModelSchema *> schemasOf()
{
    return {&Models::staticSchema()...};
}

// Models numbered by a counter in the store file: one record each per message or action.
bool numberedInFile(const QString &typeName)
{
    return typeName == MessageRecord::staticSchema().typeName || typeName == Conversation::staticSchema().typeName
        || typeName == ActionLogRecord::staticSchema().typeName;
}

// Carries the highest stored id of one model into its counter. With messages up to 41,
// highestInFile holds 41 for that type; with persons up to 12, 12 goes to raiseRecordCounter
// instead. The model needs an f_id field and an id() method.
template<typename T>
void raiseCounter(DataStore &store, QHash<QString, qint64> &highestInFile)
{
    bool ok = false;
    // Sorted by id downwards with a limit of 1, so a single record is read however large the table
    // is.
    const auto highest = store.context().fetch<T>(FetchDescriptor{std::nullopt, {T::q(T::f_id).descending()}, 1, 0}, &ok);
    // A failed read and an empty table both leave the counter as it was.
    if (!ok || highest.isEmpty())
        return;
    const QString &typeName = T::staticSchema().typeName;
    if (numberedInFile(typeName)) {
        qint64 &known = highestInFile[typeName];
        // An entry not yet there starts at 0, and the maximum keeps a repeated call from lowering
        // a number already known.
        known = std::max(known, highest.first()->id());
    } else {
        raiseRecordCounter(typeName, highest.first()->id());
    }
}

template<typename... Models>
void raiseCounters(DataStore &store, QHash<QString, qint64> &highestInFile)
{
    (raiseCounter<Models>(store, highestInFile), ...);
}

// Marks each fetched record for removal without saving. `ok` starts true and is left for the fetch
// to clear, so an empty table counts as success.
template<typename Model>
bool deleteEvery(ModelContext &context)
{
    bool ok = true;
    for (const auto &record : context.fetch<Model>({}, &ok))
        context.remove(record);
    return ok;
}

// False when a fetch failed: that model's records stay.
template<typename... Models>
bool deleteAllOf(DataStore &store)
{
    // A single & evaluates both sides, so a model that cannot be read does not keep the ones after
    // it from being deleted; && would stop at the first failure.
    return (deleteEvery<Models>(store.context()) & ...);
}

} // namespace

const QList<const ModelSchema *> &DataStore::schemaModels()
{
    // Built once, on first use. The language makes that first use thread-safe, which matters
    // because startOpening may call this on a worker while another thread does too.
    static const QList<const ModelSchema *> models =
        schemasOf<Conversation, MessageRecord, Memory, Document, Person, Reminder, InboxItem, ExpenseRecord, MoodRecord,
                  HealthRecord, Meal, Note, Goal, GoalStep, UserCard, ProfileEntry, ActionLogRecord, BriefingRecord,
                  FamilyMeta, FamilyMember, FamilyDevice, PlanRecord, PlanEntryRecord, AssetRecord, AssetFieldRecord,
                  AssetRelationRecord, AssetVaultRecord>();
    return models;
}

QString DataStore::defaultPath()
{
    return QDir(appDataDirectory()).filePath(QLatin1String(fileName));
}

// The signals are connected before anything else uses the context, and the conversation core comes
// last, once the store it is handed has its context, counters and readers.
DataStore::DataStore(std::unique_ptr<PersistentStore> store, bool reader)
    : m_store(std::move(store))
{
    ModelContext &ctx = m_store->mainContext();
    connect(&ctx, &ModelContext::saveFailed, this, &DataStore::saveFailed);
    connect(&ctx, &ModelContext::didSave, this, &DataStore::didSave);
    // A reader takes no numbers: the counters are the main store's.
    if (!reader)
        raiseSequences();
    // The pool needs a path that a second connection can open, so a store in memory gets none, and
    // neither does a reader. readOffThread takes the null pool as its sign to run the job over
    // this store.
    if (!reader && hasFile())
        m_readers = ReaderPool::over(path());
    m_conversations = std::make_unique<ConversationCore>(static_cast<ConversationStore &>(*this));
}

// Jobs started by readOffThread hold their own shared pointer to the pool, so dropping m_readers
// alone would not end it; it has to be closed explicitly.
DataStore::~DataStore()
{
    // The readers close before the main connection, which then takes the file's log with it.
    if (m_readers)
        m_readers->close();
}

std::unique_ptr<DataStore> DataStore::openReader(const QString &path)
{
    auto store = PersistentStore::openReader(path, schemaModels());
    // The constructor is private, which std::make_unique cannot reach, hence the plain `new`. The
    // `true` marks a reader: no counters raised and no pool of its own.
    return store ? std::unique_ptr<DataStore>(new DataStore(std::move(store), true)) : nullptr;
}

bool DataStore::hasFile() const
{
    return !path().isEmpty() && path() != QLatin1String(PersistentStore::inMemory);
}

// Every known failure has its own text; `none` and `other` fall out of the switch to the general
// one. Without a default label, a compiler can warn when a new failure is left out.
QString DataStore::openFailureText(PersistentStore::OpenFailure failure)
{
    using F = PersistentStore::OpenFailure;
    switch (failure) {
    case F::notADatabase: return tr("这个文件不是记录库，或者已经损坏。文件保持原样，没有被改动。");
    case F::damaged: return tr("记录库文件已损坏。文件保持原样，没有被改动。");
    case F::noAccess: return tr("没有权限读写这个文件或它所在的文件夹。");
    case F::diskFull: return tr("磁盘空间已满。");
    case F::busy: return tr("记录库正被另一个程序占用，请稍后再试。");
    case F::ioError: return tr("读写磁盘时出错。");
    case F::none:
    case F::other: break;
    }
    return tr("记录库出现了无法处理的错误。");
}

// Shorter texts than openFailureText, for a store that is already open. `notADatabase` and
// `damaged` share one sentence here, since to someone whose write has failed both mean a broken
// file.
QString DataStore::writeFailureText(StoreFailure failure)
{
    using F = StoreFailure;
    switch (failure) {
    case F::diskFull: return tr("磁盘空间已满，请腾出一些空间。");
    case F::noAccess: return tr("没有权限写入数据文件夹。");
    case F::busy: return tr("记录库正被另一个程序占用，请稍后再试。");
    case F::ioError: return tr("读写磁盘时出错，请检查磁盘。");
    case F::notADatabase:
    case F::damaged: return tr("记录库文件已损坏。");
    case F::none:
    case F::other: break;
    }
    return tr("记录库没能写入，请稍后再试。");
}

// Starts the file's part of an opening and returns at once. With std::launch::async, letting the
// Opening go without calling `finish` still blocks until the worker is done, because the
// destructor of such a future waits.
DataStore::Opening DataStore::startOpening(const QString &path, std::launch where)
{
    Opening opening;
    opening.m_path = path;
    // The path is captured by value since the worker can outlive the caller's string. The failure
    // reason travels inside Prepared, so nothing is shared between the two threads.
    opening.m_prepared = std::async(where, [path] {
        Opening::Prepared prepared;
        prepared.store = PersistentStore::prepare(path, schemaModels(), &prepared.reason, &prepared.failure);
        return prepared;
    });
    return opening;
}

std::unique_ptr<DataStore> DataStore::open(const QString &path, QString *error, QString *detail,
                                           ContextOptions options)
{
    // Deferred, so the file work runs inside `finish` on this same thread and both ways of opening
    // share one path for errors.
    return startOpening(path, std::launch::deferred).finish(error, detail, options);
}

bool DataStore::Opening::ready(std::chrono::microseconds wait) const
{
    // A deferred opening answers false at once, whatever the wait, because its status is
    // `deferred` and never `ready`; polling it until true would not end.
    return m_prepared.wait_for(wait) == std::future_status::ready;
}

// May be called once: get() blocks until the file work is done and leaves the future without a
// state, so neither `finish` nor `ready` may be called on this Opening afterwards.
std::unique_ptr<DataStore> DataStore::Opening::finish(QString *error, QString *detail, ContextOptions options)
{
    Prepared prepared = m_prepared.get();
    if (!prepared.store) {
        qCCritical(lcDataStore) << "cannot open the record store" << m_path << ":" << prepared.reason;
        // Both texts go into one arg() call, which replaces the markers in a single pass; with two
        // chained calls, a path containing "%2" would be filled in as well.
        if (error)
            *error = tr("无法打开记录库“%1”：%2").arg(QDir::toNativeSeparators(m_path), openFailureText(prepared.failure));
        if (detail)
            *detail = prepared.reason;
        return nullptr;
    }
    // The main context and its timers belong to this thread.
    return std::unique_ptr<DataStore>(new DataStore(std::move(prepared.store).attach(schemaModels(), options)));
}

std::unique_ptr<DataStore> DataStore::inMemory(ContextOptions options)
{
    QString error;
    auto store = open(QLatin1String(PersistentStore::inMemory), &error, nullptr, options);
    // Where asserts are compiled out, a failure comes back as null.
    Q_ASSERT_X(store, "DataStore::inMemory", qPrintable(error));
    return store;
}

bool DataStore::save()
{
    return context().save();
}

// Covers the models that have a numeric id taken from a counter. The others in schemaModels, such
// as UserCard, which is built from a key, are left out. A new numbered model has to be added here,
// or its counter is not raised when a store opens.
void DataStore::raiseSequences()
{
    raiseCounters<Conversation, MessageRecord, Memory, Document, Person, Reminder, InboxItem, ExpenseRecord,
                  MoodRecord, HealthRecord, Meal, Note, Goal, GoalStep, ActionLogRecord, PlanRecord, PlanEntryRecord,
                  AssetRecord, AssetFieldRecord, AssetRelationRecord>(*this, m_highestAtOpen);
}

namespace {

// Reading the user-defaults counter writes nothing; a restore or an older build raised it.
qint64 recordNumberFloor(DataStore &store, const QString &typeName)
{
    // The larger of the two sources wins: with a defaults counter of 120 and a highest stored id
    // of 135 the result is 135, and with 150 and 135 it is 150.
    return std::max(appDefaults().integer(recordCounterKey(typeName)), store.highestNumberAtOpen(typeName));
}

} // namespace

// Returns 0 when no number could be had from the store file, so callers must check for 0 before
// building a record with it.
qint64 takeRecordNumber(DataStore &store, const QString &typeName)
{
    if (!numberedInFile(typeName))
        return nextRecordNumber(typeName);
    return store.context().takeNumber(typeName, recordNumberFloor(store, typeName)).value_or(0);
}

void DataStore::seedDefaultCards(bool onboarded)
{
    // Any existing card stops the seeding, so a second call cannot double the cards.
    if (onboarded || context().count<UserCard>() > 0)
        return;
    const char *keys[] = {"documents", "birthdays", "finance", "mood"};
    int position = 0;
    // Positions run from 0 to 3 in the order of the list, and all four cards go out in the one
    // save below.
    for (const char *key : keys)
        context().insert(std::make_shared<UserCard>(QLatin1String(key), position++));
    save();
}

bool DataStore::logAction(const ActionLog &action)
{
    const qint64 number = takeRecordNumber<ActionLogRecord>(*this);
    if (number == 0)
        return false;
    // The record is not taken back when the save fails: it stays pending and goes out with a later
    // save, so a caller that logs again after false would end up with two records.
    context().insert(std::make_shared<ActionLogRecord>(number, action));
    return save();
}

bool DataStore::deleteAllRecords()
{
    // By table: reading years of records only to delete them held the window.
    if (!context().deleteEveryRecord(schemaModels()))
        return false;
    // Only after success: on failure the records are all still there, and a reply being written
    // still needs its held row.
    m_drafts.clear();
    return true;
}

// Works record by record through the context, so the deletions stay pending and can be undone by
// discardChanges, unlike deleteAllRecords, which acts on the tables at once. The list must name
// the same models as schemaModels, or a replacement would be mixed with old records of the missing
// one.
bool DataStore::removeAllRecords()
{
    m_drafts.clear();
    return deleteAllOf<Conversation, MessageRecord, Memory, Document, Person, Reminder, InboxItem, ExpenseRecord, MoodRecord,
                HealthRecord, Meal, Note, Goal, GoalStep, UserCard, ProfileEntry, ActionLogRecord, BriefingRecord,
                FamilyMeta, FamilyMember, FamilyDevice, PlanRecord, PlanEntryRecord, AssetRecord, AssetFieldRecord,
                AssetRelationRecord, AssetVaultRecord>(*this);
}

bool DataStore::discardChanges()
{
    // A held row may carry changes the rollback takes back, or may never have reached the file.
    // With the map empty, messageRecord goes through the context again.
    m_drafts.clear();
    return context().rollback();
}

// Conversations

QList<StoredMessage> DataStore::messages(qint64 conversationId)
{
    QList<StoredMessage> out;
    // Sorted rows from the file come first and unsaved ones follow: with 4 and 5 stored and 6 kept
    // after a failed save, the result is 4, 5, 6.
    const auto rows = all<MessageRecord>(MessageRecord::q(MessageRecord::f_conversationId) == conversationId,
                                         {MessageRecord::q(MessageRecord::f_id).ascending()});
    out.reserve(rows.size());
    for (const auto &row : rows)
        out << row->storedMessage();
    // Rows waiting for a save that succeeds are the conversation's newest.
    for (const auto &row : context().unsavedInserts<MessageRecord>()) {
        if (row->conversationId() == conversationId)
            out << row->storedMessage();
    }
    return out;
}

std::optional<StoredMessage> DataStore::message(qint64 id)
{
    if (const auto row = messageRecord(id))
        return row->storedMessage();
    return std::nullopt;
}

bool DataStore::updateMessage(const StoredMessage &message, std::optional<StoredMessage> &after)
{
    // Uses messageRecord rather than a query, so a held draft or a row not yet in the file can be
    // updated too.
    const auto row = messageRecord(message.id);
    if (row) {
        row->apply(message);
        // The draft flag just applied decides: a row still being written is held for the next
        // update, a finished one is let go.
        if (row->draft())
            m_drafts.insert(message.id, row);
        else
            m_drafts.remove(message.id);
    }
    // Runs even when no row was found, since other changes may be pending. The result can
    // therefore be true while `after` is empty; callers learn about a missing row only from
    // `after`.
    const bool saved = save();
    // From the record itself: a draft made whole is let go once saved, and reading it again
    // decoded a reply of megabytes from the file once more.
    after = row ? std::optional<StoredMessage>(row->storedMessage()) : std::nullopt;
    return saved;
}

// All or nothing: the new row and the conversation's new time go out in one save, and both are
// undone if it fails. keepMessage is the variant that leaves them pending.
std::optional<qint64> DataStore::appendMessage(const StoredMessage &message)
{
    const qint64 number = takeRecordNumber<MessageRecord>(*this);
    if (number == 0)
        return std::nullopt;
    auto row = std::make_shared<MessageRecord>(message, number);
    const auto owner = conversation(message.conversationId);
    // Remembered before the change so that a failure can restore it; otherwise a later save would
    // write a new time for a message that was not stored. A missing conversation is tolerated, and
    // the message is stored all the same.
    const QDateTime touchedBefore = owner ? owner->updatedAt() : QDateTime();
    if (owner)
        owner->setUpdatedAt(QDateTime::currentDateTimeUtc());
    context().insert(row);
    if (save())
        return number;
    // Take the row back so that it cannot reach the file later behind the caller's back:
    // the caller was told it failed and still holds the message.
    context().remove(row);
    if (owner)
        owner->setUpdatedAt(touchedBefore);
    return std::nullopt;
}

std::optional<DataStore::KeptRow> DataStore::keepMessage(const StoredMessage &message)
{
    const QString &type = MessageRecord::staticSchema().typeName;
    // The number is reserved rather than taken through takeRecordNumber, because this row must get
    // one even while the file cannot be written.
    const std::optional<qint64> number = context().reserveNumber(type, recordNumberFloor(*this, type));
    if (!number)
        return std::nullopt;
    auto row = std::make_shared<MessageRecord>(message, *number);
    context().insert(row);
    // Held before the save, so that the next updateMessage finds the draft in memory whether or
    // not the row reached the file.
    if (message.draft)
        m_drafts.insert(*number, row);
    if (const auto owner = conversation(message.conversationId))
        owner->setUpdatedAt(QDateTime::currentDateTimeUtc());
    // The owner's new time is set above so that it goes out in this same save. A false `saved`
    // still means the row exists under this number.
    return KeptRow{*number, save()};
}

// Asks for the stored flag and not for m_drafts, which starts empty with each store, so drafts
// left in the file by an earlier run are found as well.
QList<StoredMessage> DataStore::draftMessages()
{
    QList<StoredMessage> out;
    for (const auto &row : all<MessageRecord>(MessageRecord::q(MessageRecord::f_draft) == true,
                                              {MessageRecord::q(MessageRecord::f_id).ascending()}))
        out << row->storedMessage();
    return out;
}

StoreFailure DataStore::lastWriteFailure() const
{
    // Belongs to the main context, so it reflects saves made for other records too, not only
    // conversation writes.
    return m_store->mainContext().lastFailure();
}

std::optional<qint64> DataStore::createConversation(const QString &title)
{
    const qint64 number = takeRecordNumber<Conversation>(*this);
    if (number == 0)
        return std::nullopt;
    const QDateTime createdAt = QDateTime::currentDateTimeUtc();
    const QDateTime updatedAt = QDateTime::currentDateTimeUtc();
    auto record = std::make_shared<Conversation>(number, title, createdAt, updatedAt);
    context().insert(record);
    if (save())
        return number;
    // The caller gets no number, so a record left pending would turn up later as a conversation
    // nobody knows of.
    context().remove(record);
    return std::nullopt;
}

// Messages and conversation are removed in the same save, so the file does not end up with one but
// not the other.
bool DataStore::deleteConversation(qint64 conversationId)
{
    for (const auto &row : all<MessageRecord>(MessageRecord::q(MessageRecord::f_conversationId) == conversationId))
        context().remove(row);
    // Without this, messageRecord would keep returning deleted rows, since it looks in m_drafts
    // before the file.
    m_drafts.removeIf([conversationId](const auto &draft) { return draft.value()->conversationId() == conversationId; });
    if (const auto record = conversation(conversationId))
        context().remove(record);
    return save();
}

bool DataStore::setConversationTitle(qint64 conversationId, const QString &title)
{
    const auto record = conversation(conversationId);
    if (!record)
        return false;
    // When the save fails, the new title stays on the record and goes out with a later save.
    record->setTitle(title);
    return save();
}

QString DataStore::lastWriteError() const
{
    return m_store->mainContext().lastError();
}

bool DataStore::deleteMessage(qint64 id)
{
    // Looked up before the draft is dropped, so that a row held in m_drafts can still be found and
    // removed.
    const auto row = messageRecord(id);
    m_drafts.remove(id);
    if (!row)
        return true;
    context().remove(row);
    return save();
}

// Lookups

std::shared_ptr<Document> DataStore::document(qint64 id)
{
    return first<Document>(Document::q(Document::f_id) == id);
}

std::shared_ptr<Person> DataStore::person(qint64 id)
{
    return first<Person>(Person::q(Person::f_id) == id);
}

std::shared_ptr<Person> DataStore::personNamed(const QString &name)
{
    // No order is applied, so where two people share a name, which of them is returned is not
    // settled here.
    return first<Person>(Person::q(Person::f_name) == name);
}

std::shared_ptr<Reminder> DataStore::reminder(qint64 id)
{
    return first<Reminder>(Reminder::q(Reminder::f_id) == id);
}

std::shared_ptr<ExpenseRecord> DataStore::expense(qint64 id)
{
    return first<ExpenseRecord>(ExpenseRecord::q(ExpenseRecord::f_id) == id);
}

std::shared_ptr<Goal> DataStore::goal(qint64 id)
{
    return first<Goal>(Goal::q(Goal::f_id) == id);
}

QList<std::shared_ptr<GoalStep>> DataStore::goalSteps(qint64 goalId)
{
    return all<GoalStep>(GoalStep::q(GoalStep::f_goalId) == goalId, {GoalStep::q(GoalStep::f_position).ascending()});
}

std::shared_ptr<Memory> DataStore::memory(qint64 id)
{
    return first<Memory>(Memory::q(Memory::f_id) == id);
}

std::shared_ptr<Conversation> DataStore::conversation(qint64 id)
{
    return first<Conversation>(Conversation::q(Conversation::f_id) == id);
}

// Looks in three places, cheapest first: the held drafts, then a query, then the inserts that have
// not been saved. The held draft has to win because updateMessage writes onto that very object.
std::shared_ptr<MessageRecord> DataStore::messageRecord(qint64 id)
{
    if (auto draft = m_drafts.value(id))
        return draft;
    if (auto found = first<MessageRecord>(MessageRecord::q(MessageRecord::f_id) == id))
        return found;
    // A row kept while the store could not be written.
    for (const auto &row : context().unsavedInserts<MessageRecord>()) {
        if (row->id() == id)
            return row;
    }
    return nullptr;
}

std::shared_ptr<InboxItem> DataStore::inboxItem(const QString &dedupeKey)
{
    return first<InboxItem>(InboxItem::q(InboxItem::f_dedupeKey) == dedupeKey);
}

QList<std::shared_ptr<Reminder>> DataStore::openReminders()
{
    return all<Reminder>(Reminder::q(Reminder::f_done) == false, {Reminder::q(Reminder::f_date).ascending()});
}

QList<std::shared_ptr<Document>> DataStore::documentsExpiringBy(const Day &day)
{
    // In store order, which the expiry index would not keep.
    return all<Document>(Document::q(Document::f_expiry).isNotNull() && Document::q(Document::f_expiry) <= day.dayNumber(),
                         {SortDescriptor{QStringLiteral("rowid"), true}});
}

namespace {

// The documents whose level on `today` is soon, urgent or expired (see docLevel).
Predicate dueOn(const Day &today)
{
    QVariantList longer;
    for (const QString &kind : longValidityKinds())
        longer << kind;
    // There is no lower bound, so documents long expired pass whatever their kind. Between
    // kSoonDays and kLongSoonDays from today only the kinds in longValidityKinds pass: an expiry
    // of today plus kSoonDays is due for every kind, one day later only for those.
    const QueryField expiry = Document::q(Document::f_expiry);
    // One range of the expiry index, read in its order: the kinds only narrow it.
    return expiry.isNotNull() && expiry <= today.adding(kLongSoonDays).dayNumber()
        && (expiry <= today.adding(kSoonDays).dayNumber() || Document::q(Document::f_type).in(longer));
}

} // namespace

QList<std::shared_ptr<Document>> DataStore::dueDocuments(const Day &today, std::optional<int> limit)
{
    // Equal expiries keep the store's order.
    return fetch<Document>(FetchDescriptor{dueOn(today),
                                           {Document::q(Document::f_expiry).ascending(), SortDescriptor{QStringLiteral("rowid"), true}},
                                           limit, 0});
}

qint64 DataStore::dueDocumentCount(const Day &today)
{
    // Uses the same predicate as dueDocuments, so the count agrees with the unlimited list; a
    // change to what counts as due belongs in dueOn.
    return context().count<Document>(dueOn(today));
}

QList<std::shared_ptr<Person>> DataStore::peopleWithBirthdayWithin(const Day &today, int days)
{
    QList<qint64> ids;
    // Both parts of the birthday must be present, since a null would turn into 0 in toInt() below.
    const Predicate dated = Person::q(Person::f_birthMonth).isNotNull() && Person::q(Person::f_birthDay).isNotNull();
    context().visit<Person>({Person::f_id, Person::f_birthMonth, Person::f_birthDay, Person::f_lunarBirthday},
                            FetchDescriptor{dated, {}, std::nullopt, 0}, [&](const QVariantList &row) {
                                // The positions in `row` follow the field list given to visit: 0
                                // id, 1 month, 2 day, 3 lunar flag. Changing that list means
                                // changing these indexes.
                                const auto next = nextBirthday(today, row.at(1).toInt(), row.at(2).toInt(), row.at(3).toBool());
                                // The last day is included: with today as day 20000 and `days` 7,
                                // a birthday on 20007 is taken and one on 20008 is not. A date for
                                // which nextBirthday has no answer is passed over.
                                if (next && next->dayNumber() - today.dayNumber() <= days)
                                    ids << row.at(0).toLongLong();
                            });
    return people(ids);
}

QList<std::shared_ptr<Person>> DataStore::people(const QList<qint64> &ids)
{
    // Nothing to look for, so no query is made.
    if (ids.isEmpty())
        return {};
    QVariantList numbers;
    numbers.reserve(ids.size());
    for (qint64 id : ids)
        numbers << id;
    return all<Person>(Person::q(Person::f_id).in(numbers));
}

QList<std::shared_ptr<Goal>> DataStore::activeGoals()
{
    return all<Goal>(Goal::q(Goal::f_status) == QStringLiteral("active"));
}

QList<std::shared_ptr<ExpenseRecord>> DataStore::expensesSince(const Day &day)
{
    // `day` itself is included, newest day first; moodsSince covers the same span but runs oldest
    // first.
    return all<ExpenseRecord>(ExpenseRecord::q(ExpenseRecord::f_date) >= day.dayNumber(),
                              {ExpenseRecord::q(ExpenseRecord::f_date).descending()});
}

QList<std::shared_ptr<MoodRecord>> DataStore::moodsSince(const Day &day)
{
    return all<MoodRecord>(MoodRecord::q(MoodRecord::f_date) >= day.dayNumber(),
                           {MoodRecord::q(MoodRecord::f_date).ascending()});
}

QList<std::shared_ptr<Meal>> DataStore::mealsOn(const Day &day)
{
    return all<Meal>(Meal::q(Meal::f_date) == day.dayNumber(), {Meal::q(Meal::f_at).ascending()});
}

QList<std::shared_ptr<HealthRecord>> DataStore::recentHealth(int count)
{
    // A negative LIMIT means no limit in SQLite, so the clamp turns a count of -5 into a request
    // for 0 rows.
    return fetch<HealthRecord>(FetchDescriptor{std::nullopt, {HealthRecord::q(HealthRecord::f_at).descending()},
                                               qMax(0, count), 0});
}

QHash<QString, QString> DataStore::profileValues()
{
    QHash<QString, QString> values;
    for (const auto &entry : all<ProfileEntry>()) {
        // Where two entries share a key, the first one fetched is kept; a bare insert would let
        // the last one replace it.
        if (!values.contains(entry->key()))
            values.insert(entry->key(), entry->value());
    }
    return values;
}

// Blank counts as absent. Setting "  " removes an existing entry and returns it, or returns null
// when there was none; for "app_region" the same input stores an empty value instead. Another
// value is trimmed and then updates or adds the entry.
std::shared_ptr<ProfileEntry> DataStore::setProfile(const QString &key, const QString &value)
{
    const QString trimmed = value.trimmed();
    const auto entry = first<ProfileEntry>(ProfileEntry::q(ProfileEntry::f_key) == key);
    // The region entry stays even when emptied: its presence says the user chose.
    const bool present = !trimmed.isEmpty() || key == QLatin1String("app_region");
    if (entry && present) {
        entry->setValue(trimmed);
        entry->setUpdatedAt(QDateTime::currentDateTimeUtc());
        return entry;
    }
    if (entry) {
        context().remove(entry);
        return entry;
    }
    if (!present)
        return nullptr;
    auto added = std::make_shared<ProfileEntry>(key, trimmed);
    context().insert(added);
    return added;
}

void DataStore::repointPlans(qint64 personId, std::optional<qint64> replacement)
{
    // The matching plans are all fetched before the first one changes, so altering the very field
    // the query filters on does not disturb the loop.
    for (const auto &plan : all<PlanRecord>(PlanRecord::q(PlanRecord::f_personId) == personId))
        plan->setPersonId(replacement);
}
