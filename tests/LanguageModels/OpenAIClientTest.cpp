/*
 * Runs the client against a local fake server: the usual round is to queue a reply, send a
 * request, then check what came back and what the server recorded. Streams are read by drain and
 * whole completions by complete; both run the event loop until the coroutine finishes and hand
 * errors back as values. A reply has to be queued before the request it answers. The cases cover
 * normal replies, refusals, malformed or oversized data, timeouts, refused connections and
 * cancellation.
 */
#include "FakeLLMServer.h"
#include "EndpointPolicy.h"
#include "OpenAIClient.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// Long enough to be masked in error texts; very short keys are left as they are.
constexpr char kKey[] = "sk-test-1234567890";

// What a stream gave until it stopped. Both members can be set, since events may arrive before a
// failure; a null error means the stream ended normally.
struct Collected
{
    QList<StreamEvent> events;
    std::exception_ptr error;

    // An exception_ptr can only be examined by rethrowing it. The result is empty for a normal end
    // and also for any other exception, so a test that expects success checks error itself.
    std::optional<LLMError> llmError() const
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const LLMError &e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
    // True only when the stream ended by CancelledError; a normal end and other errors both give
    // false.
    bool cancelled() const
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const CancelledError &) {
            return true;
        } catch (...) {
        }
        return false;
    }
};

// Reads until the stream ends or throws. With stopAfter at n, the stream is cancelled once the nth
// event is stored; the default -1 never equals a count, so the stream runs to its end. The closure
// is a temporary, but waitFor blocks within the same expression, so its captures stay valid while
// the coroutine is suspended.
Collected drain(LLMStream &stream, int stopAfter = -1)
{
    return QCoro::waitFor([&]() -> QCoro::Task<Collected> {
        Collected c;
        try {
            while (auto event = co_await stream.next()) {
                c.events.append(*event);
                // The loop goes on after cancelling, so the following next() is what reports the
                // cancellation.
                if (int(c.events.size()) == stopAfter)
                    stream.cancel();
            }
        } catch (...) {
            // Caught inside the coroutine, because an exception leaving it would take the events
            // gathered so far with it.
            c.error = std::current_exception();
        }
        co_return c;
    }());
}

class OpenAIClientTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // Key and model carry stray spaces and a newline, and the default path ends in a slash. Every
    // request built from this therefore also tests that the client tidies its settings.
    LLMConfig config(const QString &path = QStringLiteral("/v1/")) const
    {
        return LLMConfig{server.baseURL(path), QStringLiteral("  %1 \n").arg(QLatin1String(kKey)),
                         QStringLiteral(" fake-model "), QStringLiteral("Fake")};
    }

    // The client works through the fixture's network manager, so it must not outlive the test.
    std::unique_ptr<OpenAIClient> client(const LLMConfig &c, OpenAIClient::Options options = {})
    {
        return std::make_unique<OpenAIClient>(&session, OpenAIClient::fixedConfig(c), options);
    }

    // Turns an LLMError into a value so that a test can look at either outcome. Other exceptions,
    // CancelledError among them, pass through to the caller.
    std::variant<ChatMessage, LLMError> complete(OpenAIClient &c, const QList<ChatMessage> &messages,
                                                 const CancelToken &cancel = CancelToken())
    {
        return QCoro::waitFor([&]() -> QCoro::Task<std::variant<ChatMessage, LLMError>> {
            try {
                co_return co_await c.complete(messages, {}, cancel);
            } catch (const LLMError &e) {
                co_return e;
            }
        }());
    }

    QNetworkAccessManager session;
    FakeLLMServer server;
    const QList<ChatMessage> hello{ChatMessage::user(QStringLiteral("你好"))};
};

} // namespace

