#include "DataStore.h"
#include "RecordNumbers.h"
#include "StoreRecordNumbers.h"

#include "AppDefaults.h"
#include "FileBytesRead.h"
#include "FullDisk.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

const QDateTime kConversationTime = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);

StoredMessage userMessage(qint64 conversationId, const QString &text)
{
    StoredMessage m;
    m.id = 999;
    m.conversationId = conversationId;
    m.role = QStringLiteral("user");
    m.content = text;
    m.createdAt = kConversationTime;
    return m;
}

class ConversationStoreTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        store = DataStore::inMemory({.autosaveDelayMs = 0});
    }
    std::unique_ptr<DataStore> store;
};

} // namespace

TEST_F(ConversationStoreTest, AppendedRowsComeBackInOrderWithFreshNumbers)
{
    ConversationCore &conversations = store->conversations();
    const auto conversationId = conversations.createConversation();
    ASSERT_TRUE(conversationId);
    const auto record = store->conversation(*conversationId);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->title(), QStringLiteral("新对话"));
    EXPECT_GE(record->updatedAt(), record->createdAt());

    const StoredMessage m = userMessage(*conversationId, QStringLiteral("你好"));
    const auto first = conversations.append(m);
    const QDateTime touched = store->conversation(*conversationId)->updatedAt();
    const auto second = conversations.append(m);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*second, *first + 1);
    EXPECT_GE(touched, record->createdAt());
    EXPECT_GE(store->conversation(*conversationId)->updatedAt(), touched);

    // Rows of another conversation interleave in numbering but not in the listing.
    const auto other = conversations.createConversation();
    ASSERT_TRUE(conversations.append(userMessage(*other, QStringLiteral("别的"))));
    const auto third = conversations.append(userMessage(*conversationId, QStringLiteral("再见")));

    const auto rows = conversations.messages(*conversationId);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).id, *first);
    EXPECT_EQ(rows.at(1).id, *second);
    EXPECT_EQ(rows.at(2).id, *third);
    EXPECT_EQ(rows.at(2).content, QStringLiteral("再见"));

    EXPECT_TRUE(conversations.messages(12345).isEmpty());
    EXPECT_FALSE(conversations.message(12345));

    // A row for a conversation that has no record is still stored.
    EXPECT_TRUE(conversations.append(userMessage(777, QStringLiteral("孤儿"))));
    EXPECT_EQ(conversations.messages(777).size(), 1);
}

TEST_F(ConversationStoreTest, UpdateWritesOnlyTheChangeableFields)
{
    ConversationCore &conversations = store->conversations();
    StoredMessage call = userMessage(1, QStringLiteral("调用"));
    call.role = QStringLiteral("assistant");
    call.toolCallsJSON = QStringLiteral("[1]");
    call.toolCallId = QStringLiteral("c1");
    call.toolName = QStringLiteral("delete_note");
    call.toolArgs = QStringLiteral("{\"id\":3}");
    call.toolStatus = QStringLiteral("pending");
    const auto id = conversations.append(call);
    ASSERT_TRUE(id);

    StoredMessage change = *conversations.message(*id);
    change.role = QStringLiteral("tool");
    change.conversationId = 2;
    change.toolCallsJSON.reset();
    change.toolCallId = QStringLiteral("c2");
    change.toolName = QStringLiteral("x");
    change.toolArgs.reset();
    change.createdAt = kConversationTime.addDays(3);
    change.toolStatus = QStringLiteral("approved");
    change.content = QStringLiteral("已删除");
    change.extraImages = {QStringLiteral("i.png")};
    EXPECT_TRUE(conversations.update(change));

    const StoredMessage stored = *conversations.message(*id);
    EXPECT_EQ(stored.role, QStringLiteral("assistant"));
    EXPECT_EQ(stored.conversationId, 1);
    EXPECT_EQ(stored.toolCallsJSON, std::optional<QString>(QStringLiteral("[1]")));
    EXPECT_EQ(stored.toolCallId, std::optional<QString>(QStringLiteral("c1")));
    EXPECT_EQ(stored.toolName, std::optional<QString>(QStringLiteral("delete_note")));
    EXPECT_EQ(stored.toolArgs, std::optional<QString>(QStringLiteral("{\"id\":3}")));
    EXPECT_EQ(stored.createdAt, kConversationTime);
    EXPECT_EQ(stored.toolStatus, std::optional<QString>(QStringLiteral("approved")));
    EXPECT_EQ(stored.content, QStringLiteral("已删除"));
    EXPECT_EQ(stored.extraImages, QStringList{QStringLiteral("i.png")});

    // No such row: nothing changes, and the save itself still succeeds.
    change.id = 4242;
    EXPECT_TRUE(conversations.update(change));
}

