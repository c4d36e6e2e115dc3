/*
 * Drives ProactiveService through its two daily jobs, a morning brief and an evening care message,
 * with a scripted model server, a recording notifier and a clock the test sets. A test queues the
 * model's replies first, then calls brief() or care() and compares the outcome, the inbox rows,
 * the notifications and the number of requests. Before 9:00 for the brief or 20:00 for care the
 * notification is handed over with a future time; later it goes out at once. Keys made of job and
 * day, in the inbox and in the notifier's list, mark what a day has already had.
 */
#include "TestClock.h"
#include "ProactiveService.h"

#include "AppDefaults.h"
#include "AppLanguage.h"
#include "TestSettings.h"
#include "ContextLoader.h"
#include "DataStore.h"
#include "FakeLLMServer.h"
#include "LLMError.h"
#include "OpenAIClient.h"
#include "RecordNumbers.h"
#include "TestEnvironment.h"

#include <QNetworkAccessManager>

#include <nlohmann/json.hpp>

namespace {

// Records requests instead of showing them. With refuse set, add() keeps nothing and returns the
// reason, so added holds accepted requests only; no value means success. add() leaves keys alone,
// so a key appears there only when the service itself calls addScheduledKey.
class FakeNotifier : public ProactiveNotifier
{
public:
    std::optional<QString> add(const ProactiveNotification &request) override
    {
        if (refuse)
            return refuse;
        added << request;
        return std::nullopt;
    }
    QStringList scheduledKeys() const override { return keys; }
    void addScheduledKey(const QString &key) override { keys << key; }

    QList<ProactiveNotification> added;
    QStringList keys;
    std::optional<QString> refuse;
};

const Day kProactiveToday{2026, 12, 15};

} // namespace

class ProactiveTest : public OndravaTest
{
protected:
    // In a file, the care check's reads run on a worker over a reader of their own.
    explicit ProactiveTest(bool inFile = false)
        : storage(inFile ? DataStore::open(env.path(QStringLiteral("Ondrava.store")), nullptr) : DataStore::inMemory()),
          context(*storage, settings, made.configs, SelfPerson::none(), {})
    {
        // Started before baseURL() is read for the config. A constructor cannot use the ASSERT
        // macros, which return from the function.
        EXPECT_TRUE(server.start());
        LLMConfig llm{server.baseURL(), QStringLiteral("sk-test"), QStringLiteral("test-model"), QStringLiteral("测试服务")};
        // The switches are asked at call time, so a test can change pushBriefing after the service
        // is built.
        ProactiveService::Switches switches;
        switches.pushBriefing = [this] { return pushBriefing; };
        switches.proactiveCare = [this] { return proactiveCare; };
        switches.hasApiKey = [] { return true; };
        switches.aiConsent = [] { return true; };
        switches.monthlyBudget = [this] { return budget; };
        service = std::make_unique<ProactiveService>(*storage, switches,
                                                     std::make_shared<OpenAIClient>(&network, OpenAIClient::fixedConfig(llm)),
                                                     context, notifier, clock);
        // Ten o'clock lies between the two hours: by default a brief is posted at once and a care
        // message is arranged for 20:00.
        at(10, 0);
    }

    // localDate takes minutes since midnight: 8:59 is 539, and 540 is the hour of the brief.
    void at(int hour, int minute) { now = kProactiveToday.localDate(hour * 60 + minute); }
    void reply(const std::string &content)
    {
        server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", content}}));
    }
    ProactiveOutcome brief(bool atLaunch = false) { return QCoro::waitFor(service->refreshBrief(atLaunch)); }
    ProactiveOutcome care(bool force = false) { return QCoro::waitFor(service->refreshCare(force)); }
    QStringList inboxKeys()
    {
        QStringList keys;
        for (const auto &item : storage->all<InboxItem>({}, {InboxItem::q(InboxItem::f_id).ascending()}))
            keys << item->dedupeKey();
        return keys;
    }
    // Two scores of 2, for today and yesterday, are enough for the low mood signal; with no signal
    // care() returns before asking the model. The rows are inserted but not saved.
    void lowMood()
    {
        for (int i = 0; i < 2; ++i) {
            auto m = std::make_shared<MoodRecord>(MoodRecord::RebuildTag{});
            m->setId(100 + i);
            m->setScore(2);
            m->setDate(kProactiveToday.adding(-i).dayNumber());
            storage->context().insert(m);
        }
    }