TEST_F(OpenAIClientTest, StreamsTextAndReasoningSplitAtAwkwardBytes)
{
    // Each of these Chinese characters takes three bytes in UTF-8, so a reply delivered in small
    // pieces can split one in the middle. The decoder has to keep the unfinished bytes until the
    // rest arrives.
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("你好，"), QStringLiteral("世界")},
                                             {QStringLiteral("先想一想")}, 5));
    auto c = client(config());
    auto stream = c->stream(hello, {});
    const auto got = drain(stream);
    ASSERT_FALSE(got.error);
    // One reasoning event, two text events and the closing done event.
    ASSERT_EQ(got.events.size(), 4);
    EXPECT_EQ(got.events[0], StreamEvent::reasoning(QStringLiteral("先想一想")));
    EXPECT_EQ(got.events[1], StreamEvent::text(QStringLiteral("你好，")));
    EXPECT_EQ(got.events[3].kind, StreamEvent::Kind::done);
    // The done event carries the whole message put together from the deltas, not just the last
    // piece.
    EXPECT_EQ(got.events[3].message.text(), QStringLiteral("你好，世界"));
    EXPECT_EQ(got.events[3].finishReason, QStringLiteral("stop"));

    const auto request = *server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/chat/completions");
    // The key arrives without the spaces and newline of the config; a line break left in would
    // spoil the header.
    EXPECT_EQ(request.headers.value("authorization"), QByteArray("Bearer ") + kKey);
    EXPECT_EQ(request.headers.value("accept"), "text/event-stream");
    const auto body = request.json();
    EXPECT_EQ(body["model"], "fake-model");
    EXPECT_EQ(body["stream"], true);
    // With no tools given, the field is left out rather than sent as an empty list.
    EXPECT_FALSE(body.contains("tools"));
    EXPECT_EQ(body["messages"][0]["content"], "你好");
}

TEST_F(OpenAIClientTest, StreamsToolCallsAndSendsTools)
{
    // The second call has neither id nor arguments, so the client has to fill in both.
    server.enqueue(FakeLLMServer::toolCallStream(
        {{QStringLiteral("call_a"), QStringLiteral("add_memory"), QStringLiteral(R"({"text":"喜欢猫","tags":["pet"]})")},
         {QString(), QStringLiteral("now"), QString()}},
        QString(), 3));
    ToolSpec spec;
    spec.function = {QStringLiteral("add_memory"), QStringLiteral("d"), JSON::object({{QStringLiteral("type"), JSON("object")}})};
    auto c = client(config());
    auto stream = c->stream(hello, {spec});
    const auto got = drain(stream);
    ASSERT_FALSE(got.error);
    // Pieces of tool calls are not reported as they come; the finished calls appear only in the
    // done event.
    ASSERT_EQ(got.events.size(), 1);
    const auto calls = *got.events[0].message.toolCalls;
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].id, QStringLiteral("call_a"));
    EXPECT_EQ(parseArguments(calls[0].function.arguments).at(QStringLiteral("text")), JSON("喜欢猫"));
    // A missing id is made from the call's position, here index 1, so that a tool result can still
    // refer to it. Missing arguments become an empty object, which keeps them parsable.
    EXPECT_EQ(calls[1].id, QStringLiteral("call_1"));
    EXPECT_EQ(calls[1].function.arguments, QStringLiteral("{}"));
    EXPECT_EQ(got.events[0].finishReason, QStringLiteral("tool_calls"));
    EXPECT_EQ(server.lastRequest()->json()["tools"][0]["function"]["name"], "add_memory");
}

TEST_F(OpenAIClientTest, RefusedRepliesMapToKinds)
{
    struct Case
    {
        FakeLLMServer::Reply reply;
        // Whether the request carries a picture; the same refusal can then mean something else.
        bool image;
        LLMError::Kind kind;
    };
    // An unknown model is a bad request for plain text but an unsupported image when a picture was
    // sent. A refusal that speaks of image input counts as the latter even without a picture,
    // whatever its case. A redirect is not taken as an answer and is reported as a server failure.
    const QList<Case> cases = {
        {FakeLLMServer::unauthorized(QString::fromLatin1(kKey)), false, LLMError::Kind::auth},
        {FakeLLMServer::json(403, {{"error", {{"message", "forbidden"}}}}), false, LLMError::Kind::auth},
        {FakeLLMServer::modelNotFound(QStringLiteral("fake-model")), false, LLMError::Kind::badRequest},
        {FakeLLMServer::modelNotFound(QStringLiteral("fake-model")), true, LLMError::Kind::unsupportedImage},
        {FakeLLMServer::rateLimited(), false, LLMError::Kind::rateLimit},
        {FakeLLMServer::internalError(), false, LLMError::Kind::server},
        {FakeLLMServer::raw(502, "<html>Bad Gateway</html>", "text/html"), false, LLMError::Kind::server},
        {FakeLLMServer::raw(302, ""), false, LLMError::Kind::server},
        {FakeLLMServer::json(400, {{"error", {{"message", "IMAGE input is not supported"}}}}), false,
         LLMError::Kind::unsupportedImage},
        {FakeLLMServer::json(400, {{"error", {{"message", "bad temperature"}}}}), false, LLMError::Kind::badRequest},
    };
    auto c = client(config());
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.reply.status);
        server.enqueue(tc.reply);
        const QList<ChatMessage> messages{tc.image ? ChatMessage::user(QStringLiteral("?"), {QStringLiteral("data:x")})
                                                   : ChatMessage::user(QStringLiteral("?"))};
        const auto result = complete(*c, messages);
        ASSERT_TRUE(std::holds_alternative<LLMError>(result));
        const auto &e = std::get<LLMError>(result);
        EXPECT_EQ(e.kind, tc.kind);
        EXPECT_EQ(e.provider, QStringLiteral("Fake"));
        EXPECT_TRUE(e.message.startsWith(QStringLiteral("HTTP %1: ").arg(tc.reply.status))) << e.message.toStdString();
        // The unauthorized reply repeats the key, as some services do. It must not reach either
        // the message or the detail text.
        EXPECT_FALSE(e.message.contains(QLatin1String(kKey)));
        EXPECT_FALSE(e.detailText().contains(QLatin1String(kKey)));
    }
    // The same rule applies to streams; the echoed key is masked there too.
    server.enqueue(FakeLLMServer::unauthorized(QString::fromLatin1(kKey)));
    auto stream = c->stream(hello, {});
    const auto e = drain(stream).llmError();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, LLMError::Kind::auth);
    // The stars show that the key was replaced, not that the service's text was dropped.
    EXPECT_TRUE(e->message.contains(u"***"));
    EXPECT_FALSE(e->message.contains(QLatin1String(kKey)));
}

