// Apple and Google sign-in with the browser played by the test.
#include "AccountFixture.h"

#include "AssetCrypto.h"

#include "CloudCrypto.h"
#include "Eventually.h"
#include "FakeLLMServer.h"
#include "OAuthSignIn.h"
#include "TestEnvironment.h"

#include <QNetworkReply>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// Stands in for everything around OAuthSignIn: openBrowser only records the address, and a local
// server answers the token exchange. Tests read the state out of the recorded address and send it
// back the way a browser would, so a sign-in must have started before item() or browserReturns()
// is of use.
class OAuthSignInTest : public OndravaTest
{
protected:
    FakeLLMServer tokenServer;
    QNetworkAccessManager network;
    QUrl opened;
    // Declared last so that it is destroyed first: its config points at the network manager and
    // its openBrowser callback writes to `opened`.
    std::unique_ptr<OAuthSignIn> oauth;

    void SetUp() override
    {
        // Has to come before the config, which takes the token address from the running server.
        ASSERT_TRUE(tokenServer.start());
        OAuthSignIn::Config c;
        c.appleClientId = QStringLiteral("apple-service");
        c.appleAuthorize = QUrl(QStringLiteral("https://appleid.example/auth/authorize"));
        c.googleClientId = QStringLiteral("google-client");
        c.googleAuthorize = QUrl(QStringLiteral("https://accounts.example/o/oauth2/v2/auth"));
        c.googleToken = QUrl(tokenServer.baseURL(QStringLiteral("/token")));
        c.cloudBase = [] { return std::optional<QUrl>(QUrl(QStringLiteral("https://cloud.example.org"))); };
        c.openBrowser = [this](const QUrl &url) {
            opened = url;
            return true;
        };
        c.session = &network;
        oauth = std::make_unique<OAuthSignIn>(c);
    }

    // Keeps the order of the address, so comparing with a full list also catches an added or moved
    // parameter.
    QStringList itemNames() const
    {
        QStringList names;
        for (const auto &[name, value] : QUrlQuery(opened).queryItems())
            names << name;
        return names;
    }
    QString item(const char *name) const { return QUrlQuery(opened).queryItemValue(QString::fromLatin1(name)); }

    // The browser arriving at the loopback redirect with this query.
    void browserReturns(const QString &query)
    {
        // A real request to the loopback address, which exists once the sign-in is under way. The
        // page that comes back is not looked at; the reply just deletes itself when finished.
        QUrl back = oauth->googleRedirect();
        back.setQuery(query);
        QNetworkReply *reply = network.get(QNetworkRequest(back));
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }

    // A Google sign-in whose browser comes back with `query` (%1 the state sent).
    std::pair<std::optional<OAuthResult>, std::exception_ptr> google(const QString &query)
    {
        std::optional<OAuthResult> result;
        std::exception_ptr error;
        bool done = false;
        // The lambda captures nothing and takes pointers instead. Parameters are copied into the
        // coroutine's frame, while captures would die with the temporary lambda at the end of this
        // statement. The task starts at once and runs to its first wait, which is why `opened` can
        // be checked right after.
        [](OAuthSignIn *o, std::optional<OAuthResult> *r, std::exception_ptr *e, bool *d) -> QCoro::Task<void> {
            try {
                *r = co_await o->signInWithGoogle();
            } catch (...) {
                *e = std::current_exception();
            }
            *d = true;
        }(oauth.get(), &result, &error, &done);
        EXPECT_TRUE(opened.isValid());
        // The state is new for this sign-in, so it is filled in only now. A query ending in "%1x"
        // thus returns the right state with one character too many.
        browserReturns(query.arg(item("state")));
        // Waiting also runs the event loop, which the redirect and the token exchange need to make
        // progress.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        return {result, error};
    }

    // Gives nullopt both for no error and for an exception of another type, so neither can pass
    // for an expected kind.
    static std::optional<OAuthFailure::Kind> kind(std::exception_ptr error)
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const OAuthFailure &failure) {
            return failure.kind;
        } catch (...) {
        }
        return std::nullopt;
    }
};

} // namespace

