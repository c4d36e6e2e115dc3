#include "AgentFixture.h"
#include "AfterTurnFollowUp.h"
#include "Eventually.h"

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
    doomed->afterTurn(conversation);
    ASSERT_EVENTUALLY_EQ(server.requests().size(), 1);
    doomed.reset();
    QTest::qWait(1000); // the reply ends after three ticks
    EXPECT_EQ(title(), kNewConversationTitle);
    EXPECT_EQ(server.requests().size(), 1); // no extraction asked for after it
}
