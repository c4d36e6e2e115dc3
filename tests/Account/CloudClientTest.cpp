/*
 * Drives CloudClient against a scripted local HTTP server and checks both directions: the method,
 * path, headers and JSON body that go out, and the record or exception made of the answer. In the
 * server tests a reply is queued first, then the call runs to its end, then lastRequest() shows
 * what was sent, so that order has to stay. The remaining checks need no reply: they turn
 * exceptions into the user's error texts and sort acceptable base addresses from refused ones.
 */
#include "AccountErrors.h"
#include "CloudClient.h"

#include "FakeLLMServer.h"
#include "TaskFailure.h"

#include <QNetworkAccessManager>
#include <QTcpServer>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;
using Reply = FakeLLMServer::Reply;

// Member order matters: members are destroyed in reverse, so the client goes before the network
// manager whose address it was given.
struct Fixture
{
    FakeLLMServer server;
    QNetworkAccessManager session;
    CloudClient client;

    Fixture()
    {
        server.start();
        // The address is read from the started server, so the client begins as a default object
        // and is replaced here.
        client = CloudClient(CloudClient::baseFromSetting(server.baseURL(QString())), &session);
    }
};

// Leaves out the optional members, so a record read from it shows how their absence is handled.
// Revision 4 is one ahead of the 3 that the conflict test expects.
json accountJson(const char *email = "a@b.c")
{
    return json{{"email", email}, {"bundleRev", 4}};
}

} // namespace

TEST(CloudClientTest, SendsMembersTokenAndEscapedIdsAndReadsTheRecords)
{
    Fixture f;
    f.server.enqueue(FakeLLMServer::json(200, {{"token", "t1"}, {"account", accountJson()}}));
    const CloudSession session = QCoro::waitFor(f.client.login("a@b.c", "AK", std::nullopt));
    EXPECT_EQ(session.token, "t1");
    EXPECT_EQ(session.account.bundle, std::nullopt);
    EXPECT_EQ(session.account.methods, std::nullopt);
    EXPECT_EQ(session.created, std::nullopt);
    auto sent = *f.server.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/v1/account/login");
    // A missing device name travels as an explicit null; a body without the member would not
    // compare equal.
    EXPECT_EQ(sent.json(), (json{{"email", "a@b.c"}, {"authKey", "AK"}, {"device", nullptr}}));
    EXPECT_FALSE(sent.headers.contains("authorization"));

    // A call with nothing to say still posts an empty JSON object with its content type.
    f.server.enqueue(FakeLLMServer::json(200, json::object()));
    QCoro::waitFor(f.client.logout("tok"));
    sent = *f.server.lastRequest();
    EXPECT_EQ(sent.body, "{}");
    EXPECT_EQ(sent.headers.value("content-type"), "application/json");
    EXPECT_EQ(sent.headers.value("authorization"), "Bearer tok");

    f.server.enqueue(FakeLLMServer::json(200, json::object()));
    // The slashes and the question mark must be escaped inside the id. Unescaped, "ab/../x?y"
    // could resolve to the path links/x with the query y. An answer with no members reads as
    // nullopt, not as a failure.
    EXPECT_EQ(QCoro::waitFor(f.client.pollLink("tok", "ab/../x?y")), std::nullopt);
    sent = *f.server.lastRequest();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path, "/v1/account/links/ab%2F..%2Fx%3Fy");
    EXPECT_TRUE(sent.body.isEmpty());

    // The expiry may carry a fraction: 1700000000000.5 must not fail the answer.
    f.server.enqueue(FakeLLMServer::json(200, {{"id", "0a"}, {"expiresAt", 1.7e12 + 0.5}}));
    const auto created = QCoro::waitFor(f.client.createLink("tok", "EPK", "desk"));
    EXPECT_EQ(created.id, "0a");
    EXPECT_EQ(f.server.lastRequest()->json()["platform"], "linux");

    f.server.enqueue(FakeLLMServer::json(200, {{"requests", json::array()}}));
    EXPECT_TRUE(QCoro::waitFor(f.client.listLinks("tok")).isEmpty());
}

