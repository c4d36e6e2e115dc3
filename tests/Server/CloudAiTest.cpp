/*
 * Puts the service's AI endpoints between a client and a fake upstream on this machine and checks
 * what passes each way. A test enqueues the upstream's reply, posts a chat request with an
 * account's token, then compares the client's answer, the request the upstream saw and the
 * account's daily counts. A reply must be enqueued before the request that needs it. The limits
 * are set low, and the fixture's clock is moved to reach the next day.
 */
#include "CloudTestSupport.h"

#include "FakeLLMServer.h"

#include <QElapsedTimer>
#include <QMutex>

namespace {

// Every message the process logs while it lives, from whichever thread: the server's own
// threads log too.
class LogCapture
{
public:
    // A message handler is a plain function pointer, so the lambda captures nothing and the lines
    // are static. Instances share them and a new one clears them, so only one may live at a time.
    LogCapture()
    {
        QMutexLocker lock(&s_mutex);
        s_lines.clear();
        // Messages are kept and not passed on to the previous handler, so a test that fails has to
        // print all() itself.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            QMutexLocker lock(&s_mutex);
            s_lines << text;
        });
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QString all() const
    {
        QMutexLocker lock(&s_mutex);
        return s_lines.join(u'\n');
    }

private:
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

class CloudAiTest : public CloudServerFixture
{
protected:
    void configure() override
    {
        ASSERT_TRUE(upstream.start());
        cloudOptions.ai.upstream = QUrl(upstream.baseURL(QStringLiteral("/v1")));
        cloudOptions.ai.apiKey = "upstream-key";
        // Four requests and 1000 tokens a day are few enough for a test to use up.
        cloudOptions.ai.dailyRequests = 4;
        cloudOptions.ai.dailyTokens = 1000;
        // Switched on so that LogCapture has the service's own messages to search for text that
        // must not be there.
        cloudOptions.log = true;
    }

    static json usageEvent(int total)
    {
        // The parts add up to the total: 123 gives 118 prompt tokens and 5 for the completion.
        // Keep total at 5 or more, or the prompt count goes negative.
        return json{{"id", "c"}, {"object", "chat.completion.chunk"}, {"choices", json::array()},
                    {"usage", {{"prompt_tokens", total - 5}, {"completion_tokens", 5}, {"total_tokens", total}}}};
    }

    // Posts a chat request and collects the answer, counting the reads it arrived in.
    Answer chat(const QString &token, const json &request, int *reads = nullptr)
    {
        QNetworkRequest http(QUrl(base() + QStringLiteral("/v1/ai/chat/completions")));
        http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        http.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply *reply = session.post(http, QByteArray::fromStdString(request.dump()));
        Answer answer;
        int count = 0;
        // The lambda writes to locals by reference, which holds because loop.exec() below waits
        // for the reply to finish.
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            ++count;
            answer.body += reply->readAll();
        });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Takes what is left after the last readyRead. A stream is not one JSON text, so data is
        // usable only for whole answers and errors.
        answer.body += reply->readAll();
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.data = json::parse(answer.body.toStdString(), nullptr, false);
        if (reads)
            *reads = count;
        reply->deleteLater();
        return answer;
    }

    json usage(const QString &token) { return call("GET", "/v1/ai/usage", std::nullopt, token).data; }

    static inline const json streamRequest{{"model", "fake-model"}, {"stream", true},
                                           {"messages", {{{"role", "user"}, {"content", "我的秘密问题"}}}}};
    FakeLLMServer upstream;
};

} // namespace