TEST_F(OAuthSignInTest, GoogleExchangesTheCodeWithItsVerifierAndHandsBackTheRawNonce)
{
    // Queued beforehand, because the exchange happens inside google().
    tokenServer.enqueue(FakeLLMServer::json(200, {{"id_token", "header.claims.sig"}}));
    const auto [result, error] = google(QStringLiteral("code=4/abc&state=%1"));
    ASSERT_TRUE(result) << (kind(error) ? int(*kind(error)) : -1);
    EXPECT_EQ(itemNames(), (QStringList{"client_id", "redirect_uri", "response_type", "scope", "code_challenge",
                                        "code_challenge_method", "state", "nonce", "prompt"}));
    EXPECT_TRUE(item("redirect_uri").startsWith("http://127.0.0.1:"));
    // 22 characters is the length of 16 bytes in base64 without padding; the 43 of the Apple state
    // is that of 32 bytes.
    EXPECT_EQ(item("state").size(), 22);
    EXPECT_EQ(result->provider, "google");
    EXPECT_EQ(result->idToken, "header.claims.sig");
    EXPECT_EQ(result->state, std::nullopt);
    // The provider sees only the hash; the raw nonce stays in the result, so whoever gets the
    // token can hash it and compare.
    EXPECT_EQ(item("nonce"), QString::fromLatin1(AssetCrypto::sha256(result->nonce.toUtf8()).toHex()));

    const auto sent = *tokenServer.lastRequest();
    EXPECT_EQ(sent.headers.value("content-type"), "application/x-www-form-urlencoded");
    const QUrlQuery form(QString::fromUtf8(sent.body));
    // The slash in the code must survive the form encoding, hence the full decoding here.
    EXPECT_EQ(form.queryItemValue("code", QUrl::FullyDecoded), "4/abc");
    EXPECT_EQ(form.queryItemValue("grant_type"), "authorization_code");
    EXPECT_FALSE(form.hasQueryItem("client_secret"));
    // The browser address carried only the SHA-256 of the verifier. The verifier itself appears
    // first in the exchange, tying the code to the app that asked for it.
    const QString verifier = form.queryItemValue("code_verifier", QUrl::FullyDecoded);
    EXPECT_EQ(CloudCrypto::base64Url(AssetCrypto::sha256(verifier.toUtf8())), item("code_challenge"));
}

TEST_F(OAuthSignInTest, GoogleCallbacksThatDoNotFitEndAsCancelledOrFailed)
{
    const struct
    {
        const char *query;
        std::optional<OAuthFailure::Kind> kind;
        // 0 means no token reply is queued, for callbacks that must end before the exchange. The
        // 201 row shows that a token in the body does not help when the status is not 200.
        int tokenStatus;
    } rows[] = {
        {"code=c&state=%1x", OAuthFailure::Kind::failed, 0},
        {"error=access_denied&state=%1", OAuthFailure::Kind::cancelled, 0},
        {"error=server_error&state=%1", OAuthFailure::Kind::failed, 0},
        {"state=%1", OAuthFailure::Kind::failed, 0},
        {"code=c&state=%1", OAuthFailure::Kind::failed, 201},
        {"code=c&state=%1", OAuthFailure::Kind::failed, 400},
    };
    // All rows share one OAuthSignIn, so a failed sign-in must also leave it ready for the next.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.query);
        if (row.tokenStatus)
            tokenServer.enqueue(FakeLLMServer::json(row.tokenStatus, {{"id_token", "t"}}));
        const auto [result, error] = google(QString::fromLatin1(row.query));
        EXPECT_FALSE(result);
        EXPECT_EQ(kind(error), row.kind);
    }
}

TEST_F(OAuthSignInTest, AppleTakesOnlyItsOwnStateBack)
{
    std::optional<OAuthResult> result;
    bool done = false;
    // Exceptions are swallowed here; a failed sign-in shows up below as done without a result.
    [](OAuthSignIn *o, std::optional<OAuthResult> *r, bool *d) -> QCoro::Task<void> {
        try {
            *r = co_await o->signInWithApple();
        } catch (...) {
        }
        *d = true;
    }(oauth.get(), &result, &done);
    EXPECT_EQ(itemNames(), (QStringList{"client_id", "redirect_uri", "response_type", "response_mode", "scope", "state",
                                        "nonce"}));
    EXPECT_EQ(item("redirect_uri"), "https://cloud.example.org/v1/oauth/apple/callback");
    EXPECT_EQ(item("response_mode"), "form_post");
    const QString state = item("state");
    EXPECT_EQ(state.size(), 43);

    // A stale or forged link is ours but changes nothing; the right one ends the wait.
    EXPECT_TRUE(oauth->takeCallback(QStringLiteral("ondrava://oauth?state=") + state + QStringLiteral("x")));
    EXPECT_TRUE(oauth->takeCallback(QStringLiteral("ondrava://oauth")));
    // The return value tells whose link it is, not whether it matched: a pairing link is left for
    // others.
    EXPECT_FALSE(oauth->takeCallback(QStringLiteral("ondrava://pair?v=1")));
    // Lets the event loop run, so that a sign-in wrongly woken by the links above would have set
    // `done`.
    QTest::qWait(20);
    EXPECT_FALSE(done);
    EXPECT_TRUE(oauth->takeCallback(QStringLiteral("ondrava://oauth?state=") + state));
    ASSERT_EVENTUALLY(done);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->provider, "apple");
    EXPECT_EQ(result->state, state);
    // The link brings no token, so the result holds the state and the raw nonce instead.
    EXPECT_EQ(result->idToken, std::nullopt);
    EXPECT_EQ(result->nonce.size(), 43);
}