// A failing service's own words are what the user reads: a plain-text body or the message of an
// error object, in a status or in the stream; a web page or an empty body says nothing readable.
TEST_F(OpenAIClientTest, AFailingServiceIsToldInItsOwnWords)
{
    struct Case
    {
        const char *name;
        FakeLLMServer::Reply reply;
        // The full English sentence the user should see.
        QString shown;
    };
    const QString said = QStringLiteral("The model service reported an error: %1");
    const QString unavailable = QStringLiteral("The model service is unavailable right now. Try again later.");
    // Words are taken from a plain body, an error object, an error given as a string, or a bare
    // message field, with line ends trimmed and the key masked. HTML, an empty body or JSON
    // without such a field falls back to the general sentence. In the last case the status is fine
    // and the error comes after a first delta.
    const QList<Case> cases = {
        {"plain text", FakeLLMServer::raw(500, "upstream model crashed: CUDA out of memory\n"),
         said.arg(QStringLiteral("upstream model crashed: CUDA out of memory"))},
        {"error object", FakeLLMServer::internalError(),
         said.arg(QStringLiteral("The server had an error while processing your request. Sorry about that!"))},
        {"error as a text", FakeLLMServer::json(503, {{"error", "model is loading"}}), said.arg(QStringLiteral("model is loading"))},
        {"bare message", FakeLLMServer::json(500, {{"message", "worker died"}}), said.arg(QStringLiteral("worker died"))},
        {"web page", FakeLLMServer::raw(502, "<html><body>Bad Gateway</body></html>", "text/html"), unavailable},
        {"nothing", FakeLLMServer::raw(503, ""), unavailable},
        {"json without words", FakeLLMServer::json(500, {{"code", 7}}), unavailable},
        {"key echoed", FakeLLMServer::raw(500, QByteArray("bad key ") + kKey), said.arg(QStringLiteral("bad key ***"))},
        {"in the stream",
         FakeLLMServer::eventStream(FakeLLMServer::chunkLine({{"content", "a"}})
                                    + "data: {\"error\":{\"message\":\"upstream overloaded\"}}\n\n"),
         said.arg(QStringLiteral("upstream overloaded"))},
    };
    auto c = client(config());
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        server.enqueue(k.reply);
        auto stream = c->stream(hello, {});
        const auto e = drain(stream).llmError();
        ASSERT_TRUE(e);
        // The kind is the same whether the failure came as a status or inside a stream that began
        // well.
        EXPECT_EQ(e->kind, LLMError::Kind::server);
        EXPECT_EQ(e->localizedMessage(QStringLiteral("en")), k.shown);
    }
    // A long account is cut to a paragraph.
    server.enqueue(FakeLLMServer::raw(500, QByteArray(2000, 'x')));
    auto stream = c->stream(hello, {});
    const auto e = drain(stream).llmError();
    ASSERT_TRUE(e);
    // 299 characters and the ellipsis make 300, so the mark is counted within the limit.
    EXPECT_EQ(e->serviceWords, QString(299, u'x') + QChar(0x2026));
}