TEST_F(CloudAiTest, StreamsTheAnswerAsItComesAndCountsItsTokens)
{
    // Set up before the account is made, so that whatever is logged while the token is handed out
    // is searched too.
    LogCapture log;
    const QString token = registerAccount(freshEmail());
    FakeLLMServer::Reply reply = FakeLLMServer::eventStream(
        FakeLLMServer::chunkLine({{"content", "第一段"}}) + FakeLLMServer::chunkLine({{"content", "第二段"}}, "stop")
            + "data: " + QByteArray::fromStdString(usageEvent(123).dump()) + "\n\n" + FakeLLMServer::doneLine(),
        40);
    // Pieces sent with pauses reach the client apart; in one burst they could merge into a single
    // read, and the count of reads would show nothing.
    reply.pauseMs = 60;
    upstream.enqueue(reply);

    int reads = 0;
    const Answer answer = chat(token, streamRequest, &reads);
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    EXPECT_GE(reads, 2); // passed on as it came, not held until the end
    EXPECT_TRUE(answer.body.contains("第一段") && answer.body.contains("第二段"));
    EXPECT_TRUE(answer.body.endsWith(FakeLLMServer::doneLine()));
    EXPECT_FALSE(answer.body.contains("\"usage\"")) << "the client did not ask for the usage event";

    const auto sent = upstream.lastRequest();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->path, "/v1/chat/completions");
    EXPECT_EQ(sent->headers.value("authorization"), "Bearer upstream-key");
    // The service asks for the usage event itself in order to count tokens, and so has to take it
    // out of a stream whose client did not ask for it.
    EXPECT_EQ(sent->json()["stream_options"]["include_usage"], true);
    EXPECT_EQ(sent->json()["messages"], streamRequest["messages"]);

    EXPECT_EQ(usage(token), (json{{"requests", 1}, {"tokens", 123}, {"requestLimit", 4}, {"tokenLimit", 1000}}));
    EXPECT_FALSE(log.all().contains(QStringLiteral("秘密"))) << log.all().toStdString();
    EXPECT_FALSE(log.all().contains(QStringLiteral("第一段")));
    EXPECT_FALSE(log.all().contains(token));

    // A client that asked for the usage event gets it.
    upstream.enqueue(FakeLLMServer::eventStream(FakeLLMServer::chunkLine({{"content", "x"}}) + "data: "
                                                + QByteArray::fromStdString(usageEvent(7).dump()) + "\n\n"
                                                + FakeLLMServer::doneLine()));
    json asking = streamRequest;
    asking["stream_options"] = {{"include_usage", true}};
    EXPECT_TRUE(chat(token, asking).body.contains("\"total_tokens\":7"));
    // The two streams add up: 123 + 7.
    EXPECT_EQ(usage(token)["tokens"], 130);
}

TEST_F(CloudAiTest, WholeAnswersErrorsAndModelsPassThrough)
{
    const QString token = registerAccount(freshEmail());
    json completion = json::parse(
        FakeLLMServer::completion({{"role", "assistant"}, {"content", "好的"}}).pieces.join().toStdString());
    completion["usage"] = {{"total_tokens", 42}};
    upstream.enqueue(FakeLLMServer::json(200, completion));
    Answer whole = chat(token, json{{"model", "m"}, {"messages", json::array()}});
    ASSERT_EQ(whole.status, 200);
    EXPECT_EQ(whole.data["choices"][0]["message"]["content"], "好的");
    EXPECT_EQ(usage(token)["tokens"], 42);
    // The usage option is added to streams only; this whole answer carried its usage in the body.
    EXPECT_FALSE(upstream.lastRequest()->json().contains("stream_options"));

    upstream.enqueue(FakeLLMServer::json(200, json{{"object", "list"}, {"data", {{{"id", "fake-model"}}}}}));
    const Answer models = call("GET", "/v1/ai/models", std::nullopt, token);
    EXPECT_EQ(models.status, 200);
    EXPECT_EQ(models.data["data"][0]["id"], "fake-model");
    EXPECT_EQ(upstream.lastRequest()->path, "/v1/models");
    EXPECT_EQ(usage(token)["requests"], 1); // listing models is no request

    upstream.enqueue(FakeLLMServer::internalError());
    EXPECT_EQ(chat(token, streamRequest).status, 500);
    // The upstream refusing this service's own key is no reason for the user to sign in again.
    upstream.enqueue(FakeLLMServer::unauthorized());
    EXPECT_EQ(chat(token, streamRequest).status, 502);

    EXPECT_EQ(call("POST", "/v1/ai/chat/completions", json::object()).status, 401);
    // At most three chat requests can have been counted so far, below the limit of four, so a 429
    // does not hide the 400.
    EXPECT_EQ(call("POST", "/v1/ai/chat/completions", std::nullopt, token, "not json").status, 400);
    EXPECT_EQ(call("GET", "/v1/ai/usage").status, 401);
    EXPECT_EQ(call("GET", "/v1/ai/other", std::nullopt, token).status, 404);
}