    // The outcome texts are checked in their Chinese source form.
    LanguageOverride chinese{QStringLiteral("zh")};
    FakeLLMServer server;
    QNetworkAccessManager network;
    std::unique_ptr<DataStore> storage;
    TestSettings made;
    // Refers into made, so made stays above it, and context, which takes both storage and
    // settings, stays below.
    UserPreferences &settings = made.preferences;
    ContextLoader context;
    FakeNotifier notifier;
    // Declared after the store, network, context and notifier it uses, so it is destroyed before
    // them.
    std::unique_ptr<ProactiveService> service;
    TestClock clock;
    QDateTime &now = clock.at;
    bool pushBriefing = true;
    bool proactiveCare = true;
    double budget = 0;
};

using Kind = ProactiveOutcome::Kind;

TEST_F(ProactiveTest, BriefIsWrittenOnceAndPostedAfterNine)
{
    // Of six items the one without a title is dropped and the rest are cut to four, so title 5 is
    // lost.
    reply(R"({"headline":"早上好","items":[{"title":"续护照","detail":"还有 25 天到期","prompt":"帮我看看护照"},)"
          R"({"title":"喝水"},{"title":""},{"title":"3"},{"title":"4"},{"title":"5"}]})");
    EXPECT_EQ(brief(), (ProactiveOutcome{Kind::pushed, QStringLiteral("今日简报")}));
    const auto stored = service->todayBrief();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->items.size(), 4);
    // A missing detail becomes empty and a missing prompt takes the title.
    EXPECT_EQ(stored->items[1], (Briefing::Item{QStringLiteral("喝水"), QString(), QStringLiteral("喝水")}));
    // The suggestions are numbered by their place among the kept items, and their rows come before
    // the brief's.
    EXPECT_EQ(inboxKeys(), (QStringList{"sugg:2026-12-15:0", "sugg:2026-12-15:1", "sugg:2026-12-15:2",
                                        "sugg:2026-12-15:3", "brief:2026-12-15"}));
    const auto briefing = storage->inboxItem(QStringLiteral("brief:2026-12-15"));
    EXPECT_TRUE(briefing->read());
    EXPECT_EQ(briefing->body(), QStringLiteral("早上好"));
    ASSERT_EQ(notifier.added.size(), 1);
    EXPECT_FALSE(notifier.added[0].at.has_value());
    EXPECT_EQ(notifier.added[0].inboxId, briefing->id());
    EXPECT_EQ(notifier.added[0].body, QStringLiteral("早上好\n· 续护照\n· 喝水\n· 3\n· 4"));
    // The system message is the prompt built for the brief's own query.
    EXPECT_EQ(server.requests()[0].json()["messages"][0]["role"], "system");

    // The stored brief answers the second call: no reply is queued and the request count stays at
    // 1.
    EXPECT_EQ(brief().text, QStringLiteral("今天已推送过"));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ProactiveTest, BriefBeforeNineIsArrangedAndLaunchAfterNinePostsNothing)
{
    at(8, 59);
    reply(R"({"headline":12,"items":[]})");
    EXPECT_EQ(brief(), (ProactiveOutcome{Kind::scheduled, QStringLiteral("今日简报 9:00")}));
    EXPECT_EQ(service->todayBrief()->headline, QStringLiteral("12"));
    EXPECT_EQ(notifier.keys, QStringList{"brief:2026-12-15"});
    EXPECT_EQ(notifier.added.value(0).at, kProactiveToday.localDate(540));
    // An arranged brief has no inbox row yet; the call after nine writes it.
    EXPECT_TRUE(inboxKeys().isEmpty());

    at(9, 1);
    // No reply is queued, so this uses the brief written at 8:59. It adds the inbox row but no
    // second notification, since the arranged one already covers the day.
    EXPECT_EQ(brief(true).kind, Kind::pushed);
    EXPECT_EQ(inboxKeys(), QStringList{"brief:2026-12-15"});
    EXPECT_EQ(notifier.added.size(), 1);
}

