#include "DataStore.h"
#include "RecordNumbers.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kTime = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);

StoredMessage userMessage(qint64 conversationId, const QString &text)
{
    StoredMessage m;
    m.id = 999;
    m.conversationId = conversationId;
    m.role = QStringLiteral("user");
    m.content = text;
    m.createdAt = kTime;
    return m;
}

class ConversationStoreTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        store = DataStore::inMemory();
        store->context().setAutosaveDelay(0);
    }
    std::unique_ptr<DataStore> store;
};

} // namespace

TEST_F(ConversationStoreTest, AppendedRowsComeBackInOrderWithFreshNumbers)
{
    ConversationStore &conversations = *store;
    const auto conversationId = conversations.createConversation();
    ASSERT_TRUE(conversationId);
    const auto record = store->conversation(*conversationId);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->title(), QStringLiteral("新对话"));
    EXPECT_GE(record->updatedAt(), record->createdAt());

    const StoredMessage m = userMessage(*conversationId, QStringLiteral("你好"));
    const auto first = conversations.appendMessage(m);
    const QDateTime touched = store->conversation(*conversationId)->updatedAt();
    const auto second = conversations.appendMessage(m);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*second, *first + 1);
    EXPECT_GE(touched, record->createdAt());
    EXPECT_GE(store->conversation(*conversationId)->updatedAt(), touched);

    // Rows of another conversation interleave in numbering but not in the listing.
    const auto other = conversations.createConversation();
    ASSERT_TRUE(conversations.appendMessage(userMessage(*other, QStringLiteral("别的"))));
    const auto third = conversations.appendMessage(userMessage(*conversationId, QStringLiteral("再见")));

    const auto rows = conversations.messages(*conversationId);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).id, *first);
    EXPECT_EQ(rows.at(1).id, *second);
    EXPECT_EQ(rows.at(2).id, *third);
    EXPECT_EQ(rows.at(2).content, QStringLiteral("再见"));

    EXPECT_TRUE(conversations.messages(12345).isEmpty());
    EXPECT_FALSE(conversations.message(12345));

    // A row for a conversation that has no record is still stored.
    EXPECT_TRUE(conversations.appendMessage(userMessage(777, QStringLiteral("孤儿"))));
    EXPECT_EQ(conversations.messages(777).size(), 1);
}

TEST_F(ConversationStoreTest, UpdateWritesOnlyTheChangeableFields)
{
    ConversationStore &conversations = *store;
    StoredMessage call = userMessage(1, QStringLiteral("调用"));
    call.role = QStringLiteral("assistant");
    call.toolCallsJSON = QStringLiteral("[1]");
    call.toolCallId = QStringLiteral("c1");
    call.toolName = QStringLiteral("delete_note");
    call.toolArgs = QStringLiteral("{\"id\":3}");
    call.toolStatus = QStringLiteral("pending");
    const auto id = conversations.appendMessage(call);
    ASSERT_TRUE(id);

    StoredMessage change = *conversations.message(*id);
    change.role = QStringLiteral("tool");
    change.conversationId = 2;
    change.toolCallsJSON.reset();
    change.toolCallId = QStringLiteral("c2");
    change.toolName = QStringLiteral("x");
    change.toolArgs.reset();
    change.createdAt = kTime.addDays(3);
    change.toolStatus = QStringLiteral("approved");
    change.content = QStringLiteral("已删除");
    change.extraImages = {QStringLiteral("i.png")};
    EXPECT_TRUE(conversations.updateMessage(change));

    const StoredMessage stored = *conversations.message(*id);
    EXPECT_EQ(stored.role, QStringLiteral("assistant"));
    EXPECT_EQ(stored.conversationId, 1);
    EXPECT_EQ(stored.toolCallsJSON, std::optional<QString>(QStringLiteral("[1]")));
    EXPECT_EQ(stored.toolCallId, std::optional<QString>(QStringLiteral("c1")));
    EXPECT_EQ(stored.toolName, std::optional<QString>(QStringLiteral("delete_note")));
    EXPECT_EQ(stored.toolArgs, std::optional<QString>(QStringLiteral("{\"id\":3}")));
    EXPECT_EQ(stored.createdAt, kTime);
    EXPECT_EQ(stored.toolStatus, std::optional<QString>(QStringLiteral("approved")));
    EXPECT_EQ(stored.content, QStringLiteral("已删除"));
    EXPECT_EQ(stored.extraImages, QStringList{QStringLiteral("i.png")});

    // No such row: nothing changes, and the save itself still succeeds.
    change.id = 4242;
    EXPECT_TRUE(conversations.updateMessage(change));
}

TEST_F(ConversationStoreTest, DeletingAConversationTakesItsRowsWithIt)
{
    ConversationStore &conversations = *store;
    const auto keep = conversations.createConversation();
    const auto drop = conversations.createConversation();
    conversations.appendMessage(userMessage(*keep, QStringLiteral("a")));
    const auto gone = conversations.appendMessage(userMessage(*drop, QStringLiteral("b")));
    conversations.appendMessage(userMessage(*drop, QStringLiteral("c")));
    conversations.appendMessage(userMessage(555, QStringLiteral("no conversation record")));

    EXPECT_TRUE(conversations.deleteConversation(*drop));
    EXPECT_TRUE(conversations.deleteConversation(555));
    EXPECT_FALSE(store->conversation(*drop));
    EXPECT_FALSE(conversations.message(*gone));
    EXPECT_TRUE(conversations.messages(*drop).isEmpty());
    EXPECT_TRUE(conversations.messages(555).isEmpty());
    EXPECT_EQ(conversations.messages(*keep).size(), 1);

    const auto last = conversations.messages(*keep).first().id;
    EXPECT_TRUE(store->deleteMessage(last));
    EXPECT_TRUE(conversations.messages(*keep).isEmpty());
    EXPECT_TRUE(store->deleteMessage(last));
}

// A row that cannot be written is not reported as stored, and does not slip in later.
TEST_F(ConversationStoreTest, AnAppendThatCannotBeWrittenIsReportedAndLeavesNoTrace)
{
    ConversationStore &conversations = *store;
    const auto conversationId = conversations.createConversation();
    const auto saved = conversations.appendMessage(userMessage(*conversationId, QStringLiteral("已保存")));
    ASSERT_TRUE(saved);

    // Another writer left a pending inbox entry that clashes with a stored one.
    store->context().insert(std::make_shared<InboxItem>(1, QStringLiteral("brief:2024-03-05"), QStringLiteral("briefing"),
                                                        QString(), QString(), 0, QString(), false, false, kTime));
    ASSERT_TRUE(store->save());
    auto clash = std::make_shared<InboxItem>(2, QStringLiteral("brief:2024-03-05"), QStringLiteral("briefing"),
                                             QString(), QString(), 0, QString(), false, false, kTime);
    store->context().insert(clash);
    const auto owner = store->conversation(*conversationId);
    const QDateTime touched = owner->updatedAt();

    EXPECT_FALSE(conversations.appendMessage(userMessage(*conversationId, QStringLiteral("写不进去"))));
    EXPECT_FALSE(conversations.createConversation());
    EXPECT_FALSE(store->isWritable());

    store->context().remove(clash);
    ASSERT_TRUE(store->save());
    EXPECT_TRUE(store->isWritable());
    const auto rows = conversations.messages(*conversationId);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().id, *saved);
    EXPECT_EQ(store->all<Conversation>().size(), 1);
    EXPECT_EQ(owner->updatedAt(), touched);
}
