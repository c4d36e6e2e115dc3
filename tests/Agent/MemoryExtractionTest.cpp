/*
 * Checks how facts worth remembering are drawn from a conversation by the model and written to the
 * store. The parse tests cover reading and deduplicating the model's JSON on its own. The fixture
 * tests run AfterTurnFollowUp against a fake server: a reply is queued, extraction or the full
 * follow-up runs, and then the request text and the stored memories are examined. Replies must be
 * queued before the call that uses them, because extraction is waited for to its end.
 */
#include "AgentFixture.h"
#include "AfterTurnFollowUp.h"
#include "MemoryExtraction.h"

#include "Memory.h"
#include "RecordNumbers.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <nlohmann/json.hpp>

using MemoryExtraction::Add;

// Only missing, blank or non-text content rejects an element; a bad category or importance falls
// back to "other" and 3. Categories match by exact case, so "Preference" becomes "other".
// Importance loses its fraction (2.9 gives 2), is limited to 1 to 5 (9 gives 5) and may be a
// numeric string. The huge 1e300 gives the default 3, not the upper limit 5.
TEST(MemoryExtractionParse, AddsAreReadLeniently)
{
    const struct
    {
        const char *element;
        std::optional<Add> add;
    } cases[] = {
        {R"({"content":" 用户对花生过敏\t","category":"health","importance":4})", Add{"用户对花生过敏", "health", 4}},
        {R"({"content":"喜欢咖啡"})", Add{"喜欢咖啡", "other", 3}},
        {R"({"content":"a","category":"Preference"})", Add{"a", "other", 3}},
        {R"({"content":"a","category":7})", Add{"a", "other", 3}},
        {R"({"content":"a","importance":0})", Add{"a", "other", 1}},
        {R"({"content":"a","importance":9})", Add{"a", "other", 5}},
        {R"({"content":"a","importance":2.9})", Add{"a", "other", 2}},
        {R"({"content":"a","importance":-4})", Add{"a", "other", 1}},
        {R"({"content":"a","importance":"4"})", Add{"a", "other", 4}},
        {R"({"content":"a","importance":"high"})", Add{"a", "other", 3}},
        {R"({"content":"a","importance":1e300})", Add{"a", "other", 3}},
        {R"({"content":"a","importance":true})", Add{"a", "other", 3}},
        {R"({"content":"   "})", std::nullopt},
        {R"({"content":12})", std::nullopt},
        {R"({})", std::nullopt},
        {R"("用户喜欢猫")", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.element);
        EXPECT_EQ(MemoryExtraction::readAdd(*JSON::parse(QString::fromUtf8(c.element))), c.add);
    }
}

TEST(MemoryExtractionParse, UpdatesAndDeletesNameKnownMemoriesOnly)
{
    // Ids outside this set are dropped from updates and deletes, which is why 99 appears in
    // neither result.
    const QSet<qint64> known{12, 1234};
    const auto result = MemoryExtraction::parse(
        QStringLiteral(R"(好的，整理如下：{"add":[{"content":"用户住在杭州"},{"content":""}],)"
                       R"("update":[{"id":"12","content":" 用户住在上海 "},{"id":99,"content":"x"},{"id":12.7,"content":"再改"},)"
                       R"({"id":12,"content":"  "},{"id":12},{},7],)"
                       R"("delete":[12,12,"1,234",99,"abc",null]} 以上。)"),
        known);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->adds, (QList<Add>{{"用户住在杭州", "other", 3}}));
    // The string "12" and the number 12.7 both name memory 12, and both updates survive in order.
    // Elements with blank or missing content, without an id, or that aren't objects are skipped.
    EXPECT_EQ(result->updates, (QList<std::pair<qint64, QString>>{{12, "用户住在上海"}, {12, "再改"}}));
    // The grouped "1,234" is read as 1234. The repeated 12 stays in the list, so whoever applies
    // the deletes must cope with an id that is already gone.
    EXPECT_EQ(result->deletes, (QList<qint64>{12, 12, 1234}));

    // Text without a JSON object gives no result at all, which differs from the empty Result that
    // a readable but useless object gives below.
    EXPECT_FALSE(MemoryExtraction::parse(QStringLiteral("今天没有新的记忆"), known));
    // Members of the wrong kind give empty lists, not a failure.
    const auto odd = MemoryExtraction::parse(QStringLiteral(R"({"add":{},"update":"x","delete":[1e30]})"), known);
    ASSERT_TRUE(odd);
    EXPECT_EQ(*odd, MemoryExtraction::Result());
}

