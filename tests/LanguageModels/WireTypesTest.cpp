#include "AppLanguage.h"
#include "LLMError.h"
#include "LLMTypes.h"
#include "SSEAccumulator.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {
nlohmann::json parse(const char *text)
{
    return nlohmann::json::parse(text);
}
} // namespace

TEST(WireTypes, WritesMessagesByTheRules)
{
    ChatMessage absent;
    absent.role = QStringLiteral("assistant");
    EXPECT_EQ(absent.toJson(), parse(R"({"role":"assistant","content":""})"));

    EXPECT_EQ(ChatMessage::assistant(QStringLiteral("hi"), QList<ToolCall>{}, QString()).toJson(),
              parse(R"({"role":"assistant","content":"hi"})"));
    EXPECT_EQ(ChatMessage::tool(QString(), QStringLiteral("ok")).toJson(),
              parse(R"({"role":"tool","content":"ok","tool_call_id":""})"));
    EXPECT_EQ(ChatMessage::user(QString()).toJson(), parse(R"({"role":"user","content":""})"));

    const auto withImages = ChatMessage::user(QStringLiteral("what"), {QStringLiteral("data:a"), QStringLiteral("data:b")});
    EXPECT_EQ(withImages.toJson()["content"],
              parse(R"([{"type":"image_url","image_url":{"url":"data:a"}},{"type":"image_url","image_url":{"url":"data:b"}},{"type":"text","text":"what"}])"));
    EXPECT_EQ(withImages.text(), QStringLiteral("what"));

    ChatMessage number;
    number.content = JSON::number(3);
    EXPECT_EQ(number.text(), QString());
    EXPECT_EQ(ChatMessage::user(QString(), {QStringLiteral("data:a")}).text(), QString());

    // Whole numbers in tool schemas go out without a fraction, 2.0 and 2 kept apart as the JSON type says.
    ToolSpec spec;
    spec.function = {QStringLiteral("f"), QStringLiteral("d"),
                     JSON::object({{QStringLiteral("max"), JSON::number(6.0)}, {QStringLiteral("x"), JSON::number(2.5)}})};
    EXPECT_EQ(spec.toJson().dump(), R"({"function":{"description":"d","name":"f","parameters":{"max":6,"x":2.5}},"type":"function"})");
}

TEST(WireTypes, ReadsReplyMessages)
{
    auto m = ChatMessage::fromJson(parse(
        R"({"role":"assistant","content":null,"tool_calls":[{"id":"c1","type":"function","function":{"name":"f","arguments":"{}"}}]})"));
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->content);
    ASSERT_TRUE(m->toolCalls);
    EXPECT_EQ(m->toolCalls->first().function.name, QStringLiteral("f"));
    EXPECT_EQ(m->toJson()["content"], "");

    EXPECT_FALSE(ChatMessage::fromJson(parse(
        R"({"role":"assistant","tool_calls":[{"id":"c1","function":{"name":"f","arguments":"{}"}}]})")));
    EXPECT_FALSE(ChatMessage::fromJson(parse(R"({"content":"x"})")));
}

TEST(WireTypes, ErrorTextsInBothLanguages)
{
    const LLMError named(LLMError::Kind::auth, QString(), QStringLiteral("DeepSeek"));
    EXPECT_TRUE(named.localizedMessage(QStringLiteral("zh")).startsWith(u"DeepSeek"));
    EXPECT_EQ(LLMError(LLMError::Kind::auth, QString()).localizedMessage(QStringLiteral("zh")),
              QStringLiteral("API Key 无效或已过期，请检查「设置 → 模型」。"));
    EXPECT_EQ(LLMError(LLMError::Kind::badRequest, QStringLiteral("invalid base url")).localizedMessage(QStringLiteral("zh")),
              QStringLiteral("请求被拒绝：invalid base url"));
    EXPECT_EQ(LLMError(LLMError::Kind::network, QString()).localizedMessage(QStringLiteral("en")),
              QStringLiteral("Network connection failed. Check your network."));
    EXPECT_EQ(LLMError(LLMError::Kind::badRequest, QStringLiteral("HTTP 400: x")).localizedMessage(QStringLiteral("en")),
              QStringLiteral("Request refused: HTTP 400: x"));

    const LLMError cloud(LLMError::Kind::rateLimit, QString(), QStringLiteral("岚朵云端"));
    {
        LanguageOverride zh(QStringLiteral("zh"));
        EXPECT_EQ(cloud.errorDescription(), QStringLiteral("今天的岚朵云端额度用完了，或者服务繁忙，明天再试。"));
    }
    EXPECT_EQ(cloud.localizedMessage(QStringLiteral("zh")), QStringLiteral("请求太频繁或额度已用完，稍后再试。"));
    {
        LanguageOverride zh(QStringLiteral("zh"));
        EXPECT_EQ(LLMError(LLMError::Kind::server, QStringLiteral("HTTP 500: boom")).detailText(),
                  QStringLiteral("模型服务暂时不可用，稍后再试。\nHTTP 500: boom"));
    }
}

