/*
 * Exercises web search requests against a fake HTTP server, and the automatic probing that finds
 * out whether a model can search. The first fixture turns a thrown LLMError into a value, so a
 * test can examine its kind, cause and message. The second replaces the network call with a
 * scripted answer, and its tests watch which models are asked and what lands in the stored
 * capabilities. Timing matters there: a probe must still be running when the next run starts, and
 * answers age against the time passed in.
 */
#include "AppLanguage.h"
#include "TestSettings.h"
#include "FakeLLMServer.h"
#include "InMemorySecretStore.h"
#include "LLMError.h"

#include <QCoro/QCoroTimer>
#include "SearchAutoProbe.h"
#include "SearchBackends.h"
#include "TestEnvironment.h"

#include <QNetworkAccessManager>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// Builds a reply whose parts can be left out one at a time. Without the search item, the text is
// an answer given from the model's own knowledge; without text, the search ran but said nothing.
// The spaces around the text let the caller check trimming.
nlohmann::json responsesReply(bool searched, const char *status = "completed", bool withText = true)
{
    nlohmann::json output = nlohmann::json::array();
    if (searched)
        output.push_back({{"type", "web_search_call"}, {"status", status}});
    nlohmann::json content = nlohmann::json::array();
    if (withText)
        content.push_back({{"type", "output_text"}, {"text", "  今天是 12 月 16 日。 "}});
    output.push_back({{"type", "message"}, {"content", content}});
    return {{"output", output}};
}

class SearchTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // Only LLMError becomes a value. Any other exception passes through waitFor and fails the
    // test.
    std::variant<QString, LLMError> search(SearchKind kind, const LLMConfig &config)
    {
        return QCoro::waitFor([&]() -> QCoro::Task<std::variant<QString, LLMError>> {
            try {
                co_return co_await backends.search(kind, config, QStringLiteral("今天几号"));
            } catch (const LLMError &e) {
                co_return e;
            }
        }());
    }

    // The key is the literal that the masking check below looks for, so the two must change
    // together.
    LLMConfig config(const QString &path) const
    {
        return {server.baseURL(path), QStringLiteral("secret-key-123"), QStringLiteral("m"), QStringLiteral("Svc")};
    }

    QNetworkAccessManager session;
    FakeLLMServer server;
    // Declared after the session so that it is destroyed before the network manager it points to.
    SearchBackends backends{&session};
};

} // namespace