// memoryKey ignores spaces (the wide one too), punctuation and case. The peanut and running adds
// match existing keys and drop out, and "user likes tea!" repeats an earlier add of the same
// reply, where the first spelling wins.
TEST(MemoryExtractionParse, DuplicatesIgnoreBlanksPunctuationAndCase)
{
    MemoryExtraction::Result result;
    result.adds = {{"用户对花生过敏。", "health", 5}, {"User likes TEA", "preference", 3},
                   {"user likes tea!", "preference", 3}, {"用户　喜欢 跑步", "fact", 3}, {"用户养了一只猫", "fact", 3}};
    result.updates = {{1, "用户对花生过敏"}};
    const auto kept = MemoryExtraction::dedupeByKeys(result, {MemoryExtraction::memoryKey(QStringLiteral("用户对花生过敏")),
                                                             MemoryExtraction::memoryKey(QStringLiteral("用户喜欢跑步？"))});
    EXPECT_EQ(kept.adds, (QList<Add>{{"User likes TEA", "preference", 3}, {"用户养了一只猫", "fact", 3}}));
    // Updates pass through untouched, even when their text matches an existing key.
    EXPECT_EQ(kept.updates, result.updates);
}

class MemoryExtractionTest : public AgentTest
{
protected:
    // maskingDeps can be called here because it uses only the base fixture, which is complete
    // before service is built.
    MemoryExtractionTest() : service(maskingDeps()) {}

    AfterTurnFollowUp::Deps maskingDeps()
    {
        AfterTurnFollowUp::Deps deps = followUpDeps();
        deps.scrubSecrets = [](const QString &text) { return QString(text).replace(QStringLiteral("hunter2"), QStringLiteral("••••••")); };
        return deps;
    }

    // Stores a memory under a chosen id. minutesAgo sets its age and so its place in the prompt,
    // which lists the newest first. Raising the counter keeps the next id given out from colliding
    // with this one.
    std::shared_ptr<Memory> remember(qint64 id, const QString &content, int minutesAgo = 0)
    {
        const QDateTime at = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
        auto memory = std::make_shared<Memory>(id, content, QStringLiteral("fact"), 3, QStringLiteral("manual"), at, at);
        store.context().insert(memory);
        store.save();
        raiseRecordCounter(QStringLiteral("Memory"), id); // as opening a store does
        return memory;
    }
    void reply(const std::string &content)
    {
        server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", content}}));
    }
    void extract(const AfterTurnFollowUp::Exchange &window) { QCoro::waitFor(service.extractMemories(window)); }
    // Reads the user message of the first request only; a test that sends several must look at the
    // later ones itself.
    QString sentText() { return QString::fromStdString(requestMessages(0)[1]["content"].get<std::string>()); }
    QMap<qint64, QString> memories()
    {
        QMap<qint64, QString> out;
        for (const auto &m : store.all<Memory>())
            out.insert(m->id(), m->content());
        return out;
    }

    AfterTurnFollowUp service;
};