TEST_F(ProactiveTest, OutcomesReadInTheInterfaceLanguage)
{
    // The service was built under the fixture's Chinese override, so English here shows that the
    // language is read when the outcome is made.
    LanguageOverride english(QStringLiteral("en"));
    pushBriefing = false;
    EXPECT_EQ(brief().text, QStringLiteral("Brief notifications are off"));
}

TEST_F(ProactiveTest, BriefFailuresAreReportedAsFailures)
{
    pushBriefing = false;
    EXPECT_EQ(brief().text, QStringLiteral("简报推送已关闭"));
    // The home screen still writes one.
    reply(R"({"headline":"好","items":[]})");
    // generateBrief does not look at the push switch that stops refreshBrief.
    QCoro::waitFor(service->generateBrief(false));
    EXPECT_TRUE(service->todayBrief());

    pushBriefing = true;
    notifier.refuse = QStringLiteral("通知服务没有响应");
    at(8, 0);
    const ProactiveOutcome refused = brief();
    EXPECT_EQ(refused.kind, Kind::skipped);
    EXPECT_TRUE(refused.text.endsWith(QStringLiteral("通知服务没有响应")));
    EXPECT_TRUE(notifier.keys.isEmpty()); // the next tick tries again

    reply("没有 JSON");
    // The closure holds the captured this for the coroutine, so it must live as long as the
    // coroutine runs; as part of the waitFor argument it lasts until the whole expression is done.
    const bool threw = QCoro::waitFor([this]() -> QCoro::Task<bool> {
        try {
            // Passing true asks the model again even though the day has a brief.
            co_await service->generateBrief(true);
        } catch (const LLMError &) {
            co_return true;
        }
        co_return false;
    }());
    EXPECT_TRUE(threw); // unreadable: the day's brief stays
    EXPECT_EQ(service->todayBrief()->headline, QStringLiteral("好"));
}