TEST_F(SearchTest, ResponsesSearch)
{
    server.enqueue(FakeLLMServer::json(200, responsesReply(true)));
    auto r = search(SearchKind::arkResponses, config(QStringLiteral("/api/v3")));
    ASSERT_TRUE(std::holds_alternative<QString>(r));
    EXPECT_EQ(std::get<QString>(r), QStringLiteral("今天是 12 月 16 日。"));
    // Copied, because the searches further down replace the server's last request.
    const auto request = *server.lastRequest();
    EXPECT_EQ(request.path, "/api/v3/responses");
    const auto body = request.json();
    EXPECT_EQ(body["tools"], nlohmann::json::parse(R"([{"type":"web_search"}])"));
    EXPECT_EQ(body["thinking"]["type"], "disabled");
    // The question is the last line of the input, after an instruction text that this check leaves
    // open.
    EXPECT_TRUE(body["input"].get<std::string>().ends_with("\n今天几号"));

    // A 400 is retried once without "thinking"; a 429 is not.
    server.enqueue(FakeLLMServer::json(400, {{"error", {{"message", "unknown field thinking"}}}}));
    // Both queued replies serve one search call: the first attempt takes the 400 and the retry
    // takes this one. The last request is therefore the retry.
    server.enqueue(FakeLLMServer::json(200, responsesReply(true)));
    r = search(SearchKind::probe, config(QStringLiteral("/api/v3")));
    EXPECT_TRUE(std::holds_alternative<QString>(r));
    EXPECT_FALSE(server.lastRequest()->json().contains("thinking"));
    // Exactly one more request after the 429 shows that it was not repeated.
    const auto before = server.requests().size();
    server.enqueue(FakeLLMServer::rateLimited());
    r = search(SearchKind::arkResponses, config(QStringLiteral("/api/v3")));
    EXPECT_EQ(std::get<LLMError>(r).kind, LLMError::Kind::rateLimit);
    EXPECT_EQ(server.requests().size(), before + 1);

    struct Case
    {
        nlohmann::json reply;
        LLMError::Kind kind;
        const char *message;
    };
    // All four replies arrive with status 200, so the errors come from the content. Text alone is
    // not enough: a search item must be present and completed, or the result is badRequest. A
    // completed search without text, or a root that is not an object, is reported as server.
    const QList<Case> cases = {
        {responsesReply(false), LLMError::Kind::badRequest, "没有执行联网搜索（服务商可能没开通联网插件）"},
        {responsesReply(true, "failed"), LLMError::Kind::badRequest, "没有执行联网搜索（服务商可能没开通联网插件）"},
        {responsesReply(true, "completed", false), LLMError::Kind::server, "搜索没有返回结果"},
        {nlohmann::json::array(), LLMError::Kind::server, "搜索返回的内容无法解析"},
    };
    // Messages follow the app language, so it is fixed for the comparisons down to the end of the
    // test.
    LanguageOverride zh(QStringLiteral("zh"));
    for (const auto &c : cases) {
        server.enqueue(FakeLLMServer::json(200, c.reply));
        r = search(SearchKind::arkResponses, config(QStringLiteral("/api/v3")));
        ASSERT_TRUE(std::holds_alternative<LLMError>(r));
        EXPECT_EQ(std::get<LLMError>(r).kind, c.kind);
        EXPECT_EQ(std::get<LLMError>(r).message, QString::fromUtf8(c.message));
        EXPECT_EQ(std::get<LLMError>(r).provider, QStringLiteral("Svc"));
    }
    r = search(SearchKind::none, config(QStringLiteral("/v1")));
    EXPECT_EQ(std::get<LLMError>(r).message, QStringLiteral("该服务不支持联网搜索"));
}

TEST_F(SearchTest, SearchEndpoints)
{
    nlohmann::json results = nlohmann::json::array();
    for (int i = 1; i <= 9; ++i)
        results.push_back({{"title", "T" + std::to_string(i)}, {"media", "站点"}, {"publish_date", 20240101},
                           {"content", " 摘要 "}, {"link", "https://e.example/" + std::to_string(i)}});
    // The second result keeps only its title, to show that missing fields leave no empty brackets
    // or blank lines behind.
    results[1] = {{"title", "bare"}};
    server.enqueue(FakeLLMServer::json(200, {{"search_result", results}}));
    // The two trailing slashes must vanish, or the path checked below would contain them.
    auto r = search(SearchKind::zhipuSearch, config(QStringLiteral("/api/paas/v4//")));
    ASSERT_TRUE(std::holds_alternative<QString>(r));
    const QString text = std::get<QString>(r);
    // The numeric publish_date does not appear in the heading, and it does not spoil the result
    // either.
    EXPECT_TRUE(text.startsWith(QStringLiteral("1. T1（站点）\n摘要\nhttps://e.example/1\n\n2. bare\n\n3. T3")));
    // The server sends nine results although six were asked for, so the list must also be cut on
    // this side.
    EXPECT_TRUE(text.contains(u"6. T6"));
    EXPECT_FALSE(text.contains(u"7. "));
    EXPECT_EQ(server.lastRequest()->path, "/api/paas/v4/web_search");
    // Looks at the raw bytes, so it depends on the JSON being written without spaces.
    EXPECT_EQ(server.lastRequest()->body.contains("\"count\":6"), true);

    // The entries are strings where objects are expected, which is an error and not an empty
    // result.
    server.enqueue(FakeLLMServer::json(200, {{"search_results", {"a", "b"}}}));
    r = search(SearchKind::kimiTools, config(QStringLiteral("/v1/")));
    EXPECT_EQ(std::get<LLMError>(r).kind, LLMError::Kind::server);
    EXPECT_EQ(server.lastRequest()->path, "/v1/tools/search");

    // The service echoes the key in its refusal: masked.
    server.enqueue(FakeLLMServer::unauthorized(QStringLiteral("secret-key-123")));
    r = search(SearchKind::kimiTools, config(QStringLiteral("/v1")));
    EXPECT_EQ(std::get<LLMError>(r).kind, LLMError::Kind::auth);
    EXPECT_FALSE(std::get<LLMError>(r).message.contains(u"secret-key-123"));
}