TEST_F(OpenAIClientTest, RefusalDetailIsCutAndShortKeysStayUnmasked)
{
    // The message keeps the first 300 characters of the body; the status prefix comes on top of
    // that.
    const QString body = QString(1000, u'x');
    const auto e = OpenAIClient::httpError(418, body, false, QStringLiteral("P"));
    EXPECT_EQ(e.message, QStringLiteral("HTTP 418: ") + QString(300, u'x'));
    // The boundary lies between five and six characters: abcde stays in the text, abcdef becomes
    // three stars.
    EXPECT_EQ(OpenAIClient::masked(QStringLiteral("key abcde here"), QStringLiteral("abcde")), QStringLiteral("key abcde here"));
    EXPECT_EQ(OpenAIClient::masked(QStringLiteral("key abcdef here"), QStringLiteral("abcdef")), QStringLiteral("key *** here"));
}

// Settings that cannot work are refused before anything is sent, with a kind that tells what to
// correct.
TEST_F(OpenAIClientTest, RequestsThatNeverLeave)
{
    struct Case
    {
        LLMConfig config;
        LLMError::Kind kind;
    };
    auto base = config();
    // Each case changes one field of a good config: a blank key, a blank model, an address without
    // a scheme, a scheme that is not HTTP, and plain http to a host outside the local network. The
    // fake server is reached over plain http too, which is allowed because it is local.
    const QList<Case> cases = {
        {{base.baseURL, QStringLiteral("   "), base.model, base.providerName}, LLMError::Kind::noKey},
        {{base.baseURL, base.apiKey, QStringLiteral(" \n"), base.providerName}, LLMError::Kind::noModel},
        {{QStringLiteral("api.example.com/v1"), base.apiKey, base.model, base.providerName}, LLMError::Kind::badRequest},
        {{QStringLiteral("ftp://api.example.com/v1"), base.apiKey, base.model, base.providerName}, LLMError::Kind::badRequest},
        {{QStringLiteral("http://api.example.com/v1"), base.apiKey, base.model, base.providerName}, LLMError::Kind::badRequest},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.config.baseURL.toStdString());
        auto c = client(tc.config);
        const auto result = complete(*c, hello);
        ASSERT_TRUE(std::holds_alternative<LLMError>(result));
        EXPECT_EQ(std::get<LLMError>(result).kind, tc.kind);
        // The provider name is filled in even when no service was contacted.
        EXPECT_EQ(std::get<LLMError>(result).provider, QStringLiteral("Fake"));
    }
    // The first two configs still point at the fake server, so a request sent for them would show
    // up here.
    EXPECT_TRUE(server.requests().isEmpty());
    // These hosts count as local: a private IPv4 address, the IPv6 loopback in URL brackets and a
    // .local name. The private block starting with 172 covers second numbers 16 to 31, so 32 is
    // the first one outside.
    EXPECT_TRUE(isLocalNetworkHost(QStringLiteral("192.168.1.20")));
    EXPECT_TRUE(isLocalNetworkHost(QStringLiteral("[::1]")));
    EXPECT_TRUE(isLocalNetworkHost(QStringLiteral("nas.local")));
    EXPECT_FALSE(isLocalNetworkHost(QStringLiteral("8.8.8.8")));
    EXPECT_FALSE(isLocalNetworkHost(QStringLiteral("172.32.0.1")));
}

TEST_F(OpenAIClientTest, CompleteReadsTheMessage)
{
    server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "好的"}, {"reasoning_content", "r"}}));
    // The address already names the endpoint and has a query. The recorded path shows that the
    // endpoint is not appended a second time.
    auto c = client(config(QStringLiteral("/v1/chat/completions?x=1")));
    const auto result = complete(*c, hello);
    ASSERT_TRUE(std::holds_alternative<ChatMessage>(result));
    EXPECT_EQ(std::get<ChatMessage>(result).text(), QStringLiteral("好的"));
    EXPECT_EQ(std::get<ChatMessage>(result).reasoning, QStringLiteral("r"));
    EXPECT_EQ(server.lastRequest()->path, "/v1/chat/completions");
    // A whole completion asks for plain JSON, in the body as well as in the accept header.
    EXPECT_EQ(server.lastRequest()->json()["stream"], false);
    EXPECT_EQ(server.lastRequest()->headers.value("accept"), "application/json");

    struct Bad
    {
        FakeLLMServer::Reply reply;
        LLMError::Kind kind;
        // Null where only the kind is checked and not the wording.
        const char *message;
    };
    // JSON without choices and JSON cut off in the middle are told alike, as an empty response.
    const QList<Bad> bad = {
        {FakeLLMServer::json(200, {{"id", "x"}}), LLMError::Kind::server, "empty response"},
        {FakeLLMServer::raw(200, "{\"choices\": [", "application/json"), LLMError::Kind::server, "empty response"},
        {FakeLLMServer::completion({{"role", "assistant"},
                                    {"tool_calls", {{{"id", "c"}, {"function", {{"name", "f"}, {"arguments", "{}"}}}}}}}),
         LLMError::Kind::network, nullptr},
    };
    for (const auto &b : bad) {
        server.enqueue(b.reply);
        const auto r = complete(*c, hello);
        ASSERT_TRUE(std::holds_alternative<LLMError>(r));
        EXPECT_EQ(std::get<LLMError>(r).kind, b.kind);
        if (b.message) {
            EXPECT_EQ(std::get<LLMError>(r).message, QString::fromUtf8(b.message));
        }
    }
}