TEST_F(CloudAiTest, DailyLimitsRefuseWithRateLimited)
{
    const QString token = registerAccount(freshEmail());
    const QString other = registerAccount(freshEmail(), 'o');
    for (int i = 0; i < 4; ++i) {
        upstream.enqueue(FakeLLMServer::textStream({QStringLiteral("ok")}));
        EXPECT_EQ(chat(token, streamRequest).status, 200);
    }
    const Answer refused = chat(token, streamRequest);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.data["error"], "rate_limited");
    // The refused request was stopped at the service: the upstream still has only the first four.
    EXPECT_EQ(upstream.requests().size(), 4);

    // Per account, and per day.
    upstream.enqueue(FakeLLMServer::eventStream("data: " + QByteArray::fromStdString(usageEvent(1000).dump()) + "\n\n"
                                                + FakeLLMServer::doneLine()));
    // An answer's tokens are known only when it ends, so this request passes with none used and
    // brings the count to 1000. The next one finds 1000 of 1000 and is refused.
    EXPECT_EQ(chat(other, streamRequest).status, 200);
    EXPECT_EQ(chat(other, streamRequest).status, 429); // its tokens are used up
    clock += 24 * 60 * 60 * 1000;
    upstream.enqueue(FakeLLMServer::textStream({QStringLiteral("ok")}));
    EXPECT_EQ(chat(other, streamRequest).status, 200);
    // This account has made no request on the new day, and its count reads 0 all the same.
    EXPECT_EQ(usage(token)["requests"], 0);
}

TEST_F(CloudAiTest, AnUpstreamThatFailsIsReported)
{
    const QString token = registerAccount(freshEmail());
    // Cut off mid-stream: the client must not see a clean end.
    upstream.enqueue(FakeLLMServer::droppedStream(FakeLLMServer::chunkLine({{"content", "半"}})));
    QNetworkRequest http(QUrl(base() + QStringLiteral("/v1/ai/chat/completions")));
    http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    http.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply *reply = session.post(http, QByteArray::fromStdString(streamRequest.dump()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The status goes out ahead of the body and cannot change any more, so a failure in mid-stream
    // has to show as a broken transfer.
    EXPECT_NE(reply->error(), QNetworkReply::NoError);
    reply->deleteLater();

    // Nobody listening upstream.
    CloudServer::Options options = cloudOptions;
    options.ai.upstream = QUrl(QStringLiteral("http://127.0.0.1:1/v1"));
    // It shares the fixture's database through the copied options, which is why a token from the
    // first service is accepted here.
    auto service = std::make_unique<CloudServer>(options);
    auto listener = std::make_unique<RelayServer>(relayOptions);
    listener->setCloud(service.get());
    QString error;
    ASSERT_TRUE(service->start(&error) && listener->start(&error)) << error.toStdString();
    QNetworkRequest down(QUrl(QStringLiteral("http://127.0.0.1:%1/v1/ai/chat/completions").arg(listener->port())));
    down.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    down.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply *refused = session.post(down, QByteArray::fromStdString(streamRequest.dump()));
    QObject::connect(refused, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Nothing of an answer has been passed on yet, so here the failure can still be a 502 with a
    // JSON body.
    EXPECT_EQ(refused->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 502);
    EXPECT_EQ(json::parse(refused->readAll().toStdString(), nullptr, false), (json{{"error", "upstream_unavailable"}}));
    refused->deleteLater();
}