TEST_F(ConversationStoreTest, DeletingAConversationTakesItsRowsWithIt)
{
    ConversationCore &conversations = store->conversations();
    const auto keep = conversations.createConversation();
    const auto drop = conversations.createConversation();
    conversations.append(userMessage(*keep, QStringLiteral("a")));
    const auto gone = conversations.append(userMessage(*drop, QStringLiteral("b")));
    conversations.append(userMessage(*drop, QStringLiteral("c")));
    conversations.append(userMessage(555, QStringLiteral("no conversation record")));

    EXPECT_TRUE(conversations.deleteConversation(*drop));
    EXPECT_TRUE(conversations.deleteConversation(555));
    EXPECT_FALSE(store->conversation(*drop));
    EXPECT_FALSE(conversations.message(*gone));
    EXPECT_TRUE(conversations.messages(*drop).isEmpty());
    EXPECT_TRUE(conversations.messages(555).isEmpty());
    EXPECT_EQ(conversations.messages(*keep).size(), 1);

    const auto last = conversations.messages(*keep).first().id;
    EXPECT_TRUE(store->conversations().remove(last));
    EXPECT_TRUE(conversations.messages(*keep).isEmpty());
    EXPECT_TRUE(store->conversations().remove(last));
}

// A row that cannot be written is not reported as stored, and does not slip in later.
TEST_F(ConversationStoreTest, AnAppendThatCannotBeWrittenIsReportedAndLeavesNoTrace)
{
    ConversationCore &conversations = store->conversations();
    const auto conversationId = conversations.createConversation();
    const auto saved = conversations.append(userMessage(*conversationId, QStringLiteral("已保存")));
    ASSERT_TRUE(saved);

    // Another writer left a pending inbox entry that clashes with a stored one.
    store->context().insert(std::make_shared<InboxItem>(1, QStringLiteral("brief:2024-03-05"), QStringLiteral("briefing"),
                                                        QString(), QString(), 0, QString(), false, false, kConversationTime));
    ASSERT_TRUE(store->save());
    auto clash = std::make_shared<InboxItem>(2, QStringLiteral("brief:2024-03-05"), QStringLiteral("briefing"),
                                             QString(), QString(), 0, QString(), false, false, kConversationTime);
    QSignalSpy failed(store.get(), &DataStore::saveFailed);
    store->context().insert(clash);
    const auto owner = store->conversation(*conversationId);
    const QDateTime touched = owner->updatedAt();

    QSignalSpy appended(&conversations, &ConversationCore::rowAppended);
    EXPECT_FALSE(conversations.append(userMessage(*conversationId, QStringLiteral("写不进去"))));
    EXPECT_EQ(appended.count(), 0);
    EXPECT_FALSE(conversations.lastError().isEmpty());
    EXPECT_FALSE(conversations.createConversation());
    EXPECT_EQ(failed.count(), 1); // one unwritable spell, told once

    store->context().remove(clash);
    ASSERT_TRUE(store->save());
    // Writable again: a new failure is told anew.
    store->context().insert(clash);
    EXPECT_FALSE(store->save());
    EXPECT_EQ(failed.count(), 2);
    store->context().remove(clash);
    ASSERT_TRUE(store->save());
    const auto rows = conversations.messages(*conversationId);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().id, *saved);
    EXPECT_EQ(store->all<Conversation>().size(), 1);
    EXPECT_EQ(owner->updatedAt(), touched);
}