TEST_F(OpenAIClientTest, BrokenStreams)
{
    auto c = client(config());
    // No end marker, malformed lines and an unparsable tool-call argument: still one done event.
    QByteArray events = "data: {not json}\n\nevent: ping\ndata: [1,2]\n\n";
    events += FakeLLMServer::chunkLine({{"content", "半"}});
    events += FakeLLMServer::chunkLine({{"tool_calls", {{{"index", 0}, {"function", {{"name", "f"}, {"arguments", "{oops"}}}}}}});
    server.enqueue(FakeLLMServer::eventStream(events, 4));
    auto stream = c->stream(hello, {});
    auto got = drain(stream);
    ASSERT_FALSE(got.error);
    // One text event and the done event. A connection that closes in good order ends the reply
    // even without the end marker.
    ASSERT_EQ(got.events.size(), 2);
    EXPECT_EQ(got.events[1].message.text(), QStringLiteral("半"));
    // The arguments are kept exactly as the model wrote them; parsing them gives an empty object
    // instead of throwing.
    EXPECT_EQ(got.events[1].message.toolCalls->first().function.arguments, QStringLiteral("{oops"));
    EXPECT_TRUE(parseArguments(got.events[1].message.toolCalls->first().function.arguments).empty());

    // An error object inside the stream.
    server.enqueue(FakeLLMServer::eventStream(FakeLLMServer::chunkLine({{"content", "a"}})
                                              + "data: {\"error\":{\"message\":\"overloaded\"}}\n\n"));
    auto errored = c->stream(hello, {});
    got = drain(errored);
    ASSERT_TRUE(got.llmError());
    EXPECT_EQ(got.llmError()->kind, LLMError::Kind::server);
    EXPECT_EQ(got.llmError()->message, QStringLiteral("overloaded"));

    // The connection dropped mid-stream.
    server.enqueue(FakeLLMServer::droppedStream(FakeLLMServer::chunkLine({{"content", "a"}}) + "data: {\"choi"));
    auto dropped = c->stream(hello, {});
    got = drain(dropped);
    ASSERT_TRUE(got.llmError());
    EXPECT_EQ(got.llmError()->kind, LLMError::Kind::network);
    EXPECT_EQ(got.llmError()->provider, QStringLiteral("Fake"));
}