TEST_F(MemoryExtractionTest, ReplyIsAppliedInOneSave)
{
    // The ages of 3, 2 and 1 minutes fix the order in the prompt: 14, 13, 12.
    remember(12, QStringLiteral("用户住在杭州"), 3);
    remember(13, QStringLiteral("用户喜欢猫"), 2);
    remember(14, QStringLiteral("用户对花生过敏"), 1);
    // The first add repeats memory 14 apart from the full stop and is dropped. Memory 13 is
    // updated and then deleted, and its id appears twice among the deletes, which must do no harm.
    reply(R"(好的：{"add":[{"content":"用户对花生过敏。"},{"content":"用户在学日语","category":"goal","importance":4}],)"
          R"("update":[{"id":"12","content":"用户搬到了上海"},{"id":13,"content":"改了又删"}],"delete":[13,13]})");
    // The spy starts after the three remember calls, each of which saves, so it counts only the
    // save made for the reply.
    QSignalSpy saves(&store, &DataStore::didSave);
    extract({{"user", QStringLiteral("我搬到上海了，最近在学日语")}, {"assistant", QStringLiteral("好的")}});

    EXPECT_EQ(saves.count(), 1);
    const auto now = memories();
    EXPECT_EQ(now.value(12), QStringLiteral("用户搬到了上海"));
    EXPECT_FALSE(now.contains(13)); // deletes run last
    EXPECT_EQ(now.value(14), QStringLiteral("用户对花生过敏"));
    // Memories 12 and 14 remain, and one new one joins them.
    ASSERT_EQ(now.size(), 3);
    const auto added = store.first<Memory>(Memory::q(Memory::f_content) == QStringLiteral("用户在学日语"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->id(), 15); // the next number of the counter
    EXPECT_EQ(added->category(), QStringLiteral("goal"));
    EXPECT_EQ(added->importance(), 4);
    EXPECT_EQ(added->source(), QStringLiteral("chat"));
    EXPECT_EQ(added->createdAt(), added->updatedAt());
    EXPECT_FALSE(added->uid().isEmpty());

    const auto sent = requestMessages(0);
    EXPECT_EQ(sent[0]["role"], "system");
    EXPECT_EQ(QString::fromStdString(sent[0]["content"]), MemoryExtraction::prompt());
    EXPECT_EQ(sentText(), QStringLiteral("已有记忆：\n[#14] 用户对花生过敏\n[#13] 用户喜欢猫\n[#12] 用户住在杭州\n\n对话：\n"
                                         "用户：我搬到上海了，最近在学日语\n助手：好的"));
    EXPECT_FALSE(requestMessages(0).contains("tools"));
}

// Prose without JSON, a server error and a reply with empty lists all leave the memories as they
// were. The server error must also end inside extractMemories, since waitFor would pass an
// exception on and fail the test.
TEST_F(MemoryExtractionTest, UnreadableOrFailedReplyChangesNothing)
{
    remember(1, QStringLiteral("用户喜欢猫"));
    QSignalSpy saves(&store, &DataStore::didSave);
    reply("我觉得没有什么要记的。");
    extract({{"user", QStringLiteral("今天天气不错")}});
    server.enqueue(FakeLLMServer::internalError());
    extract({{"user", QStringLiteral("今天天气不错")}});
    EXPECT_EQ(saves.count(), 0);
    EXPECT_EQ(memories(), (QMap<qint64, QString>{{1, "用户喜欢猫"}}));

    reply(R"({"add":[],"update":[],"delete":[]})");
    extract({{"user", QStringLiteral("今天天气不错")}});
    EXPECT_EQ(memories().size(), 1);
}

TEST_F(MemoryExtractionTest, ModelSeesTheNewestSixtyMemoriesMaskedAndCut)
{
    // Memory 70 is 30 minutes old and memory 1 is 99, so a higher number is newer. The sixty
    // newest are 70 down to 11, and 10 is the first left out.
    for (int i = 1; i <= 70; ++i)
        remember(i, QStringLiteral("记忆%1").arg(i), 100 - i);
    reply(R"({"delete":[3]})");
    extract({{"user", QStringLiteral("我的密码是 hunter2，") + QString(900, u'长')}});

    const QString sent = sentText();
    EXPECT_TRUE(sent.startsWith(QStringLiteral("已有记忆：\n[#70] 记忆70\n[#69] 记忆69\n")));
    EXPECT_TRUE(sent.contains(QStringLiteral("[#11] 记忆11\n\n对话：")));
    EXPECT_FALSE(sent.contains(QStringLiteral("[#10] ")));
    EXPECT_FALSE(sent.contains(QStringLiteral("hunter2")));
    const QString line = sent.mid(sent.indexOf(QStringLiteral("用户：")) + 3);
    // The 800 characters also show that masking comes before the cut. Cutting first and then
    // turning seven characters into six would leave 799.
    EXPECT_EQ(line.size(), 800);
    EXPECT_TRUE(line.startsWith(QStringLiteral("我的密码是 ••••••，")));
    // Memories the model was not shown can still be named.
    EXPECT_FALSE(memories().contains(3));
}

TEST_F(MemoryExtractionTest, FinishedTurnHandsTheLastSixMessagesToExtraction)
{
    // Ten messages are stored, followed by a failed and an empty reply. Those two don't count, so
    // the last six run from 第2个问题 to 回答4.
    for (int i = 0; i < 5; ++i) {
        StoredMessage user;
        user.conversationId = conversation;
        user.role = QStringLiteral("user");
        user.content = QStringLiteral("第%1个问题").arg(i);
        store.conversations().append(user);
        StoredMessage answer = user;
        answer.role = QStringLiteral("assistant");
        answer.content = QStringLiteral("回答%1").arg(i);
        store.conversations().append(answer);
    }
    StoredMessage failed;
    failed.conversationId = conversation;
    failed.role = QStringLiteral("assistant");
    failed.error = QStringLiteral("网络错误");
    failed.content = QStringLiteral("不算");
    store.conversations().append(failed);
    StoredMessage empty = failed;
    // The copy drops the error as well as the text, so this row is left out for being empty and
    // not for having failed.
    empty.error.reset();
    empty.content.clear();
    store.conversations().append(empty);

    // A title set beforehand stops the follow-up from asking for one, so request 0 is the
    // extraction that sentText reads.
    store.conversations().setTitle(conversation, QStringLiteral("我的标题"));
    reply(R"({"add":[]})");
    QCoro::waitFor(service.followUp(conversation));
    ASSERT_EQ(server.requests().size(), 1); // no title request: the conversation has one
    EXPECT_TRUE(sentText().endsWith(QStringLiteral("对话：\n用户：第2个问题\n助手：回答2\n用户：第3个问题\n助手：回答3\n用户：第4个问题\n助手：回答4")));

    // A short last message ends the follow-up before extraction.
    StoredMessage ok;
    ok.conversationId = conversation;
    ok.role = QStringLiteral("user");
    ok.content = QStringLiteral("好的");
    store.conversations().append(ok);
    QCoro::waitFor(service.followUp(conversation));
    EXPECT_EQ(server.requests().size(), 1);
}

// Both ways in are tried, extractMemories directly and afterTurn as after a real turn, and neither
// may reach the server without consent.
TEST_F(MemoryExtractionTest, WithdrawnConsentSendsNothing)
{
    consent = false;
    extract({{"user", QStringLiteral("我对花生过敏")}});
    service.afterTurn(conversation, {});
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(MemoryExtractionTest, ManyMemoriesAndALongConversationAreReadInPages)
{
    // More memories than one page holds, so the event loop runs between their pages.
    for (int i = 1; i <= 600; ++i)
        remember(i, QStringLiteral("记忆%1").arg(i), 1000 - i);
    auto add = [this](const QString &role, const QString &content, std::optional<QString> status = {}) {
        StoredMessage m;
        m.conversationId = conversation;
        m.role = role;
        m.content = content;
        m.toolStatus = status;
        store.conversations().append(m);
    };
    // This stores 200 messages, then 150 tool rows and a last user message. The search for six
    // usable messages has to step over the tool rows and reaches back to 答97, so the window may
    // begin with an assistant message.
    for (int i = 0; i < 100; ++i) {
        add(QStringLiteral("user"), QStringLiteral("问%1").arg(i));
        add(QStringLiteral("assistant"), QStringLiteral("答%1").arg(i));
    }
    // Tool rows fill more than a page after the last exchange.
    for (int i = 0; i < 150; ++i)
        add(QStringLiteral("tool"), QStringLiteral("结果"), QStringLiteral("auto"));
    add(QStringLiteral("user"), QStringLiteral("我下个月开始学游泳"));
    store.conversations().setTitle(conversation, QStringLiteral("我的标题"));

    // The first add repeats a memory of the second page, the update names one of the last.
    reply(R"({"add":[{"content":"记忆 450。","category":"fact"},{"content":"用户在学游泳","category":"goal"}],)"
          R"("update":[{"id":599,"content":"记忆599改"}]})");
    QCoro::waitFor(service.followUp(conversation));
    ASSERT_EQ(server.requests().size(), 1);
    const QString sent = sentText();
    EXPECT_TRUE(sent.startsWith(QStringLiteral("已有记忆：\n[#600] 记忆600\n[#599] 记忆599\n")));
    EXPECT_TRUE(sent.endsWith(QStringLiteral("对话：\n助手：答97\n用户：问98\n助手：答98\n用户：问99\n助手：答99\n用户：我下个月开始学游泳")));
    const QMap<qint64, QString> after = memories();
    // Of the two adds, "记忆 450。" has the same key as memory 450 and is dropped, so 600 grows to
    // 601.
    EXPECT_EQ(after.size(), 601);
    EXPECT_EQ(after.value(599), QStringLiteral("记忆599改"));
    EXPECT_TRUE(after.values().contains(QStringLiteral("用户在学游泳")));
}

// The memories are read in pages with the event loop running between them; whatever happens in
// such a turn, a service that is gone touches nothing and withdrawn consent sends nothing.
TEST_F(MemoryExtractionTest, AServiceGoneOrConsentWithdrawnBetweenMemoryPagesSendsNothing)
{
    // Enough memories that reading them takes many turns of the event loop.
    const QDateTime at = QDateTime::currentDateTime();
    constexpr int kMemories = 6000;
    for (int i = 1; i <= kMemories; ++i)
        store.context().insert(std::make_shared<Memory>(i, QStringLiteral("记忆%1").arg(i), QStringLiteral("fact"), 3,
                                                        QStringLiteral("manual"), at, at));
    ASSERT_TRUE(store.save());
    // The records were inserted directly with their own ids, so one raise to the highest is
    // enough.
    raiseRecordCounter(QStringLiteral("Memory"), kMemories);
    const AfterTurnFollowUp::Exchange window = {{"user", QStringLiteral("我下个月开始学游泳")}};

    for (const bool deleteService : {true, false}) {
        SCOPED_TRACE(deleteService ? "service deleted" : "consent withdrawn");
        // A usable reply is ready in each round. If a request went out after all, it would show in
        // the server's list, and the new memory would change the count.
        reply(R"({"add":[{"content":"用户在学游泳","category":"goal"}]})");
        consent = true;
        // A service on the heap can be destroyed while its task is still suspended. It shares the
        // fixture's store and consent flag, and consent is set back to true at the start of each
        // round.
        auto doomed = std::make_unique<AfterTurnFollowUp>(followUpDeps());
        QElapsedTimer reading;
        reading.start();
        auto task = doomed->extractMemories(window);
        // It returns at its first turn of the event loop, between two pages of memories.
        ASSERT_FALSE(task.isReady());
        ASSERT_GE(reading.nsecsElapsed(), 2'000'000) << "the memories were read before any turn";
        if (deleteService)
            doomed.reset();
        else
            consent = false;
        // The task outlives the service in the first round and must still run to its end, without
        // using the service it came from.
        QCoro::waitFor(task);
        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_EQ(store.context().count<Memory>(), kMemories);
    }
}