// Every write through the core is announced once, with the row as stored; the title rule
// lives with the conversation.
TEST_F(ConversationStoreTest, TheCoreAnnouncesEveryRowItWrites)
{
    ConversationCore &conversations = store->conversations();
    const auto conversationId = conversations.createConversation();
    ASSERT_TRUE(conversationId);
    EXPECT_TRUE(isUntitledConversation(store->conversation(*conversationId)->title()));
    QSignalSpy appended(&conversations, &ConversationCore::rowAppended);
    QSignalSpy changed(&conversations, &ConversationCore::rowChanged);
    QSignalSpy removed(&conversations, &ConversationCore::rowRemoved);
    QSignalSpy titled(&conversations, &ConversationCore::titleChanged);

    const auto id = conversations.append(userMessage(*conversationId, QStringLiteral("你好")));
    ASSERT_TRUE(id);
    ASSERT_EQ(appended.count(), 1);
    const auto row = appended.first().first().value<StoredMessage>();
    EXPECT_EQ(row.id, *id);
    EXPECT_EQ(row.content, QStringLiteral("你好"));

    StoredMessage edit = row;
    edit.content = QStringLiteral("改过");
    edit.role = QStringLiteral("assistant"); // not a changeable field
    ASSERT_TRUE(conversations.update(edit));
    ASSERT_EQ(changed.count(), 1);
    const auto stored = changed.first().first().value<StoredMessage>();
    EXPECT_EQ(stored.content, QStringLiteral("改过"));
    EXPECT_EQ(stored.role, QStringLiteral("user"));

    ASSERT_TRUE(conversations.setTitle(*conversationId, QStringLiteral("买菜")));
    EXPECT_EQ(titled.count(), 1);
    EXPECT_FALSE(isUntitledConversation(store->conversation(*conversationId)->title()));

    ASSERT_TRUE(conversations.remove(*id));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.first().at(1).toLongLong(), *id);
    EXPECT_TRUE(conversations.remove(*id)); // nothing left to delete, nothing announced
    EXPECT_EQ(removed.count(), 1);
}

TEST_F(ConversationStoreTest, RolesStatusesAndErrorKindsReadAsEnumsAndUnknownValuesAreKept)
{
    const struct
    {
        const char *role;
        MessageRole kind;
    } roles[] = {{"user", MessageRole::user},   {"assistant", MessageRole::assistant}, {"tool", MessageRole::tool},
                 {"card", MessageRole::card},   {"event", MessageRole::event},         {"intent", MessageRole::intent},
                 {"system", MessageRole::other}, {"", MessageRole::other}};
    for (const auto &row : roles) {
        SCOPED_TRACE(row.role);
        EXPECT_EQ(messageRoleOf(QString::fromUtf8(row.role)), row.kind);
        if (row.kind != MessageRole::other) {
            EXPECT_EQ(storedValue(row.kind), QString::fromUtf8(row.role));
        }
    }
    const struct
    {
        const char *status;
        ToolStatus kind;
    } statuses[] = {{"pending", ToolStatus::pending},   {"approved", ToolStatus::approved},
                    {"auto", ToolStatus::automatic},    {"rejected", ToolStatus::rejected},
                    {"denied", ToolStatus::denied},     {"failed", ToolStatus::failed},
                    {"Pending", ToolStatus::other}};
    for (const auto &row : statuses) {
        SCOPED_TRACE(row.status);
        EXPECT_EQ(toolStatusOf(QString::fromUtf8(row.status)), row.kind);
        if (row.kind != ToolStatus::other) {
            EXPECT_EQ(storedValue(row.kind), QString::fromUtf8(row.status));
        }
    }
    for (int i = 0; i < int(MessageErrorKind::other); ++i)
        EXPECT_EQ(messageErrorKindOf(storedValue(MessageErrorKind(i))), MessageErrorKind(i));

    // Values a later build may write come back as they were stored, through append and update.
    ConversationCore &conversations = store->conversations();
    StoredMessage later = userMessage(1, QStringLiteral("x"));
    later.role = QStringLiteral("summary");
    later.toolStatus = QStringLiteral("queued");
    later.errorKind = QStringLiteral("quota");
    const auto id = conversations.append(later);
    ASSERT_TRUE(id);
    StoredMessage read = *conversations.message(*id);
    EXPECT_EQ(read.kind(), MessageRole::other);
    EXPECT_EQ(read.status(), std::optional<ToolStatus>(ToolStatus::other));
    EXPECT_EQ(read.failureKind(), std::optional<MessageErrorKind>(MessageErrorKind::other));
    read.content = QStringLiteral("y");
    ASSERT_TRUE(conversations.update(read));
    read = *conversations.message(*id);
    EXPECT_EQ(read.role, QStringLiteral("summary"));
    EXPECT_EQ(read.toolStatus, std::optional<QString>(QStringLiteral("queued")));
    EXPECT_EQ(read.errorKind, std::optional<QString>(QStringLiteral("quota")));

    // A failure keeps its kind beside its text; a row without one has none.
    StoredMessage failed = userMessage(1, QString());
    failed.setKind(MessageRole::assistant);
    failed.setFailure(MessageErrorKind::timedOut, QStringLiteral("超时"));
    const auto failedId = conversations.append(failed);
    ASSERT_TRUE(failedId);
    EXPECT_EQ(conversations.message(*failedId)->failureKind(), std::optional<MessageErrorKind>(MessageErrorKind::timedOut));
    EXPECT_EQ(conversations.message(*failedId)->error, std::optional<QString>(QStringLiteral("超时")));
    EXPECT_FALSE(conversations.message(*conversations.append(userMessage(1, QStringLiteral("z"))))->failureKind());
}

