#include "AgentFixture.h"
#include "AfterTurnFollowUp.h"
#include "Eventually.h"
#include "FileBytesRead.h"
#include "MessageWindow.h"
#include "QStringPrinter.h"

#include <nlohmann/json.hpp>

// The follow-up of a finished turn: a title for a conversation that has none, then extraction.
class AfterTurnFollowUpTest : public AgentTest
{
protected:
    AfterTurnFollowUpTest() : service(followUpDeps()) {}

    void append(const QString &role, const QString &content)
    {
        StoredMessage m;
        m.conversationId = conversation;
        m.role = role;
        m.content = content;
        store.conversations().append(m);
    }
    void reply(const std::string &content)
    {
        server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", content}}));
    }
    void followUp() { QCoro::waitFor(service.followUp(conversation)); }
    QString title() { return conversationTitle(store, conversation).value_or(QString()); }
    QString systemOf(int n) { return QString::fromStdString(requestMessages(n)[0]["content"].get<std::string>()); }

    AfterTurnFollowUp service;
};

TEST_F(AfterTurnFollowUpTest, NewConversationIsTitledFromItsFirstUserMessage)
{
    append(QStringLiteral("user"), QStringLiteral("帮我计划一下周末去杭州的行程") + QString(600, u'啊'));
    append(QStringLiteral("assistant"), QStringLiteral("好的"));
    append(QStringLiteral("user"), QStringLiteral("好的"));
    reply("“杭州周末行程。”\n");
    followUp();
    EXPECT_EQ(title(), QStringLiteral("杭州周末行程"));
    // The last user message is too short for extraction: only the title was asked for.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(systemOf(0).startsWith(QStringLiteral("为这段对话起一个不超过 12 个字的标题")));
    EXPECT_EQ(QString::fromStdString(requestMessages(0)[1]["content"].get<std::string>()).size(), 500);

    // A titled conversation is never titled again.
    append(QStringLiteral("user"), QStringLiteral("再加一天去千岛湖"));
    reply(R"({"add":[]})");
    followUp();
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(systemOf(1).startsWith(QStringLiteral("你是记忆整理助手")));
    EXPECT_EQ(title(), QStringLiteral("杭州周末行程"));
}

TEST_F(AfterTurnFollowUpTest, UntitledConversationIsAskedAgainAfterAnEmptyOrFailedTitle)
{
    append(QStringLiteral("user"), QStringLiteral("推荐一本书"));
    reply("“”。");
    reply(R"({"add":[]})");
    followUp();
    EXPECT_EQ(title(), kNewConversationTitle);
    server.enqueue(FakeLLMServer::internalError());
    reply(R"({"add":[]})");
    followUp();
    EXPECT_EQ(title(), kNewConversationTitle);
    // The extraction still ran after the failed title.
    EXPECT_EQ(server.requests().size(), 4);
    EXPECT_TRUE(systemOf(3).startsWith(QStringLiteral("你是记忆整理助手")));
    reply("Book picks");
    reply(R"({"add":[]})");
    followUp();
    EXPECT_EQ(title(), QStringLiteral("Book picks"));
}

TEST_F(AfterTurnFollowUpTest, NothingIsAskedWithoutAFirstUserText)
{
    followUp(); // no messages
    EXPECT_TRUE(server.requests().isEmpty());

    StoredMessage photo;
    photo.conversationId = conversation;
    photo.role = QStringLiteral("user");
    photo.imagePath = QStringLiteral("cat.png");
    store.conversations().append(photo);
    append(QStringLiteral("assistant"), QStringLiteral("一只猫"));
    followUp();
    EXPECT_TRUE(server.requests().isEmpty());
    // Later messages do not change that: the title looks at the first user message only.
    append(QStringLiteral("user"), QStringLiteral("它叫什么名字好呢"));
    reply(R"({"add":[]})");
    followUp();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(systemOf(0).startsWith(QStringLiteral("你是记忆整理助手")));
    EXPECT_EQ(title(), kNewConversationTitle);
}

TEST_F(AfterTurnFollowUpTest, AFollowUpOutlivingItsServiceWritesNothing)
{
    append(QStringLiteral("user"), QStringLiteral("帮我记一下周末的安排"));
    // The title reply arrives in two pieces well apart, so the service is gone before it ends.
    FakeLLMServer::Reply slow = FakeLLMServer::completion({{"role", "assistant"}, {"content", "周末安排"}});
    const QByteArray body = slow.pieces.join();
    slow.pieces = {body.left(body.size() / 2), body.mid(body.size() / 2)};
    slow.pauseMs = 150;
    server.enqueue(slow);
    auto doomed = std::make_unique<AfterTurnFollowUp>(followUpDeps());
    doomed->afterTurn(conversation, {});
    ASSERT_EVENTUALLY_EQ(server.requests().size(), 1);
    doomed.reset();
    QTest::qWait(1000); // the reply ends after three ticks
    EXPECT_EQ(title(), kNewConversationTitle);
    EXPECT_EQ(server.requests().size(), 1); // no extraction asked for after it
}