// A search service that takes the question and never answers is told as the search's silence,
// not as a broken network; one on this machine where nothing listens, as that.
TEST_F(SearchTest, ASearchThatNeverAnswersSaysSo)
{
    // A separate instance with a 300 ms limit, so the stalled reply does not hold the test for the
    // default time.
    SearchBackends quick(&session, std::chrono::milliseconds(300));
    // An empty optional means that the search returned normally, which the assertions below treat
    // as a failure.
    auto run = [&](const LLMConfig &config) {
        return QCoro::waitFor([&]() -> QCoro::Task<std::optional<LLMError>> {
            try {
                co_await quick.search(SearchKind::zhipuSearch, config, QStringLiteral("今天几号"));
            } catch (const LLMError &e) {
                co_return e;
            }
            co_return std::nullopt;
        }());
    };
    server.enqueue(FakeLLMServer::stall());
    const auto silent = run(config(QStringLiteral("/v4")));
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->cause, LLMError::Cause::searchUnanswered);
    EXPECT_TRUE(silent->timedOut);
    {
        LanguageOverride en(QStringLiteral("en"));
        // The error was created before this language was set, so the text has to be put together
        // when it is asked for.
        EXPECT_EQ(silent->errorDescription(),
                  QStringLiteral("The search service at 127.0.0.1:%1 did not answer. Try again later.").arg(server.port()));
    }

    // Listening on port 0 lets the system choose a free port. The socket closes at the end of the
    // block, which leaves a number where nothing listens; connecting inside the block would reach
    // the probe itself.
    quint16 closed = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closed = probe.serverPort();
    }
    const auto refused = run({QStringLiteral("http://127.0.0.1:%1/v4").arg(closed), QStringLiteral("secret-key-123"),
                              QStringLiteral("m"), QStringLiteral("Svc")});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->cause, LLMError::Cause::nothingListening);
}

TEST_F(SearchTest, ProbeAnswers)
{
    // Queues one reply and spends it at once, so each expectation below belongs to its own reply.
    auto probe = [&](FakeLLMServer::Reply reply) {
        server.enqueue(reply);
        return QCoro::waitFor([&]() -> QCoro::Task<std::variant<bool, LLMError>> {
            try {
                co_return co_await backends.probe(config(QStringLiteral("/api/v3")));
            } catch (const LLMError &e) {
                co_return e;
            }
        }());
    };
    // A reply without a search is a valid answer of false, while a 500 is thrown. The automatic
    // probe depends on this difference, since it records answers but not failures.
    EXPECT_EQ(std::get<bool>(probe(FakeLLMServer::json(200, responsesReply(true)))), true);
    EXPECT_EQ(std::get<bool>(probe(FakeLLMServer::json(200, responsesReply(false)))), false);
    EXPECT_EQ(std::get<LLMError>(probe(FakeLLMServer::internalError())).kind, LLMError::Kind::server);
}

class SearchAutoProbeTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        setSecretStore(std::make_shared<InMemorySecretStore>());
        made = std::make_unique<TestSettings>();
        // Consent and a service that can be probed are in place from the start; only the key is
        // missing, and each test adds it.
        made->preferences.setAiConsent(true);
        made->settings.setActiveProvider(QStringLiteral("ark_coding"));
    }

    void TearDown() override
    {
        // The settings go before the store is replaced, the reverse of the order in SetUp.
        made.reset();
        setSecretStore(std::make_shared<InMemorySecretStore>());
    }

    SearchAutoProbe makeProbe()
    {
        // The configuration is taken by value because the coroutine still exists after the call
        // that started it has returned.
        return SearchAutoProbe(&made->settings, &made->preferences, [this](LLMConfig config) -> QCoro::Task<bool> {
            probed.append(config.model);
            // Suspends the probe, so that run returns while it is still in flight. Without this
            // wait it could finish at once, and a second run would no longer meet an unfinished
            // one.
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            if (failWith)
                throw LLMError(*failWith, QString());
            co_return answer;
        });
    }

    // Every started task should pass through here before the test ends, as the scripted probe uses
    // the fixture after its wait.
    static void finish(std::vector<QCoro::Task<>> &tasks)
    {
        for (auto &t : tasks)
            QCoro::waitFor(t);
    }

    std::unique_ptr<TestSettings> made;
    QStringList probed;
    bool answer = true;
    std::optional<LLMError::Kind> failWith;
};

TEST_F(SearchAutoProbeTest, ProbesOncePerServiceAndModelAndRecordsTheAnswer)
{
    auto probe = makeProbe();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_TRUE(probe.candidates(now).isEmpty()); // no key yet

    ASSERT_TRUE(ServiceKeys::shared().saveKey(QStringLiteral("ark_coding"), QStringLiteral("key"), false));
    // The same service is now both active and search fallback, and it still yields one candidate.
    made->settings.setSearchFallback(QStringLiteral("ark_coding"));
    ASSERT_EQ(probe.candidates(now).size(), 1);

    made->preferences.setAiConsent(false);
    // Withdrawn consent empties the list even with a key present.
    EXPECT_TRUE(probe.candidates(now).isEmpty());
    made->preferences.setAiConsent(true);

    auto first = probe.run(now);
    // Nothing is recorded yet at this point, so only the unfinished first probe can hold this one
    // back.
    auto second = probe.run(now);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_TRUE(second.empty());
    finish(first);
    EXPECT_EQ(probed, QStringList{QStringLiteral("ark-code-latest")});
    EXPECT_EQ(testConfigs().caps(QStringLiteral("ark_coding")).value(QStringLiteral("ark-code-latest")).search, true);
    EXPECT_TRUE(probe.run(now.addDays(30)).empty()); // positive answers stand

    // Negative answers are asked again after six hours; failures record nothing.
    made->settings.saveModel(QStringLiteral("ark_coding"), QStringLiteral("glm-5.3"));
    answer = false;
    auto negative = probe.run(now);
    finish(negative);
    EXPECT_EQ(testConfigs().caps(QStringLiteral("ark_coding")).value(QStringLiteral("glm-5.3")).search, false);
    // Five hours are 18000 seconds, inside the six-hour wait of 21600. The later run uses 21601,
    // one second past it.
    EXPECT_TRUE(probe.run(QDateTime::currentDateTimeUtc().addSecs(5 * 3600)).empty());
    failWith = LLMError::Kind::network;
    auto later = probe.run(QDateTime::currentDateTimeUtc().addSecs(6 * 3600 + 1));
    EXPECT_EQ(later.size(), 1u);
    finish(later);
    // The failed probe leaves the earlier false in place instead of clearing it.
    EXPECT_EQ(testConfigs().caps(QStringLiteral("ark_coding")).value(QStringLiteral("glm-5.3")).search, false);
    // The entry must be removed after a thrown error too, or this model could not be probed again.
    EXPECT_TRUE(probe.inFlight().isEmpty());
}

TEST_F(SearchAutoProbeTest, OtherServicesAreNeverProbed)
{
    auto probe = makeProbe();
    ASSERT_TRUE(ServiceKeys::shared().saveKey(QStringLiteral("deepseek"), QStringLiteral("key"), false));
    // Key, consent and active provider are all set, so the empty list can only come from the
    // service itself.
    made->settings.setActiveProvider(QStringLiteral("deepseek"));
    EXPECT_TRUE(probe.candidates(QDateTime::currentDateTimeUtc()).isEmpty());
}
