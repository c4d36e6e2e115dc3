/*
 * Checks the single questions put to a model outside a conversation: scanning a document,
 * estimating a meal, planning goal steps and asking for a plain JSON object. Two fake servers
 * stand behind a chat client and an image client, so each test can tell which one a question went
 * to. A test queues a reply, waits for the question, then compares the parsed result and the
 * request body. Failures are caught by failureOf and compared by kind or message.
 */
#include "TestClock.h"
#include "OneShotQuestions.h"

#include "AppLanguage.h"
#include "DocTypes.h"
#include "FakeLLMServer.h"
#include "LLMError.h"
#include "OpenAIClient.h"
#include "TestEnvironment.h"

#include <QNetworkAccessManager>

#include <nlohmann/json.hpp>

namespace {

const Day kToday{2026, 12, 15};

// Waits for the task and returns the LLMError it threw, or nothing if it succeeded; other
// exceptions pass through. The task is a parameter of the inner coroutine and not a capture,
// because the coroutine keeps its parameters alive across suspension, while captures would end
// with the temporary lambda.
template<typename T>
std::optional<LLMError> failureOf(QCoro::Task<T> task)
{
    return QCoro::waitFor([](QCoro::Task<T> t) -> QCoro::Task<std::optional<LLMError>> {
        try {
            co_await std::move(t);
        } catch (const LLMError &e) {
            co_return e;
        }
        co_return std::nullopt;
    }(std::move(task)));
}

} // namespace

class OneShotQuestionsTest : public OndravaTest
{
protected:
    // The servers start first because client() reads baseURL() while it builds the configuration.
    OneShotQuestionsTest()
    {
        EXPECT_TRUE(chatServer.start());
        EXPECT_TRUE(visionServer.start());
        chat = client(chatServer);
        vision = client(visionServer);
        questions = std::make_unique<OneShotQuestions>(chat, vision, RegionSource::system(), clock);
    }

    std::shared_ptr<LLMClient> client(FakeLLMServer &server)
    {
        LLMConfig config{server.baseURL(), QStringLiteral("sk-test"), QStringLiteral("test-model"), QStringLiteral("测试服务")};
        return std::make_shared<OpenAIClient>(&network, OpenAIClient::fixedConfig(config));
    }
    static void reply(FakeLLMServer &server, const std::string &content)
    {
        server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", content}}));
    }
    // Gives the body of the newest request, so it must be read before the next question goes to
    // the same server. It needs at least one request.
    static nlohmann::json sent(FakeLLMServer &server) { return server.requests().last().json(); }

    // Expected texts are in Chinese, so the language is fixed for the whole test, whatever the
    // system uses.
    LanguageOverride chinese{QStringLiteral("zh")};
    FakeLLMServer chatServer, visionServer;
    QNetworkAccessManager network;
    std::shared_ptr<LLMClient> chat, vision;
    // A fixed day makes the date in the goal prompt repeatable. The clock is declared before
    // questions and so is destroyed after it.
    const TestClock clock{kToday.localDate(600)};
    std::unique_ptr<OneShotQuestions> questions;
};

