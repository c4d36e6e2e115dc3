/*
 * Drives a RelayClient against a local relay through a proxy whose script decides what each
 * request meets. A test sets the script, runs one call to its end with finish, then compares the
 * outcome, the requests the proxy counted and the pauses the client asked for. The script, the
 * request log and the pause list belong to the fixture, so they carry over from one call to the
 * next within a test. The last two tests need neither relay nor proxy: they call the setting
 * parser and the cursor function directly.
 */
#include "RelayBehindProxyTest.h"

#include "AppDefaults.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Fault = FaultProxy::Fault;
using namespace std::chrono_literals;

class RelayClientTest : public RelayBehindProxyTest
{
protected:
    // Delays are in seconds, one for each retry, so the number of attempts is one more than their
    // count: the default gives three, and client({}) passes an empty list, which gives a single
    // attempt.
    RelayClient client(QList<double> delays = {1.0, 3.0})
    {
        // The address is the proxy's, not the relay's, or the scripted faults and the request
        // count would not apply.
        RelayClient c(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(proxy->port())), circle,
                      QStringLiteral("token"), &session, delays,
                      [this](std::chrono::milliseconds pause, CancelToken cancel) {
                          // The callback writes into this fixture's list, so the client must not
                          // outlive the fixture.
                          return recordPause(&pauses, pause, cancel);
                      });
        return c;
    }

    QString circle = freshCircle();
    std::vector<std::chrono::milliseconds> pauses;
};

} // namespace

TEST_F(RelayClientTest, RetriesWhatMayPassAndNothingElse)
{
    const struct
    {
        const char *name;
        // Faults are used up one a request, and requests past the end reach the relay: a lone 429
        // fails the first attempt and the second succeeds. Six drops cover three attempts that are
        // each resent once.
        QList<Fault> script;
        // The error of the last attempt, as 502 after 500 and 503; nullopt means the upload
        // succeeds.
        std::optional<RelayError> error;
        // A negative number leaves the request count unchecked.
        int attempts;
        std::vector<std::chrono::milliseconds> pauses;
    } cases[] = {
        {"5xx three times", {Fault::answer(500), Fault::answer(503), Fault::answer(502)}, RelayError::http(502), 3,
         {1000ms, 3000ms}},
        {"429 then through", {Fault::answer(429)}, std::nullopt, 2, {1000ms}},
        // Qt may resend a dropped request once on its own, so only the outcome is fixed here.
        {"dropped every time", {Fault::drop(), Fault::drop(), Fault::drop(), Fault::drop(), Fault::drop(), Fault::drop()},
         RelayError::network(QNetworkReply::RemoteHostClosedError, {}), -1, {1000ms, 3000ms}},
        {"403", {Fault::answer(403)}, RelayError::forbidden(), 1, {}},
        {"400", {Fault::answer(400)}, RelayError::http(400), 1, {}},
        {"409", {Fault::answer(409)}, RelayError::http(409), 1, {}},
        {"413", {Fault::answer(413)}, RelayError::http(413), 1, {}},
        {"redirect never followed", {Fault::redirect()}, RelayError::http(307), 1, {}},
        {"upload answer not JSON", {Fault::garbage("<html>")}, RelayError::badResponse(), 1, {}},
        {"upload id not text", {Fault::garbage(R"({"id":5})")}, RelayError::badResponse(), 1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The list grows across clients, so each case must start it empty.
        pauses.clear();
        proxy->script(c.script);
        // The proxy's count runs on over the cases, so only the difference belongs to this one.
        const int before = proxy->requestCount();
        // The temporary client lives until the end of this full expression, so it is still there
        // while finish waits for the upload.
        const auto outcome = finish(client().upload("batch"));
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.value.has_value(), !c.error.has_value());
        if (c.attempts >= 0) {
            EXPECT_EQ(proxy->requestCount() - before, c.attempts);
        }
        EXPECT_EQ(pauses, c.pauses);
    }
    proxy->script({});
    // Every request carried the bearer token, no request went elsewhere.
    for (const auto &head : proxy->requests())
        EXPECT_TRUE(head.contains("Authorization: Bearer token")) << head.toStdString();
}