TEST(CloudClientTest, TellsRefusalsConflictsAndBadAnswersApart)
{
    Fixture f;
    // Folds every outcome into one comparable pair. The negative numbers cannot collide with an
    // HTTP status, so a decode failure is never mistaken for a refusal.
    const auto code = [&](const Reply &reply) -> std::pair<int, QString> {
        f.server.enqueue(reply);
        try {
            std::rethrow_exception(failureOf(f.client.account("tok")));
        } catch (const CloudError &error) {
            return {error.status, error.code};
        } catch (const CloudDecodeError &) {
            return {-1, "decode"};
        } catch (...) {
            return {-2, "other"};
        }
    };
    EXPECT_EQ(code(FakeLLMServer::json(401, {{"error", "bad_token"}})), std::make_pair(401, QString("bad_token")));
    // Without a JSON error code in the body, the code is made from the status: 502 gives
    // "http_502".
    EXPECT_EQ(code(FakeLLMServer::raw(502, "<html>Bad gateway</html>", "text/html")),
              std::make_pair(502, QString("http_502")));
    // A 409 whose account cannot be read is no conflict, as there is no current record to hand
    // over. It falls back to "http_409", and the "x" is dropped.
    EXPECT_EQ(code(FakeLLMServer::json(409, {{"error", "x"}, {"account", {{"email", 5}}}})),
              std::make_pair(409, QString("http_409")));
    // A revision is neither converted from text nor rounded: "4" and 4.5 both fail, though either
    // could be bent into 4.
    EXPECT_EQ(code(FakeLLMServer::json(200, {{"email", "a"}, {"bundleRev", "4"}})), std::make_pair(-1, QString("decode")));
    EXPECT_EQ(code(FakeLLMServer::json(200, {{"email", "a"}, {"bundleRev", 4.5}})), std::make_pair(-1, QString("decode")));
    EXPECT_EQ(code(FakeLLMServer::raw(200, "<html>", "text/html")), std::make_pair(-1, QString("decode")));
    EXPECT_EQ(code(FakeLLMServer::raw(200, QByteArray(2 * CloudClient::maxBody, ' '), "application/json")),
              std::make_pair(-1, QString("decode")));
    EXPECT_EQ(code(FakeLLMServer::raw(302, "", "text/plain")), std::make_pair(302, QString("http_302")));

    // The write expected revision 3 while the server holds 4. The exception carries the server's
    // current account, so the caller learns the new revision without asking again.
    f.server.enqueue(FakeLLMServer::json(409, {{"error", "conflict"}, {"account", accountJson("z@z.z")}}));
    try {
        std::rethrow_exception(failureOf(f.client.putBundle("tok", "B", 3)));
        FAIL() << "no conflict";
    } catch (const CloudConflict &conflict) {
        EXPECT_EQ(conflict.current.email, "z@z.z");
        EXPECT_EQ(conflict.current.bundleRev, 4);
    }
    EXPECT_EQ(f.server.lastRequest()->json(), (json{{"bundle", "B"}, {"expectedRev", 3}}));

    // A list entry without "platform" fails the whole answer.
    f.server.enqueue(FakeLLMServer::json(200, {{"requests", {{{"id", "1"}, {"epk", "e"}, {"name", "n"}}}}}));
    EXPECT_TRUE(failureOf(f.client.listLinks("tok")));
    f.server.enqueue(FakeLLMServer::json(200, {{"id", "1"}, {"expiresAt", "soon"}}));
    EXPECT_TRUE(failureOf(f.client.createLink("tok", "e", "n")));
}

TEST(CloudClientTest, ErrorTextsFollowTheCodeAndKeepNetworkFailuresApart)
{
    Fixture f;
    const auto text = [](std::exception_ptr error) { return accountErrorMessage(error); };
    EXPECT_EQ(text(std::make_exception_ptr(CloudError(400, "bad_token"))),
              text(std::make_exception_ptr(CloudError(400, "oauth_cancelled"))));
    EXPECT_EQ(text(std::make_exception_ptr(CloudError(401, "bad_credentials"))), QStringLiteral("邮箱或密码不对。"));
    const QString general = QStringLiteral("服务暂时不可用，请稍后再试。");
    // Codes match exactly, with no trimming or case folding: "bad_code " with its trailing space
    // gets the general text, as does an empty code.
    for (const QString &code : {QStringLiteral("http_502"), QString(), QStringLiteral("Bad_code"), QStringLiteral("bad_code ")})
        EXPECT_EQ(text(std::make_exception_ptr(CloudError(400, code))), general) << qPrintable(code);
    EXPECT_EQ(text(std::make_exception_ptr(std::runtime_error("x"))), general);

    // Nothing listens on the address: a transport failure, not a refusal.
    QTcpServer probe;
    // Listening without a port lets the system pick a free one. It is read before close(), since a
    // closed server reports port 0.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    CloudClient closed(CloudClient::baseFromSetting(QStringLiteral("http://127.0.0.1:%1").arg(port)), &f.session);
    EXPECT_EQ(text(failureOf(closed.account("tok"))), QStringLiteral("网络连接失败，请检查网络。"));
}

TEST(CloudClientTest, AcceptsOnlyHttpsOrLoopbackAddresses)
{
    // Plain http passes only for loopback hosts, with any of the three spellings. Other schemes,
    // credentials in the address, a query or a missing scheme are refused.
    for (const char *good : {"https://cloud.example.org", "http://127.0.0.1:8787", "http://localhost:1", "http://[::1]:5"})
        EXPECT_TRUE(CloudClient::baseFromSetting(QString::fromLatin1(good))) << good;
    for (const char *bad : {"", "http://cloud.example.org", "ftp://x", "https://u:p@x.org", "https://x.org/?a=1", "x"})
        EXPECT_FALSE(CloudClient::baseFromSetting(QString::fromLatin1(bad))) << bad;
}