TEST_F(OneShotQuestionsTest, ScanReadsTheDocumentFromTheGivenClient)
{
    // The reply tests lenient reading: a number given as a JSON number becomes text, the holder is
    // trimmed and 2019-3-5 needs no leading zeros. 长期 is not a date and gives no expiry, and an
    // empty note counts as absent.
    reply(visionServer, R"(识别结果：{"type":"passport","name":"护照","number":1234567,"holder":" 张三 ",)"
                        R"("issued_at":"2019-3-5","expiry":"长期","note":""})");
    const auto scan = QCoro::waitFor(questions->scan(QStringLiteral("data:image/png;base64,AAAA"), vision));
    EXPECT_EQ(scan.type, QStringLiteral("passport"));
    EXPECT_EQ(scan.number, QStringLiteral("1234567"));
    EXPECT_EQ(scan.holder, QStringLiteral("张三"));
    EXPECT_EQ(scan.issuedAt, (Day{2019, 3, 5}));
    EXPECT_FALSE(scan.expiry);
    EXPECT_FALSE(scan.note);
    EXPECT_TRUE(chatServer.requests().isEmpty());

    const auto body = sent(visionServer);
    EXPECT_EQ(QString::fromStdString(body["messages"][0]["content"]), scanPrompt(RegionSource::system().current()));
    const auto user = body["messages"][1]["content"];
    ASSERT_TRUE(user.is_array());
    EXPECT_EQ(user.dump().find("识别这张证件") != std::string::npos, true);
    EXPECT_NE(user.dump().find("data:image/png;base64,AAAA"), std::string::npos);
    EXPECT_FALSE(body.contains("tools"));
    EXPECT_FALSE(body.value("stream", false));

    reply(visionServer, R"({"expiry":""})");
    EXPECT_FALSE(QCoro::waitFor(questions->scan(QStringLiteral("data:image/png;base64,AAAA"), vision)).expiry);

    // A reply without JSON becomes an error with a readable message and no provider name, although
    // the service itself answered normally.
    reply(visionServer, "看不清，请重拍");
    const auto failure = failureOf(questions->scan(QStringLiteral("data:image/png;base64,AAAA"), vision));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, LLMError::Kind::badRequest);
    EXPECT_EQ(failure->message, QStringLiteral("未能识别证件"));
    EXPECT_TRUE(failure->provider.isEmpty());
}

TEST_F(OneShotQuestionsTest, MealGoesToTheImageClientOnlyWithAPhoto)
{
    // The calories come as the string "650" and are still read as a number.
    reply(visionServer, R"({"description":"一碗牛肉面","calories":"650","advice":"多吃蔬菜"})");
    const auto photo = QCoro::waitFor(questions->estimateMeal(QString(), QStringLiteral("data:image/jpeg;base64,BBBB")));
    EXPECT_EQ(photo, (OneShotQuestions::MealEstimate{QStringLiteral("一碗牛肉面"), 650, QStringLiteral("多吃蔬菜")}));
    EXPECT_NE(sent(visionServer)["messages"][1]["content"].dump().find("估算这餐的热量"), std::string::npos);

    reply(chatServer, R"({"advice":"不错"})");
    const auto text = QCoro::waitFor(questions->estimateMeal(QStringLiteral("两个包子"), std::nullopt));
    // Fields missing from the reply are filled in: the description falls back to what the user
    // typed and the calories to 0.
    EXPECT_EQ(text, (OneShotQuestions::MealEstimate{QStringLiteral("两个包子"), 0, QStringLiteral("不错")}));
    EXPECT_EQ(sent(chatServer)["messages"][1]["content"], "两个包子");
    // Still one request, the one with the photo: the text question went to the chat server alone.
    EXPECT_EQ(visionServer.requests().size(), 1);

    reply(chatServer, "大概 500 千卡");
    const auto failure = failureOf(questions->estimateMeal(QStringLiteral("两个包子"), std::nullopt));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, QStringLiteral("未能识别食物"));
}