// How a cut-off reply ended is stored beside its text; a row an earlier build stored with the
// marker at the end of its text reads the same, and its text without it.
TEST_F(ConversationStoreTest, AReplysEndingIsStoredApartFromItsText)
{
    struct Case
    {
        const char *name;
        QString content;
        std::optional<QString> ending;
        ReplyEnding read;
        QString text;
    };
    const QList<Case> cases = {
        {"whole", QStringLiteral("好的"), std::nullopt, ReplyEnding::whole, QStringLiteral("好的")},
        {"stopped", QStringLiteral("你好"), QStringLiteral("stopped"), ReplyEnding::stopped, QStringLiteral("你好")},
        {"interrupted", QStringLiteral("```\ncode"), QStringLiteral("interrupted"), ReplyEnding::interrupted,
         QStringLiteral("```\ncode")},
        {"stopped by an earlier build", QStringLiteral("你好\n\n（已停止）"), std::nullopt, ReplyEnding::stopped,
         QStringLiteral("你好")},
        {"interrupted by an earlier build", QStringLiteral("半句\n\n（回复中断）"), std::nullopt, ReplyEnding::interrupted,
         QStringLiteral("半句")},
        {"a later build's ending", QStringLiteral("x"), QStringLiteral("paused"), ReplyEnding::other, QStringLiteral("x")},
        {"a marker in the middle", QStringLiteral("（已停止）之后"), std::nullopt, ReplyEnding::whole,
         QStringLiteral("（已停止）之后")},
    };
    ConversationCore &conversations = store->conversations();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoredMessage reply = userMessage(1, c.content);
        reply.setKind(MessageRole::assistant);
        reply.ending = c.ending;
        const auto id = conversations.append(reply);
        ASSERT_TRUE(id);
        const StoredMessage read = *conversations.message(*id);
        EXPECT_EQ(read.ending, c.ending);
        EXPECT_EQ(read.replyEnding(), c.read);
        EXPECT_EQ(read.replyText(), c.text);
    }

    // Marking a reply of an earlier build takes its marker out of the text.
    StoredMessage old = userMessage(1, QStringLiteral("从前\n\n（回复中断）"));
    old.setKind(MessageRole::assistant);
    const auto id = conversations.append(old);
    ASSERT_TRUE(id);
    StoredMessage marked = *conversations.message(*id);
    marked.setEnding(ReplyEnding::stopped);
    ASSERT_TRUE(conversations.update(marked));
    EXPECT_EQ(conversations.message(*id)->content, QStringLiteral("从前"));
    EXPECT_EQ(conversations.message(*id)->ending, std::optional<QString>(QStringLiteral("stopped")));
}