TEST(SSEAccumulator, TextReasoningAndEndMarker)
{
    SSEAccumulator acc;
    auto events = acc.feed(QStringLiteral(R"(  data: {"choices":[{"delta":{"reasoning_content":"think","content":"Hi"}}]})"));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0], StreamEvent::reasoning(QStringLiteral("think")));
    EXPECT_EQ(events[1], StreamEvent::text(QStringLiteral("Hi")));
    EXPECT_TRUE(acc.feed(QStringLiteral(": comment")).isEmpty());
    EXPECT_TRUE(acc.feed(QStringLiteral(R"(data: {"choices":[{"delta":{"content":""}}]})")).isEmpty());
    EXPECT_TRUE(acc.feed(QStringLiteral(R"(data: {"choices":[{"delta":)")).isEmpty());
    EXPECT_TRUE(acc.feed(QStringLiteral(R"(data: {"choices":[{"delta":{"content":"A"}},{"delta":{"content":"B"}}]})")).size() == 1);
    acc.feed(QStringLiteral(R"(data: {"choices":[{"finish_reason":"stop","delta":{}}]})"));
    acc.feed(QStringLiteral(R"(data: {"choices":[{"finish_reason":null}]})"));
    acc.feed(QStringLiteral("data: [DONE]"));
    EXPECT_TRUE(acc.done());
    const auto done = acc.finish();
    EXPECT_EQ(done.kind, StreamEvent::Kind::done);
    EXPECT_EQ(done.message.text(), QStringLiteral("HiA"));
    EXPECT_EQ(done.message.reasoning, QStringLiteral("think"));
    EXPECT_EQ(done.finishReason, QStringLiteral("stop"));
}

TEST(SSEAccumulator, AssemblesToolCalls)
{
    SSEAccumulator acc;
    const char *lines[] = {
        R"(data: {"choices":[{"delta":{"tool_calls":[{"index":3,"id":"c3","function":{"name":"late","arguments":"{\"a\""}}]}}]})",
        R"(data: {"choices":[{"delta":{"tool_calls":[{"index":3,"function":{"arguments":":1}"}}]}}]})",
        R"(data: {"choices":[{"delta":{"tool_calls":[{"index":"1","function":{"name":"early"}}]}}]})",
        R"(data: {"choices":[{"delta":{"tool_calls":[{"function":{"name":"appended","arguments":" "}}]}}]})",
        R"(data: {"choices":[{"delta":{"tool_calls":[{"index":7,"function":{"arguments":"{}"}}]}}]})",
        R"(data: {"choices":[{"delta":{"tool_calls":[{"index":-1,"function":{"name":"neg"}},{"index":1e300,"function":{"name":"huge"}},{"index":5000000,"function":{"name":"far"}}]}}]})",
    };
    for (const char *line : lines)
        EXPECT_TRUE(acc.feed(QString::fromUtf8(line)).isEmpty());
    const auto calls = *acc.finish().message.toolCalls;
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].function.name, QStringLiteral("early"));
    EXPECT_EQ(calls[0].id, QStringLiteral("call_1"));
    EXPECT_EQ(calls[0].function.arguments, QStringLiteral("{}"));
    EXPECT_EQ(calls[1].function.name, QStringLiteral("appended")); // index 2: the count of calls then
    EXPECT_EQ(calls[1].id, QStringLiteral("call_2"));
    EXPECT_EQ(calls[2].id, QStringLiteral("c3"));
    EXPECT_EQ(calls[2].function.arguments, QStringLiteral(R"({"a":1})"));
}