TEST_F(OneShotQuestionsTest, GoalStepsAreReadAndCapped)
{
    std::string steps;
    // Twelve numbered steps, together with 报名 before and 多余 after them, make 14 usable entries, so
    // the limit of ten has something to cut.
    for (int i = 1; i <= 12; ++i)
        steps += R"({"title":"第)" + std::to_string(i) + R"(步","due":"2027-01-)" + (i < 10 ? "0" : "") + std::to_string(i) + R"("},)";
    // Month 13 costs the first step only its date. The entries with a numeric title, without a
    // title or that are plain text are skipped and take none of the ten places, so the list ends
    // at 第9步.
    reply(chatServer, R"({"steps":[{"title":"报名","detail":"在官网报名","due":"2027-13-01"},{"title":5},{},"x",)" + steps
                          + R"({"title":"多余"}]})");
    const auto plan = QCoro::waitFor(questions->planSteps(QStringLiteral("考驾照"), QString(), std::nullopt, QStringLiteral("住在杭州")));
    ASSERT_EQ(plan.size(), 10);
    EXPECT_EQ(plan[0], (OneShotQuestions::Step{QStringLiteral("报名"), QStringLiteral("在官网报名"), std::nullopt}));
    EXPECT_EQ(plan[1], (OneShotQuestions::Step{QStringLiteral("第1步"), QString(), Day{2027, 1, 1}}));
    EXPECT_EQ(plan[9].title, QStringLiteral("第9步"));

    const auto body = sent(chatServer);
    EXPECT_EQ(QString::fromStdString(body["messages"][0]["content"]), goalPrompt(kToday));
    EXPECT_NE(body["messages"][0]["content"].get<std::string>().find("今天是 2026-12-15"), std::string::npos);
    // An empty motive and a missing date are written out as 未填 and 未指定, while an empty background,
    // as in the next request, simply leaves the last line blank.
    EXPECT_EQ(body["messages"][1]["content"], "目标：考驾照\n动机：未填\n期望完成：未指定\n\n用户背景：\n住在杭州");

    // An object whose steps aren't a list gives an empty plan. Only a reply without any object, as
    // further below, is an error.
    reply(chatServer, R"({"steps":"先报名"})");
    EXPECT_TRUE(QCoro::waitFor(questions->planSteps(QStringLiteral("跑步"), QStringLiteral("健康"), Day{2027, 3, 1}, QString())).isEmpty());
    EXPECT_EQ(sent(chatServer)["messages"][1]["content"], "目标：跑步\n动机：健康\n期望完成：2027-03-01\n\n用户背景：\n");

    reply(chatServer, "我建议你先报名");
    EXPECT_EQ(failureOf(questions->planSteps(QStringLiteral("跑步"), QString(), std::nullopt, QString()))->message,
              QStringLiteral("未能生成计划"));
}

TEST_F(OneShotQuestionsTest, FailureTextsFollowTheInterfaceLanguage)
{
    // This override is created after the fixture's Chinese one and holds until the test ends, so
    // the failure text must be looked up when the failure occurs.
    LanguageOverride english(QStringLiteral("en"));
    reply(chatServer, "no json here");
    EXPECT_EQ(failureOf(questions->estimateMeal(QStringLiteral("toast"), std::nullopt))->message,
              QStringLiteral("Could not recognise the food"));
}

// Three outcomes must stay apart: an object, found here inside a code fence; nothing when the
// reply is prose; and an exception when the service refuses. Unlike the questions above, askJSON
// leaves it to the caller to decide what a missing object means.
TEST_F(OneShotQuestionsTest, AskJSONGivesTheObjectOrNothingAndPassesServiceErrors)
{
    reply(chatServer, R"(```json
{"name":"护照"}
```)");
    const auto object = QCoro::waitFor(questions->askJSON(QStringLiteral("系统"), QStringLiteral("用户")));
    ASSERT_TRUE(object);
    EXPECT_EQ(argString(*object, QStringLiteral("name")), QStringLiteral("护照"));

    reply(chatServer, "只是一段话。");
    EXPECT_FALSE(QCoro::waitFor(questions->askJSON(QStringLiteral("系统"), QStringLiteral("用户"))));

    chatServer.enqueue(FakeLLMServer::unauthorized());
    const auto failure = failureOf(questions->askJSON(QStringLiteral("系统"), QStringLiteral("用户")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, LLMError::Kind::auth);
}

TEST(AssistantTexts, PromptsAndStepHash)
{
    const QString prompt = scanPrompt(Region::cn);
    // The list of types comes from DocTypes for the same region, so the prompt offers the model
    // the region's own keys.
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("你是证件识别助手。识别图片中的证件，只输出 JSON：{\"type\":\"") + DocTypes::keyList(Region::cn) + u'"'));
    EXPECT_TRUE(prompt.endsWith(DocTypes::promptList(Region::cn) + QStringLiteral("。看不清的字段填空字符串，不要猜测。")));

    const OneShotQuestions::Step a{QStringLiteral("报名"), QString(), std::nullopt};
    // Equal steps must have equal hashes for QSet to find them. Changing only the due date gives
    // another hash here, and the set of a, b and a keeps two entries.
    OneShotQuestions::Step b = a;
    EXPECT_EQ(qHash(a), qHash(b));
    b.due = Day{2027, 1, 1};
    EXPECT_NE(qHash(a), qHash(b));
    EXPECT_EQ(QSet<OneShotQuestions::Step>({a, b, a}).size(), 2);
}