// A draft made whole is announced as it was written, not read back from the file: a finished
// reply of megabytes was decoded again from the store on the interface thread.
TEST_F(ConversationStoreTest, ADraftMadeWholeIsAnnouncedWithoutReadingItBack)
{
    QString error;
    auto onDisk = DataStore::open(env.path(QStringLiteral("drafts.store")), &error, nullptr, {.autosaveDelayMs = 0});
    ASSERT_TRUE(onDisk) << error.toStdString();
    ConversationCore &conversations = onDisk->conversations();
    const auto conversationId = conversations.createConversation();
    ASSERT_TRUE(conversationId);
    // 12 MB in the store's UTF-8: more than its page cache keeps.
    StoredMessage reply = userMessage(*conversationId, QString(4 * 1024 * 1024, QChar(0x957f)));
    reply.setKind(MessageRole::assistant);
    reply.draft = true;
    const auto id = conversations.append(reply);
    ASSERT_TRUE(id);
    reply.id = *id;
    if (threadBytesReadSoFar() < 0)
        GTEST_SKIP() << "the kernel does not count reads";
    // A draft written over again (its record held since the first time) reads what rewriting
    // its row takes; one made whole reads no more.
    const auto updateReads = [&](const QString &text, bool draft) {
        reply.content = text;
        reply.draft = draft;
        const qint64 before = threadBytesReadSoFar();
        EXPECT_TRUE(conversations.update(reply));
        return threadBytesReadSoFar() - before;
    };
    updateReads(reply.content + u'.', true);
    const qint64 asDraft = updateReads(reply.content + u'.', true);
    QSignalSpy changed(&conversations, &ConversationCore::rowChanged);
    const qint64 madeWhole = updateReads(reply.content + u'.', false);
    EXPECT_LT(madeWhole, asDraft + 2 * 1024 * 1024) << madeWhole << " bytes read, against " << asDraft;
    ASSERT_EQ(changed.count(), 1);
    const auto announced = changed.at(0).at(0).value<StoredMessage>();
    EXPECT_EQ(announced.id, *id);
    EXPECT_FALSE(announced.draft);
    EXPECT_EQ(announced.content.size(), reply.content.size());
    EXPECT_EQ(conversations.message(*id)->content, reply.content);
}