// What cannot be decoded becomes U+FFFD, one for each maximal subpart as a browser's decoder
// gives it, and every other word of the delta stays.
TEST_F(OpenAIClientTest, UndecodableTextBecomesReplacementCharacters)
{
    struct Case
    {
        const char *name;
        // Holds either raw bytes or JSON escapes; a doubled backslash in the C++ literal puts a
        // single one on the wire.
        QByteArray raw; // written into the content string as it stands
        QString text;
    };
    const QString bad(QChar(0xFFFD));
    // E2 82 is a proper start of a longer sequence, so the cut pair gives one replacement. ED
    // cannot be followed by A0, so each of those three bytes gives its own, and F4 90 80 80 gives
    // four for the same reason. Of two high surrogates only the second pairs with the low one. An
    // escaped backslash before ud800 is plain text and stays. The stray continuation literal is
    // split because \x80b would be read as one hex escape.
    const QList<Case> cases = {
        {"raw invalid bytes", "\xff\xfe", bad + bad},
        {"overlong slash", "\xc0\xaf", bad + bad},
        {"lone high surrogate", "\\ud800", bad},
        {"lone low surrogate", "\\udc00", bad},
        {"high surrogate then a letter", "\\ud800\\u0041", bad + u'A'},
        {"two high surrogates then their low", "\\ud83d\\ud83d\\ude00", bad + QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"cut three-byte sequence", "\xe2\x82x", bad + u'x'},
        {"cut four-byte sequence", "\xf0\x9f\x98!", bad + u'!'},
        {"encoded surrogate", "\xed\xa0\x80", bad + bad + bad},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", bad + bad + bad + bad},
        {"five-byte form", "\xf8\x88\x80\x80\x80", bad + bad + bad + bad + bad},
        {"stray continuation", "a\x80" "b", u'a' + bad + u'b'},
        {"escaped backslash before u", "\\\\ud800", QStringLiteral("\\ud800")},
        {"valid pair", "\\ud83d\\ude00", QString::fromUtf8("\xF0\x9F\x98\x80")},
    };
    auto c = client(config());
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        QByteArray events = FakeLLMServer::chunkLine({{"content", "BEFORE "}});
        // Put together by hand, since the JSON library's dump throws on invalid UTF-8 by default.
        events += "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"middle " + k.raw + " words\"}}]}\n\n";
        events += FakeLLMServer::chunkLine({{"content", " AFTER"}}) + FakeLLMServer::doneLine();
        server.enqueue(FakeLLMServer::eventStream(events, 5));
        auto stream = c->stream(hello, {});
        const auto got = drain(stream);
        ASSERT_FALSE(got.error);
        ASSERT_FALSE(got.events.isEmpty());
        // The neighbouring deltas and the words around the bad part must all survive, in order.
        EXPECT_EQ(got.events.last().message.text(), QStringLiteral("BEFORE middle ") + k.text + QStringLiteral(" words AFTER"));
    }

    // Deltas of one stream, most of them with something bad in them: none goes missing, nor
    // does a whole completion with a bad byte.
    QByteArray mixed;
    QString expected;
    // Bad bytes and lone surrogates alternate within one stream, with a good delta between them,
    // so damage in one must not spill over into the next.
    const QList<QByteArray> pieces = {"one \xff", "two \\ud800", "three \xc0\xaf", "four", "five \xed\xa0\x80",
                                      "six \\udfff", "seven \xe2\x82"};
    // The space added after each piece also ends the cut sequence of the last one, which then
    // gives a single replacement.
    for (const QByteArray &piece : pieces)
        mixed += "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"" + piece + " \"}}]}\n\n";
    server.enqueue(FakeLLMServer::eventStream(mixed + FakeLLMServer::doneLine(), 9));
    auto stream = c->stream(hello, {});
    const auto got = drain(stream);
    ASSERT_FALSE(got.error);
    EXPECT_EQ(got.events.last().message.text(),
              QStringLiteral("one %1 two %1 three %1%1 four five %1%1%1 six %1 seven %1 ").arg(bad));

    // A whole completion is read by complete, not by the stream reader, and has to replace bad
    // input in the same way.
    server.enqueue(FakeLLMServer::raw(200, "{\"choices\":[{\"message\":{\"role\":\"assistant\",\"content\":\"整段\xff回答\\ud800\"}}]}",
                                      "application/json"));
    const auto whole = complete(*c, hello);
    ASSERT_TRUE(std::holds_alternative<ChatMessage>(whole));
    EXPECT_EQ(std::get<ChatMessage>(whole).text(), QStringLiteral("整段%1回答%1").arg(bad));
}

TEST_F(OpenAIClientTest, OversizedRepliesAreCut)
{
    // Streams have their own limits for a reply and for a line; whole completions use the separate
    // maxReplyBytes. Small values let modest replies go over them.
    OpenAIClient::Options options;
    options.streamLimits.maxReplyBytes = 64 * 1024;
    options.streamLimits.maxLineBytes = 16 * 1024;
    options.maxReplyBytes = 64 * 1024;
    auto c = client(config(), options);

    // The text alone is 200 * 1000 = 200000 bytes, past the 65536 allowed, while each line stays
    // far below 16384. Only the limit on the whole reply can be hit.
    QByteArray events;
    for (int i = 0; i < 200; ++i)
        events += FakeLLMServer::chunkLine({{"content", std::string(1000, 'x')}});
    server.enqueue(FakeLLMServer::eventStream(events, 8192));
    auto big = c->stream(hello, {});
    auto got = drain(big);
    ASSERT_TRUE(got.llmError());
    EXPECT_EQ(got.llmError()->message, QStringLiteral("reply too large"));

    // One line of 40960 bytes that never ends: over the line limit of 16384 but under the reply
    // limit, so waiting for its line break has to stop.
    server.enqueue(FakeLLMServer::eventStream("data: " + QByteArray(40 * 1024, 'y'), 4096));
    auto longLine = c->stream(hello, {});
    got = drain(longLine);
    ASSERT_TRUE(got.llmError());
    EXPECT_EQ(got.llmError()->message, QStringLiteral("stream line too long"));

    // 102400 characters of content, over the 65536 allowed for a whole completion.
    server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", std::string(100 * 1024, 'z')}}));
    const auto whole = complete(*c, hello);
    ASSERT_TRUE(std::holds_alternative<LLMError>(whole));
    EXPECT_EQ(std::get<LLMError>(whole).kind, LLMError::Kind::server);
}