TEST_F(ProactiveTest, TheBriefIsAskedForOnceAtStart)
{
    // The home screen and the launch find it missing at once: one request, and the launch
    // posts what the home screen's request brought.
    reply(R"({"headline":"好","items":[]})");
    // Not waited for yet, so its request is still open when brief(true) wants the same brief.
    auto fromHome = service->generateBrief(false);
    EXPECT_EQ(brief(true).kind, Kind::pushed);
    QCoro::waitFor(std::move(fromHome));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ProactiveTest, AFailedAutomaticBriefIsNotRepeatedUntilSomethingChanges)
{
    reply("没有 JSON");
    const bool threw = QCoro::waitFor([this]() -> QCoro::Task<bool> {
        try {
            co_await service->generateBrief(false);
        } catch (const LLMError &) {
            co_return true;
        }
        co_return false;
    }());
    EXPECT_TRUE(threw);
    // Both automatic callers, launch and home screen, give up without a request after the failure,
    // so the count stays at 1.
    EXPECT_EQ(brief(true).text, QStringLiteral("没有简报"));
    QCoro::waitFor(service->generateBrief(false));
    EXPECT_EQ(server.requests().size(), 1);

    // A new key or consent, the periodic refresh and the user's own refresh ask again.
    service->allowAutomaticRetry();
    reply("还是没有");
    EXPECT_TRUE(brief(true).text.startsWith(QStringLiteral("简报生成失败：")));
    EXPECT_EQ(server.requests().size(), 2);
    reply(R"({"headline":"好","items":[]})");
    // Without atLaunch the refresh asks despite the earlier failure, which makes request 3.
    EXPECT_EQ(brief().kind, Kind::pushed);
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(ProactiveTest, UnreadableOrFailedBriefIsSkippedWithTheReason)
{
    // No object, or one that holds neither an opening line nor an item.
    for (const char *text : {"今天不错", R"({"answer":"今天不错"})", R"({"headline":"","items":[{"title":""}]})"}) {
        SCOPED_TRACE(text);
        reply(text);
        const ProactiveOutcome outcome = brief();
        EXPECT_EQ(outcome.kind, Kind::skipped);
        EXPECT_TRUE(outcome.text.startsWith(QStringLiteral("简报生成失败：")));
        EXPECT_TRUE(outcome.text.contains(QStringLiteral("简报格式错误")));
        EXPECT_FALSE(service->todayBrief());
    }
    EXPECT_FALSE(service->generating());
    server.enqueue(FakeLLMServer::internalError());
    EXPECT_TRUE(brief().text.startsWith(QStringLiteral("简报生成失败：")));
}

TEST_F(ProactiveTest, CareArrangedBeforeEightSentAfterAndForcedAgain)
{
    EXPECT_EQ(care().text, QStringLiteral("今天没有需要主动提起的事"));
    EXPECT_TRUE(server.requests().isEmpty());

    lowMood();
    at(19, 59);
    // The string "true" counts as a yes. The title is cut to 20 characters, and the missing prompt
    // takes the cut title.
    reply(R"({"push":"true","title":"今天辛苦了，早点休息吧，明天会更好的哦哦哦哦哦哦","body":"b"})");
    const ProactiveOutcome arranged = care();
    EXPECT_EQ(arranged.kind, Kind::scheduled);
    EXPECT_TRUE(arranged.text.endsWith(QStringLiteral(" · 20:00")));
    EXPECT_EQ(notifier.keys, QStringList{"care:2026-12-15"});
    // Unlike the brief, an arranged care message gets its inbox row right away.
    EXPECT_EQ(inboxKeys(), QStringList{"care:2026-12-15"});
    const auto item = storage->inboxItem(QStringLiteral("care:2026-12-15"));
    EXPECT_EQ(item->title().size(), 20);
    EXPECT_EQ(item->prompt(), item->title());
    EXPECT_EQ(care().text, QStringLiteral("今天已经安排过"));

    at(21, 0);
    reply(R"({"push":true,"title":"晚安","body":"","prompt":"陪我聊聊"})");
    EXPECT_EQ(care(true), (ProactiveOutcome{Kind::pushed, QStringLiteral("晚安")}));
    // The forced message is a second row for the same day, told apart by the clock's epoch seconds
    // at the end of its key.
    EXPECT_EQ(inboxKeys().last(), QStringLiteral("care:2026-12-15:%1").arg(now.toSecsSinceEpoch()));
    EXPECT_FALSE(notifier.added.last().at.has_value());
    EXPECT_EQ(notifier.added.last().inboxId, storage->inboxItem(inboxKeys().last())->id());
}

TEST_F(ProactiveTest, CareDeclineIsNotAFailure)
{
    lowMood();
    reply(R"({"push":false})");
    EXPECT_EQ(care().text, QStringLiteral("模型判断今天不打扰"));
    // The earlier decline did not close the day, so this call reaches the model again.
    server.enqueue(FakeLLMServer::internalError());
    const ProactiveOutcome failed = care();
    EXPECT_EQ(failed.kind, Kind::skipped);
    EXPECT_TRUE(failed.text.startsWith(QStringLiteral("关怀消息生成失败：")));

    reply(R"({"push":true,"title":"t"})");
    notifier.refuse = QStringLiteral("拒绝");
    at(12, 0);
    // A refused notification leaves neither row nor key, so the day stays open for another try.
    EXPECT_EQ(care().text, QStringLiteral("关怀通知没能安排：拒绝"));
    EXPECT_TRUE(inboxKeys().isEmpty());
    EXPECT_TRUE(notifier.keys.isEmpty());
}

// Exercises the text functions without a service. In the first case the entry from six days ago is
// outside the window: (2 + 2) / 2 gives 2.0 over 2 entries, while counting it would give 1.7 over
// 3.
TEST(CareTexts, SignalsAndReplies)
{
    const Day today = kProactiveToday;
    // Mood: low average of the newest three within five days; otherwise a gap of four days or more.
    EXPECT_EQ(briefingSignals(today, {{today, 2}, {today.adding(-5), 2}, {today.adding(-6), 1}}, {}, 0, 0),
              (QList<Signal>{{QStringLiteral("low_mood"), QStringLiteral("最近 2 次心情记录偏低（均分 2.0/5）")}}));
    // value(0) yields an empty signal when the list is empty, so a missing signal fails the
    // comparison instead of crashing.
    EXPECT_EQ(briefingSignals(today, {{today.adding(-4), 5}}, {}, 0, 0).value(0).text, QStringLiteral("已经 4 天没有记录心情"));
    EXPECT_TRUE(briefingSignals(today, {{today.adding(-3), 5}}, {}, 0, 0).isEmpty());
    EXPECT_EQ(briefingSignals(today, {}, {}, 4500, 5000).value(0).text, QStringLiteral("本月预算已用 90%"));
    EXPECT_EQ(briefingSignals(today, {}, {}, 6000, 5000).value(0).text, QStringLiteral("本月已超支 ") + amountText(1000));
    // Three steps are named at most; the fourth is dropped.
    EXPECT_EQ(briefingSignals(today, {}, {"a：1", "b：2", "c：3", "d：4"}, 0, 0).value(0).text,
              QStringLiteral("目标步骤已逾期：a：1；b：2；c：3"));

    // The JSON value true and the string "true" are a yes, and a title is required; 1 and "yes"
    // are refused.
    const struct
    {
        const char *reply;
        bool accepted;
    } replies[] = {{R"({"push":true,"title":"t"})", true}, {R"({"push":"true","title":"t"})", true},
                   {R"({"push":"yes","title":"t"})", false}, {R"({"push":1,"title":"t"})", false},
                   {R"({"push":true})", false}, {"{}", false}, {"不推送", false}};
    for (const auto &c : replies) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(parseCarePush(QString::fromUtf8(c.reply)).has_value(), c.accepted);
    }
    EXPECT_EQ(parseCarePush(QStringLiteral(R"({"push":true,"title":"t","body":"%1"})").arg(QString(120, u'x')))->body.size(), 80);
    const QString prompt = carePushPrompt({{QStringLiteral("budget"), QStringLiteral("本月预算已用 95%")}});
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("【系统任务，不是用户消息】你现在可以主动给用户发一条手机通知。今天发现的信号：\n- 本月预算已用 95%\n\n判断是否值得打扰用户：")));
    EXPECT_TRUE(prompt.endsWith(QStringLiteral(R"(只输出 JSON：{"push":true,"title":"","body":"","prompt":""} 或 {"push":false})")));
}