TEST_F(RelayClientTest, ListingsAreCheckedBeforeTheyAreBelieved)
{
    RelayClient relay = client({});
    ASSERT_TRUE(finish(relay.upload("one")).value);
    const auto real = finish(relay.list(std::nullopt, 10));
    ASSERT_TRUE(real.value);
    ASSERT_EQ(real.value->items.size(), 1);
    // The space after the number ends the request target, which shows that no cursor is sent when
    // none is given.
    EXPECT_TRUE(proxy->requests().last().contains("?limit=10 "));
    finish(relay.list(QStringLiteral("000000000000001-00000000"), 10));
    EXPECT_TRUE(proxy->requests().last().contains("?limit=10&after=000000000000001-00000000 "));

    const struct
    {
        const char *name;
        // Each body answers a listing after 000000000000001-00000000 with a limit of 2, so three
        // items are too many and an id starting 000000000000000 lies before the cursor.
        QByteArray body;
        bool valid;
    } cases[] = {
        {"out of order",
         R"({"items":[{"id":"000000000000002-00000001","size":1},{"id":"000000000000001-00000002","size":1}],"more":false})",
         false},
        {"not after the cursor", R"({"items":[{"id":"000000000000000-00000001","size":1}],"more":false})", false},
        {"path in an id", R"({"items":[{"id":"000000000000002-../../x","size":1}],"more":false})", false},
        {"query in an id", R"({"items":[{"id":"000000000000002-a?b","size":1}],"more":false})", false},
        {"more than asked",
         R"({"items":[{"id":"000000000000002-00000001","size":1},{"id":"000000000000002-00000002","size":1},)"
         R"({"id":"000000000000002-00000003","size":1}],"more":true})",
         false},
        {"size not a number", R"({"items":[{"id":"000000000000002-00000001","size":"1"}],"more":false})", false},
        {"not JSON", "nope", false},
        {"no more", R"({"items":[]})", false},
        {"empty page with more", R"({"items":[],"more":true})", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        proxy->script({Fault::garbage(c.body)});
        const auto outcome = finish(relay.list(QStringLiteral("000000000000001-00000000"), 2));
        EXPECT_EQ(outcome.value.has_value(), c.valid);
        if (c.valid)
            EXPECT_FALSE(outcome.value->more); // a page that does not advance ends the listing
        else
            EXPECT_EQ(outcome.error, RelayError::badResponse());
    }
    // A 404 means an empty listing, but for a download it is an error. The fault is scripted again
    // below because the listing used it up.
    proxy->script({Fault::answer(404)});
    const auto missing = finish(relay.list(std::nullopt, 10));
    ASSERT_TRUE(missing.value);
    EXPECT_TRUE(missing.value->items.isEmpty());
    proxy->script({Fault::answer(404)});
    EXPECT_EQ(finish(relay.download(QStringLiteral("000000000000001-00000001"))).error, RelayError::http(404));
    // An id from outside is checked before it becomes a path.
    EXPECT_EQ(finish(relay.download(QStringLiteral("../secrets"))).error, RelayError::badResponse());
}

TEST_F(RelayClientTest, ATrickleTimesOutAndCancellingStopsAtOnce)
{
    RelayClient relay = client({1.0});
    relay.attemptTimeout = 300ms;
    // One delay allows two attempts, and both must stall for the timeout to be the final result.
    proxy->script({Fault::trickle(), Fault::trickle()});
    const auto slow = finish(relay.download(QStringLiteral("000000000000001-00000001")));
    ASSERT_TRUE(slow.error);
    EXPECT_EQ(slow.error->networkError(), QNetworkReply::TimeoutError);
    // A timeout is retried, and no pause follows the last attempt.
    EXPECT_EQ(pauses.size(), 1u);

    CancelToken cancel;
    proxy->script({Fault::trickle()});
    RelayClient patient = client({});
    // Started before finish begins to wait. The lambda holds a copy of the token, and cancelling
    // the copy also cancels the download given the original.
    QTimer::singleShot(100, [cancel] { cancel.cancel(); });
    const auto cancelled = finish(patient.download(QStringLiteral("000000000000001-00000001"), cancel));
    EXPECT_TRUE(cancelled.cancelled);
}

TEST(RelayClientSettings, BaseAddressNeedsTlsExceptOnThisMachine)
{
    const struct
    {
        const char *setting;
        bool accepted;
    } cases[] = {
        {"", false},
        {"   ", false},
        {"https://relay.example.org", true},
        {"https://relay.example.org/base/", true},
        {"http://relay.example.org", false},
        {"http://127.0.0.1:8787", true},
        {"http://localhost:8787", true},
        {"http://[::1]:8787", true},
        {"ftp://relay.example.org", false},
        {"https://user:pw@relay.example.org", false},
        {"not a url", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        QString why;
        const auto base = RelayClient::baseFromSetting(QString::fromUtf8(c.setting), &why);
        EXPECT_EQ(base.has_value(), c.accepted);
        // A reason is given exactly when the setting is refused.
        EXPECT_EQ(why.isEmpty(), c.accepted);
    }
}

TEST(RelayClientSettings, ListCursorRewindsFiveMinutes)
{
    const struct
    {
        std::optional<QString> cursor;
        // The time part goes back by 300000 ms and the suffix becomes zeros: 400000 gives 100000,
        // while 100000 stops at 0 instead of going negative. A cursor with no readable number
        // gives none.
        std::optional<QString> after;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("000000000400000-00ab"), QStringLiteral("000000000100000-00000000")},
        {QStringLiteral("000000000100000-00ab"), QStringLiteral("000000000000000-00000000")},
        {QStringLiteral("abc"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("900000"), QStringLiteral("000000000600000-00000000")},
        {QStringLiteral("+00000000400000-1"), QStringLiteral("000000000100000-00000000")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(relayListCursor(c.cursor), c.after);
}