TEST(SSEAccumulator, ErrorsAndLimits)
{
    SSEAccumulator acc;
    try {
        acc.feed(QStringLiteral(R"(data: {"error":{"message":"overloaded"}})"));
        FAIL();
    } catch (const LLMError &e) {
        EXPECT_EQ(e.kind, LLMError::Kind::server);
        EXPECT_EQ(e.message, QStringLiteral("overloaded"));
        EXPECT_TRUE(e.provider.isEmpty());
    }
    try {
        acc.feed(QStringLiteral(R"(data: {"error":{"code":"x/y","b":1}})"));
        FAIL();
    } catch (const LLMError &e) {
        EXPECT_EQ(e.message, QStringLiteral(R"({"b":1,"code":"x/y"})"));
    }
    EXPECT_NO_THROW(acc.feed(QStringLiteral(R"(data: {"error":"text","choices":[]})")));

    SSEAccumulator::Limits limits;
    limits.maxReplyBytes = 10;
    limits.maxToolCalls = 2;
    SSEAccumulator small(limits);
    EXPECT_THROW(small.feed(QStringLiteral(R"(data: {"choices":[{"delta":{"content":"01234567890"}}]})")), LLMError);
    // The cap on calls is the program's, and is said as such.
    SSEAccumulator calls(limits);
    try {
        calls.feed(QStringLiteral(R"(data: {"choices":[{"delta":{"tool_calls":[{"index":0},{"index":1},{"index":2}]}}]})"));
        FAIL();
    } catch (const LLMError &e) {
        EXPECT_EQ(e.cause, LLMError::Cause::tooManyToolCalls);
        EXPECT_EQ(e.localizedMessage(QStringLiteral("en")),
                  QStringLiteral("The reply asked for too many actions at once, so none of them ran. Tap Retry to have "
                                 "it take them a few at a time."));
    }
    limits.maxLineBytes = 8;
    SSEAccumulator lines(limits);
    EXPECT_THROW(lines.feed(QStringLiteral("data: 123456789")), LLMError);
}

TEST(ModelOutput, ExtractsObjectsAndArguments)
{
    EXPECT_EQ(extractJSONObject(QStringLiteral("Sure:\n```json\n{\"a\": 1}\n```\nDone"))->at(QStringLiteral("a")), JSON::number(1));
    EXPECT_EQ(extractJSONObject(QStringLiteral(R"(x {"s": "}"} y)"))->at(QStringLiteral("s")), JSON("}"));
    EXPECT_EQ(extractJSONObject(QStringLiteral(R"({not json {"b": 2})"))->at(QStringLiteral("b")), JSON::number(2));
    EXPECT_FALSE(extractJSONObject(QStringLiteral("no braces")));
    EXPECT_TRUE(parseArguments(QString()).empty());
    EXPECT_TRUE(parseArguments(QStringLiteral("  \t")).empty());
    EXPECT_TRUE(parseArguments(QStringLiteral("[1,2]")).empty());
    EXPECT_TRUE(parseArguments(QStringLiteral("{\"q\": \"x\"")).empty()); // not JSON: no arguments, no failure
    EXPECT_EQ(parseArguments(QStringLiteral(R"({"q":"x"})")).at(QStringLiteral("q")), JSON("x"));
}

TEST(ModelOutput, LongUnbalancedOutputStaysLinear)
{
    // Many opening braces without a close made the search quadratic. The bounds are loose
    // enough for an unoptimised build on a busy machine; quadratic work takes minutes here.
    const QString hostile = QString(200000, u'{') + QStringLiteral(R"( {"ok": true})");
    QElapsedTimer timer;
    timer.start();
    const auto found = extractJSONObject(hostile);
    EXPECT_LT(timer.elapsed(), 20000);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->at(QStringLiteral("ok")), JSON::boolean(true));

    QString nested;
    for (int i = 0; i < 20000; ++i)
        nested += QStringLiteral(R"({"a":)");
    nested += u'x' + QString(20000, u'}');
    timer.restart();
    EXPECT_FALSE(extractJSONObject(nested));
    EXPECT_LT(timer.elapsed(), 20000);
}