TEST_F(ProactiveTest, OverdueStepsOfActiveGoalsOnly)
{
    auto goal = [&](qint64 id, const QString &status) {
        auto g = std::make_shared<Goal>(Goal::RebuildTag{});
        g->setId(id);
        g->setTitle(QStringLiteral("目标%1").arg(id));
        g->setStatus(status);
        storage->context().insert(g);
    };
    auto step = [&](qint64 goalId, const QString &title, std::optional<Day> due, bool done) {
        auto s = std::make_shared<GoalStep>(GoalStep::RebuildTag{});
        // Ids follow the number of steps already inserted, which stays unique as long as none is
        // removed.
        s->setId(storage->all<GoalStep>().size() + 1);
        s->setGoalId(goalId);
        s->setTitle(title);
        s->setDueDate(due ? std::optional<qint64>(due->dayNumber()) : std::nullopt);
        s->setDone(done);
        storage->context().insert(s);
    };
    goal(1, QStringLiteral("active"));
    goal(2, QStringLiteral("paused"));
    // Only this step qualifies: a step due today is not overdue yet, and done, undated and paused
    // ones are left out.
    step(1, QStringLiteral("昨天"), kProactiveToday.adding(-1), false);
    step(1, QStringLiteral("今天"), kProactiveToday, false);
    step(1, QStringLiteral("做完"), kProactiveToday.adding(-2), true);
    step(1, QStringLiteral("无期"), std::nullopt, false);
    step(2, QStringLiteral("暂停的"), kProactiveToday.adding(-1), false);
    reply(R"({"push":false})");
    care();
    const auto sent = server.requests().value(0).json()["messages"][1]["content"].get<std::string>();
    // The line break right after the title shows that no other step was joined on with ；.
    EXPECT_NE(sent.find("目标步骤已逾期：目标1：昨天\n"), std::string::npos);
}