TEST_F(OpenAIClientTest, StallsTimeOutAndRefusedConnectionsFail)
{
    OpenAIClient::Options options;
    // Short, so that the stalled request fails within the test's own time.
    options.timeout = std::chrono::milliseconds(300);
    auto c = client(config(), options);
    server.enqueue(FakeLLMServer::stall());
    auto stalled = c->stream(hello, {});
    auto got = drain(stalled);
    ASSERT_TRUE(got.llmError());
    EXPECT_EQ(got.llmError()->kind, LLMError::Kind::network);
    EXPECT_TRUE(got.llmError()->timedOut);
    EXPECT_EQ(got.llmError()->message, QStringLiteral("The request timed out."));

    // Port 0 lets the system choose a free port. Closing the listener again leaves an address
    // where a connection is refused at once.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    auto refused = client({QStringLiteral("http://127.0.0.1:%1/v1").arg(port), QLatin1String(kKey),
                           QStringLiteral("m"), QStringLiteral("Fake")});
    const auto r = complete(*refused, hello);
    ASSERT_TRUE(std::holds_alternative<LLMError>(r));
    EXPECT_EQ(std::get<LLMError>(r).kind, LLMError::Kind::network);
    // A refusal and a timeout are both network errors; this flag tells them apart.
    EXPECT_FALSE(std::get<LLMError>(r).timedOut);
    // Refused on this machine: nothing listens there, which the user can act on.
    EXPECT_EQ(std::get<LLMError>(r).cause, LLMError::Cause::nothingListening);
    // Host and port only, without scheme or path, as it appears in the sentence for the user.
    EXPECT_EQ(std::get<LLMError>(r).address, QStringLiteral("127.0.0.1:%1").arg(port));
    EXPECT_EQ(std::get<LLMError>(r).localizedMessage(QStringLiteral("en")),
              QStringLiteral("Nothing is listening at 127.0.0.1:%1. Is the local model service running?").arg(port));
}

// Some services ignore the stream flag and send one JSON completion. The client turns it into the
// same events a stream would have given.
TEST_F(OpenAIClientTest, StreamAnsweredWithAWholeCompletionIsTheReply)
{
    auto c = client(config());
    server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "整段回答"}, {"reasoning_content", "想"}}));
    auto stream = c->stream(hello, {});
    auto got = drain(stream);
    ASSERT_FALSE(got.error);
    // Reasoning, then the text in one piece, then done.
    ASSERT_EQ(got.events.size(), 3);
    EXPECT_EQ(got.events[0], StreamEvent::reasoning(QStringLiteral("想")));
    EXPECT_EQ(got.events[1], StreamEvent::text(QStringLiteral("整段回答")));
    EXPECT_EQ(got.events[2].kind, StreamEvent::Kind::done);
    EXPECT_EQ(got.events[2].message.text(), QStringLiteral("整段回答"));
    EXPECT_EQ(got.events[2].finishReason, QStringLiteral("stop"));

    // Pretty-printed, labelled as an event stream, with tool calls.
    const nlohmann::json whole = {
        {"choices",
         {{{"message",
            {{"role", "assistant"},
             {"content", nullptr},
             {"tool_calls", {{{"id", "c1"}, {"type", "function"}, {"function", {{"name", "f"}, {"arguments", "{}"}}}}}}}},
           {"finish_reason", "tool_calls"}}}}};
    // The indented dump runs over many lines, none of them starting with data:, and the content
    // type is wrong for it. The body has to be recognised by what it holds.
    server.enqueue(FakeLLMServer::raw(200, QByteArray::fromStdString(whole.dump(2)), "text/event-stream"));
    auto calls = c->stream(hello, {});
    got = drain(calls);
    ASSERT_FALSE(got.error);
    // The content is null, so there is no text event, only done with the calls.
    ASSERT_EQ(got.events.size(), 1);
    ASSERT_TRUE(got.events[0].message.toolCalls);
    EXPECT_EQ(got.events[0].message.toolCalls->first().function.name, QStringLiteral("f"));
}