// A finished reply of megabytes is followed up from its row as just stored: read back from the
// file, it was decoded again on the interface thread at the end of every long reply.
TEST_F(AfterTurnFollowUpTest, AFinishedReplyIsFollowedUpWithoutReadingItBack)
{
    if (threadBytesReadSoFar() < 0)
        GTEST_SKIP() << "the kernel does not count reads";
    QString error;
    auto onDisk = DataStore::open(env.path(QStringLiteral("follow.store")), &error, nullptr, {.autosaveDelayMs = 0});
    ASSERT_TRUE(onDisk) << error.toStdString();
    AgentRunner::Deps runnerDeps = config();
    runnerDeps.store = onDisk.get();
    AgentRunner diskRunner(runnerDeps);
    AfterTurnFollowUp::Deps deps = followUpDeps();
    deps.runner = &diskRunner;
    deps.store = onDisk.get();
    AfterTurnFollowUp follow(deps);
    // What the follow-up's reading of the store takes on this thread, before its first request.
    qint64 readBefore = -1, readAfter = -1;
    QObject::connect(&diskRunner, &AgentRunner::turnFinished, [&] { readBefore = threadBytesReadSoFar(); });
    QObject::connect(&diskRunner, &AgentRunner::turnFinished, &follow, &AfterTurnFollowUp::afterTurn);
    QObject::connect(&diskRunner, &AgentRunner::turnFinished, [&] { readAfter = threadBytesReadSoFar(); });

    const auto id = onDisk->conversations().createConversation();
    ASSERT_TRUE(id);
    // 12 MB in the store's UTF-8, more than its page cache keeps, in events of 384 KB; the draft
    // written at the first one is changed at the end.
    const QStringList pieces(32, QString(128 * 1024, QChar(0x957f)));
    const QString whole = pieces.join(QString());
    server.enqueue(FakeLLMServer::textPieces(pieces));
    server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "长文"}}));
    server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", R"({"add":[]})"}}));
    const auto events = collect(diskRunner.send(*id, QStringLiteral("给我写一篇很长的文章"), {}));
    ASSERT_GE(readBefore, 0) << eventNames(events).join(u' ').toStdString();
    EXPECT_LT(readAfter - readBefore, 1024 * 1024) << readAfter - readBefore << " bytes read";
    EXPECT_EQ(onDisk->messages(*id).last().content, whole);

    // Extraction is asked with the reply as the exchange's last message all the same.
    ASSERT_EVENTUALLY_EQ(server.requests().size(), 3);
    EXPECT_EQ(conversationTitle(*onDisk, *id), QStringLiteral("长文"));
    const QString sent = QString::fromStdString(requestMessages(2)[1]["content"].get<std::string>());
    EXPECT_TRUE(sent.endsWith(QStringLiteral("用户：给我写一篇很长的文章\n助手：") + QString(800, QChar(0x957f))));
}

// The row a caller holds stands for the stored one only while it is the conversation's newest.
TEST_F(AfterTurnFollowUpTest, AHeldRowIsTakenOnlyWhileItIsTheNewest)
{
    append(QStringLiteral("user"), QStringLiteral("问"));
    append(QStringLiteral("assistant"), QStringLiteral("答"));
    const StoredMessage answer = stored().last();
    struct Case
    {
        const char *name;
        std::function<StoredMessage()> arrange; // gives the row held
        QStringList expected;
    };
    const QList<Case> cases = {
        // Told apart from the stored row by its text: it is taken as held, not read.
        {"the newest",
         [&] {
             StoredMessage held = answer;
             held.content = QStringLiteral("答（持有）");
             return held;
         },
         {QStringLiteral("问"), QStringLiteral("答（持有）")}},
        {"of another conversation",
         [&] {
             StoredMessage held = answer;
             held.conversationId = conversation + 1;
             held.content = QStringLiteral("别处");
             return held;
         },
         {QStringLiteral("问"), QStringLiteral("答")}},
        {"with a newer row after it",
         [&] {
             append(QStringLiteral("user"), QStringLiteral("又问"));
             StoredMessage held = answer;
             held.content = QStringLiteral("旧的");
             return held;
         },
         {QStringLiteral("问"), QStringLiteral("答"), QStringLiteral("又问")}},
        {"deleted since",
         [&] {
             const StoredMessage newest = stored().last();
             store.conversations().remove(newest.id);
             return newest;
         },
         {QStringLiteral("问"), QStringLiteral("答")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const StoredMessage held = c.arrange();
        QStringList texts;
        for (const StoredMessage &m : MessageWindow::newestUntil(
                 store, conversation, [](const QList<StoredMessage> &) { return false; }, held))
            texts << m.content;
        EXPECT_EQ(texts, c.expected);
    }
}