class ProactiveInFileTest : public ProactiveTest
{
protected:
    ProactiveInFileTest() : ProactiveTest(true) {}
};

TEST_F(ProactiveInFileTest, CareReadsWhatWasJustWrittenOffTheGuiThread)
{
    ASSERT_TRUE(storage->hasFile());
    lowMood();
    auto goal = std::make_shared<Goal>(Goal::RebuildTag{});
    goal->setId(7);
    goal->setTitle(QStringLiteral("跑完半马"));
    goal->setStatus(QStringLiteral("active"));
    storage->context().insert(goal);
    // Not saved yet: the reader must still see both.
    reply(R"({"push":true,"title":"早点休息"})");
    at(21, 0);
    EXPECT_EQ(care().kind, Kind::pushed);
    ASSERT_EQ(server.requests().size(), 1);
    const auto messages = server.requests().value(0).json()["messages"];
    // The goal arrives in the system message, the mood signal in the message after it.
    EXPECT_NE(messages[0]["content"].get<std::string>().find("跑完半马"), std::string::npos);
    EXPECT_NE(messages[1]["content"].get<std::string>().find("心情"), std::string::npos);
    EXPECT_TRUE(storage->inboxItem(QStringLiteral("care:2026-12-15")));
}

TEST_F(ProactiveTest, InboxItemsThatCannotBeSavedAreFailures)
{
    // The next inbox number is already taken, so saving the next item fails.
    auto blockNextInboxNumber = [this] {
        // The counter holds the last number given out, so counter + 1 is the number the next
        // InboxItem will take. The counter is only read here, so the row inserted with that number
        // collides with the next item.
        const qint64 next = appDefaults().integer(recordCounterKey(QStringLiteral("InboxItem"))) + 1;
        storage->context().insert(std::make_shared<InboxItem>(next, QStringLiteral("block:%1").arg(next), QStringLiteral("x"),
                                                              QString(), QString(), 0, QString(), true, false, now));
        ASSERT_TRUE(storage->save());
    };
    blockNextInboxNumber();
    reply(R"({"headline":"早","items":[]})");
    EXPECT_EQ(brief(), (ProactiveOutcome{Kind::skipped, QStringLiteral("简报没能存入消息列表")}));
    EXPECT_TRUE(notifier.added.isEmpty());
    // The next tick delivers it without asking the model again.
    EXPECT_EQ(brief().kind, Kind::pushed);
    EXPECT_EQ(notifier.added.size(), 1);
    EXPECT_EQ(server.requests().size(), 1);

    lowMood();
    at(19, 0);
    blockNextInboxNumber();
    reply(R"({"push":true,"title":"早点休息"})");
    EXPECT_EQ(care(), (ProactiveOutcome{Kind::skipped, QStringLiteral("关怀消息没能存入消息列表")}));
    EXPECT_FALSE(notifier.keys.contains(QStringLiteral("care:2026-12-15"))); // the next tick tries again

    at(21, 0);
    blockNextInboxNumber();
    reply(R"({"push":true,"title":"早点休息"})");
    // Counted here, since the brief has already added a notification; a care message that is not
    // stored must not be posted.
    const auto posted = notifier.added.size();
    EXPECT_EQ(care().text, QStringLiteral("关怀消息没能存入消息列表"));
    EXPECT_EQ(notifier.added.size(), posted);
    // Care, unlike the brief, does not reuse the text of the failed try, so the model needs a new
    // reply.
    reply(R"({"push":true,"title":"早点休息"})");
    EXPECT_EQ(care(), (ProactiveOutcome{Kind::pushed, QStringLiteral("早点休息")}));
    EXPECT_EQ(notifier.added.last().inboxId, storage->inboxItem(QStringLiteral("care:2026-12-15"))->id());
}