TEST_F(OpenAIClientTest, StreamAnsweredWithSomethingElseFails)
{
    struct Case
    {
        // Also decides what is expected: a name starting with html marks a case whose cause must
        // be webPage, so renaming a case can change its check.
        const char *name;
        FakeLLMServer::Reply reply;
        // A part the message must contain, not the whole of it.
        const char *messagePart;
    };
    // The message quotes the media type and the start of the body, with line breaks turned into
    // spaces. The second page is labelled as an event stream and starts with blank lines, yet is
    // still known as a page. An error object with status 200 gives its own message.
    const QList<Case> cases = {
        {"html page", FakeLLMServer::raw(200, "<!DOCTYPE html>\n<html><body>Sign in</body></html>", "text/html"),
         "(text/html): <!DOCTYPE html> <html>"},
        {"html page as a stream", FakeLLMServer::raw(200, "\n\n<html>portal</html>\n", "text/event-stream"), "<html>portal"},
        {"plain text", FakeLLMServer::raw(200, "OK"), "(text/plain): OK"},
        {"empty body", FakeLLMServer::raw(200, ""), "empty response"},
        {"error object", FakeLLMServer::json(200, {{"error", {{"message", "overloaded"}}}}), "overloaded"},
        {"json without choices", FakeLLMServer::json(200, {{"id", "x"}}), "event stream"},
    };
    auto c = client(config());
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        server.enqueue(k.reply);
        auto stream = c->stream(hello, {});
        const auto got = drain(stream);
        ASSERT_TRUE(got.llmError());
        EXPECT_EQ(got.llmError()->kind, LLMError::Kind::server);
        EXPECT_TRUE(got.llmError()->message.contains(QLatin1String(k.messagePart))) << got.llmError()->message.toStdString();
        EXPECT_EQ(got.llmError()->provider, QStringLiteral("Fake"));
        // A page is told as a page at the address asked, not as the service failing.
        const bool page = QByteArray(k.name).startsWith("html");
        EXPECT_EQ(got.llmError()->cause, page ? LLMError::Cause::webPage : LLMError::Cause::none);
        if (page) {
            // The full URL that was asked, unlike the host and port given for a refused
            // connection.
            EXPECT_EQ(got.llmError()->address, server.baseURL() + QStringLiteral("/chat/completions"));
        }
        // A failed stream must never give a done event, or its reader would take the reply as
        // complete.
        for (const auto &e : got.events)
            EXPECT_NE(e.kind, StreamEvent::Kind::done);
    }
}

// Cancelling shows up as CancelledError and not as an LLMError, so callers can tell the user's own
// stop from a failure.
TEST_F(OpenAIClientTest, CancellationIsNeverAnError)
{
    auto c = client(config());
    FakeLLMServer::Reply slow = FakeLLMServer::textStream({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {}, 40);
    // The pauses keep the reply under way when the first event is handled, so there is still
    // something to cancel.
    slow.pauseMs = 20;
    server.enqueue(slow);
    auto stream = c->stream(hello, {});
    const auto got = drain(stream, 1);
    // Nothing more is delivered once the stream is cancelled, even if further bytes had arrived.
    EXPECT_EQ(got.events.size(), 1);
    EXPECT_TRUE(got.cancelled());

    server.enqueue(FakeLLMServer::stall());
    CancelToken cancel;
    // Set before the wait, which blocks this function and runs the timer from its event loop. The
    // lambda holds a copy of the token, and cancelling that copy reaches the request through the
    // shared state.
    QTimer::singleShot(100, [cancel] { cancel.cancel(); });
    // Calls the client directly, as the complete helper turns only LLMError into a value.
    const bool cancelled = QCoro::waitFor([&]() -> QCoro::Task<bool> {
        try {
            co_await c->complete(hello, {}, cancel);
        } catch (const CancelledError &) {
            co_return true;
        } catch (...) {
        }
        co_return false;
    }());
    EXPECT_TRUE(cancelled);

    // Dropping a stream stops its request.
    server.enqueue(FakeLLMServer::stall());
    {
        auto dropped = c->stream(hello, {});
    }
    // Lets the event loop run for a moment, so that what the dropped request left behind is
    // handled while the client and the server still exist.
    QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(50)));
}