// Conversations and messages count in the store file: a message saves no settings file, and
// numbers are never handed out twice, after a restart, from a crash image, through two
// connections, or past what a restore or an older build counted in the user defaults.
TEST_F(ConversationStoreTest, MessageNumbersLiveInTheStoreFileAndNeverRepeat)
{
    const QString path = env.path(QStringLiteral("numbers.store"));
    const auto openAt = [](const QString &file) {
        QString error;
        auto opened = DataStore::open(file, &error, nullptr, {.autosaveDelayMs = 0});
        EXPECT_TRUE(opened) << error.toStdString();
        return opened;
    };
    const QString settingsKey = recordCounterKey(MessageRecord::staticSchema().typeName);
    qint64 last = 0;
    qint64 conversationId = 0;
    {
        // An older build stored rows up to 70 and its counter file is gone.
        auto first = openAt(path);
        first->context().insert(std::make_shared<MessageRecord>(userMessage(1, QStringLiteral("旧")), 70));
        ASSERT_TRUE(first->save());
    }
    {
        auto first = openAt(path);
        conversationId = first->conversations().createConversation().value_or(0);
        ASSERT_GT(conversationId, 0);
        for (int i = 0; i < 3; ++i) {
            const auto number = first->conversations().append(userMessage(conversationId, QStringLiteral("m")));
            ASSERT_TRUE(number);
            EXPECT_EQ(*number, 71 + i);
            last = *number;
        }
        EXPECT_FALSE(appDefaults().contains(settingsKey));
        EXPECT_FALSE(appDefaults().contains(recordCounterKey(Conversation::staticSchema().typeName)));

        // The newest row goes; a crash image taken now still knows its number was given.
        ASSERT_TRUE(first->conversations().remove(last));
        for (const char *suffix : {"", "-wal"})
            ASSERT_TRUE(QFile::copy(path + QLatin1String(suffix), env.path(QStringLiteral("crash.store")) + QLatin1String(suffix)));
    }
    {
        auto crashed = openAt(env.path(QStringLiteral("crash.store")));
        EXPECT_EQ(crashed->conversations().append(userMessage(conversationId, QStringLiteral("m"))), last + 1);
        EXPECT_GT(crashed->conversations().createConversation().value_or(0), conversationId);
    }

    // Restarted, with two connections writing in turn.
    auto a = openAt(path);
    auto b = openAt(path);
    QList<qint64> numbers;
    for (int i = 0; i < 4; ++i) {
        DataStore &store = i % 2 ? *b : *a;
        const auto number = store.conversations().append(userMessage(conversationId, QStringLiteral("轮流")));
        ASSERT_TRUE(number);
        numbers << *number;
    }
    EXPECT_EQ(numbers, (QList<qint64>{last + 1, last + 2, last + 3, last + 4}));

    // A restore raises the user-defaults counter past the numbers it brought back.
    raiseRecordCounter(MessageRecord::staticSchema().typeName, 500);
    EXPECT_EQ(a->conversations().append(userMessage(conversationId, QStringLiteral("恢复后"))), 501);

    // A sync applies changes in one transaction of the file; a number is taken inside it, at once.
    ASSERT_TRUE(a->context().beginBatch());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(takeRecordNumber<MessageRecord>(*a), 502);
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_TRUE(a->context().endBatch(true));
    EXPECT_EQ(a->conversations().append(userMessage(conversationId, QStringLiteral("同步后"))), 503);
}

// A row kept while the disk is full waits in the store under a number of its own, is found
// and changed like any other, and reaches the file once there is room; later rows take later
// numbers, so none repeats.
TEST_F(ConversationStoreTest, AKeptRowWaitsForRoomUnderANumberOfItsOwn)
{
    FullDisk disk;
    const QString path = env.path(QStringLiteral("kept.store"));
    QString error;
    auto file = DataStore::open(path, &error);
    ASSERT_TRUE(file) << error.toStdString();
    ConversationCore &core = file->conversations();
    const qint64 conversation = *core.createConversation();
    const qint64 first = *core.append(userMessage(conversation, QStringLiteral("在吗")));

    disk.setFull(true);
    QSignalSpy failed(file.get(), &DataStore::saveFailed);
    StoredMessage reply = userMessage(conversation, QStringLiteral("在的"));
    reply.setKind(MessageRole::assistant);
    const auto kept = core.keep(reply);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->saved);
    EXPECT_GT(kept->id, first);
    EXPECT_EQ(core.lastFailure(), StoreFailure::diskFull);
    EXPECT_EQ(core.lastError(), DataStore::writeFailureText(StoreFailure::diskFull));
    EXPECT_EQ(failed.count(), 1);
    // An append that wants all or nothing still gets nothing.
    EXPECT_FALSE(core.append(userMessage(conversation, QStringLiteral("写不进去"))));
    EXPECT_EQ(failed.count(), 1) << "one unwritable spell, told once";
    ASSERT_EQ(core.messages(conversation).size(), 2);
    reply.id = kept->id;
    reply.content = QStringLiteral("在的，请讲");
    EXPECT_FALSE(core.update(reply));
    EXPECT_EQ(core.message(kept->id)->content, QStringLiteral("在的，请讲"));

    disk.setFull(false);
    ASSERT_TRUE(file->save());
    const qint64 after = *core.append(userMessage(conversation, QStringLiteral("好")));
    EXPECT_GT(after, kept->id);
    file.reset();
    const auto reopened = DataStore::open(path, &error);
    ASSERT_TRUE(reopened) << error.toStdString();
    const QList<StoredMessage> rows = reopened->messages(conversation);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].id, kept->id);
    EXPECT_EQ(rows[1].content, QStringLiteral("在的，请讲"));
    EXPECT_EQ(rows[2].id, after);
}
