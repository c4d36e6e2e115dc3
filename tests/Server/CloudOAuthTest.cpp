/*
 * Plays the sign-in providers for the server: a local HTTP server hands out public keys, and the
 * tests sign id tokens with the matching private ones. Tokens reach the server in two ways,
 * directly in an exchange request, or through Apple's form callback, which keeps the token under a
 * state until an exchange names that state. The tests move the fixture's clock to reach the limits
 * on key fetches and kept states, so token times are derived from that clock too.
 */
#include "CloudTestSupport.h"
#include "TestSigningKey.h"

#include <QCryptographicHash>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QUrlQuery>

namespace {

std::string b64(const QByteArray &bytes)
{
    return TestSigningKey::base64Url(bytes);
}

class CloudOAuthTest : public CloudServerFixture
{
protected:
    // The listener has to be open before the providers are filled in, because port 0 is replaced
    // by a real one only then and the key URLs contain it.
    void configure() override
    {
        // Both keys are served to both providers, so a token's issuer and audience, not its key
        // id, tie it to one of them. The counter shows how often the server fetched instead of
        // using the keys it holds.
        keyServer.route(QStringLiteral("/<arg>/keys"), [this](const QString &provider) {
            ++keyFetches[provider];
            json set{{"keys", json::array({googleKey.jwk(), appleKey.jwk()})}};
            return QHttpServerResponse("application/json", QByteArray::fromStdString(set.dump()));
        });
        ASSERT_TRUE(keyListener.listen(QHostAddress::LocalHost, 0));
        keyServer.bind(&keyListener);
        const QString keys = QStringLiteral("http://127.0.0.1:%1/%2/keys");
        cloudOptions.providers = {
            {QStringLiteral("google"), QUrl(keys.arg(keyListener.serverPort()).arg("google")),
             {QStringLiteral("https://accounts.google.com"), QStringLiteral("accounts.google.com")},
             {QStringLiteral("google-client")}},
            {QStringLiteral("apple"), QUrl(keys.arg(keyListener.serverPort()).arg("apple")),
             {QStringLiteral("https://appleid.apple.com")}, {QStringLiteral("apple-service")}},
        };
    }

    // The token carries the SHA-256 of the nonce in hex, while the exchange request carries the
    // raw nonce. The server has to hash the one to compare it with the other.
    static std::string hashed(const std::string &raw)
    {
        return QCryptographicHash::hash(QByteArray::fromStdString(raw), QCryptographicHash::Sha256).toHex().toStdString();
    }

    // Claims of a token the server accepts; tests change one thing at a time from here. The clock
    // counts milliseconds and the claims count seconds, hence the division; the token is good for
    // an hour. An empty email leaves out both the address and its verified flag.
    json googleClaims(const std::string &subject, const std::string &email = "", bool verified = true) const
    {
        json claims{{"iss", "https://accounts.google.com"}, {"aud", "google-client"}, {"sub", subject},
                    {"iat", clock / 1000}, {"exp", clock / 1000 + 3600}, {"nonce", hashed(rawNonce)}};
        if (!email.empty()) {
            claims["email"] = email;
            claims["email_verified"] = verified;
        }
        return claims;
    }

    std::string googleToken(const json &claims) const
    {
        return googleKey.sign(claims);
    }

    // Sends either a token, or a null token together with the state under which the callback left
    // one. The types are json so that null can stand in both places.
    Answer exchange(const std::string &provider, const json &idToken, const json &state = nullptr,
                    const std::string &nonce = rawNonce)
    {
        return call("POST", "/v1/account/oauth",
                    json{{"provider", provider}, {"idToken", idToken}, {"state", state}, {"nonce", nonce},
                         {"authCode", nullptr}, {"device", "device-o"}});
    }

    // Returns the Location header in the answer's body field, not the page. Redirects are not
    // followed, because the target is an ondrava: address meant for the app, and the test checks
    // the 303 itself.
    Answer postCallback(const QByteArray &form)
    {
        QNetworkRequest request(QUrl(base() + QStringLiteral("/v1/oauth/apple/callback")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = session.post(request, form);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->rawHeader("Location");
        reply->deleteLater();
        return answer;
    }

    // Static, because exchange uses it as a default argument, which a non-static member cannot be.
    static inline const std::string rawNonce = "n0nce-raw-value-of-the-device_0123456789abc";
    TestSigningKey googleKey{"g1"};
    TestSigningKey appleKey{"a1"};
    QHttpServer keyServer;
    QTcpServer keyListener;
    // Fetches counted by provider name, as taken from the key URL.
    QMap<QString, int> keyFetches;
};

} // namespace

TEST_F(CloudOAuthTest, ProviderSignInCreatesTheAccountOnceAndFindsItAgain)
{
    const std::string email = freshEmail().toStdString();
    const std::string subject = "sub-" + email;
    const Answer first = exchange("google", googleToken(googleClaims(subject, email)));
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    EXPECT_EQ(first.data["created"], true);
    EXPECT_EQ(first.data["account"], (json{{"email", email}, {"bundleRev", 0}, {"methods", {"google"}}}));

    // A new token for the same subject finds the account made above, so nothing is created.
    const Answer again = exchange("google", googleToken(googleClaims(subject, email)));
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(again.data["created"], false);
    EXPECT_EQ(again.data["account"]["email"], email);
    EXPECT_EQ(keyFetches.value("google"), 1); // the keys are kept

    // No password: the account is found, and it is deleted without one.
    EXPECT_EQ(call("POST", "/v1/account/lookup", json{{"email", email}}).data, (json{{"exists", true}, {"password", false}}));
    EXPECT_EQ(call("POST", "/v1/account/prelogin", json{{"email", email}}).error(), "bad_credentials");
    const QString token = QString::fromStdString(again.data["token"].get<std::string>());
    EXPECT_EQ(call("DELETE", "/v1/account", json::object(), token).status, 200);
    // The account was deleted with the second session's token, and the first session has ended
    // with it.
    EXPECT_EQ(call("GET", "/v1/account", std::nullopt, QString::fromStdString(first.data["token"].get<std::string>())).status, 401);
    // The provider's subject was forgotten along with the account, so the same claims create a new
    // one.
    EXPECT_EQ(exchange("google", googleToken(googleClaims(subject, email))).data["created"], true);
}

// Even a verified provider address does not join an account that has a password: the answer is 409
// and no session. The Apple test below shows the other case, where two providers with the same
// verified address share one account.
TEST_F(CloudOAuthTest, AddressesAPasswordAccountOwnsOrNobodyVouchesFor)
{
    const QString owned = freshEmail();
    registerAccount(owned);
    const Answer taken = exchange("google", googleToken(googleClaims("sub-taken", owned.toStdString())));
    EXPECT_EQ(taken.status, 409);
    EXPECT_EQ(taken.error(), "email_in_use");

    // Unverified, missing or unusable addresses give one of the reserved domain, the same each time.
    for (const auto &[email, verified] : {std::pair<std::string, bool>{freshEmail().toStdString(), false},
                                          {"", true},
                                          {"not an address", true}}) {
        SCOPED_TRACE(email);
        // A new subject for each round makes the first exchange create an account, instead of
        // finding one from an earlier round.
        const std::string subject = "sub-" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
        const Answer made = exchange("google", googleToken(googleClaims(subject, email, verified)));
        ASSERT_EQ(made.status, 200) << made.body.toStdString();
        const std::string address = made.data["account"]["email"];
        EXPECT_TRUE(QString::fromStdString(address).endsWith(QStringLiteral("@accounts.ondrava.invalid"))) << address;
        // Signing in again with the same subject gives the same made-up address, so it is found
        // again rather than drawn anew.
        EXPECT_EQ(exchange("google", googleToken(googleClaims(subject, email, verified))).data["account"]["email"], address);
        // Such an address receives no mail and cannot be registered.
        EXPECT_EQ(call("POST", "/v1/account/code", json{{"email", address}, {"purpose", "login"}}).error(), "bad_email");
    }
}

TEST_F(CloudOAuthTest, ForgedOrStaleTokensAreRefused)
{
    // Uses the same key id as googleKey, so the server finds a key for its tokens and has to
    // refuse them by the signature.
    const TestSigningKey stranger("g1");
    const json good = googleClaims("sub-forged", freshEmail().toStdString());
    // Changes one claim and signs the result properly, so that this claim is the only reason for a
    // refusal.
    const auto with = [&](const char *name, const json &value) {
        json claims = good;
        claims[name] = value;
        return googleToken(claims);
    };
    json withoutNonce = good;
    withoutNonce.erase("nonce");
    // A header that asks for no signature; the token built from it below ends in a dot with
    // nothing after it.
    const std::string header = b64(R"({"alg":"none","kid":"g1"})");
    const std::string body = b64(QByteArray::fromStdString(good.dump()));
    struct Case
    {
        const char *what;
        std::string token;
        // Most cases send the nonce that the claims were made for; the last one replaces it to
        // show that a good token alone is not enough.
        std::string nonce = rawNonce;
    };
    const Case cases[] = {
        {"signed by another key", stranger.sign(json{{"alg", "RS256"}, {"kid", "g1"}}, good)},
        {"no algorithm", header + '.' + body + '.'},
        {"HS256", googleKey.sign(json{{"alg", "HS256"}, {"kid", "g1"}}, good)},
        {"unknown key", googleKey.sign(json{{"alg", "RS256"}, {"kid", "zz"}}, good)},
        {"other issuer", with("iss", "https://evil.example")},
        {"other audience", with("aud", "someone-else")},
        {"audience list without ours", with("aud", json::array({"a", "b"}))},
        {"expired", with("exp", clock / 1000 - 1)},
        {"expiry as text", with("exp", std::to_string(clock / 1000 + 3600))},
        {"issued in the future", with("iat", clock / 1000 + 3600)},
        {"nonce of another sign-in", with("nonce", hashed("other"))},
        {"raw nonce in the token", with("nonce", rawNonce)},
        {"no nonce", googleToken(withoutNonce)},
        {"no subject", with("sub", "")},
        {"changed payload", [&] {
             const std::string token = googleToken(good);
             const auto dot = token.find('.');
             return token.substr(0, dot + 1) + b64(QByteArray::fromStdString(with("sub", "x"))) + token.substr(token.rfind('.'));
         }()},
        {"two parts", "abc.def"},
        {"not base64", "a!b.c$d.e%f"},
        {"right token, wrong raw nonce", googleToken(good), "another-raw-nonce"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Answer refused = exchange("google", c.token, nullptr, c.nonce);
        // The refusals share one status and error, so the answer does not tell which check failed.
        EXPECT_EQ(refused.status, 401);
        EXPECT_EQ(refused.error(), "bad_token");
    }
    // Unknown key ids fetch the keys again at most once a minute.
    EXPECT_EQ(keyFetches.value("google"), 1);
    // After 61 seconds the unknown id may cause a fetch again. The claims still have most of their
    // hour left, so the key id remains the reason for the 401.
    clock += 61 * 1000;
    EXPECT_EQ(exchange("google", googleKey.sign(json{{"alg", "RS256"}, {"kid", "zz"}}, good)).status, 401);
    EXPECT_EQ(keyFetches.value("google"), 2);

    // An audience list is accepted as soon as it contains our client id; the list without it was
    // refused above.
    json listed = good;
    listed["aud"] = json::array({"x", "google-client"});
    EXPECT_EQ(exchange("google", googleToken(listed)).status, 200);
    // An unknown provider, or neither token nor state, is a malformed request and gives 400,
    // unlike the 401 of a token that fails its checks.
    EXPECT_EQ(exchange("facebook", googleToken(good)).status, 400);
    EXPECT_EQ(exchange("google", nullptr).status, 400);
}

// Follows the browser's way: Apple posts the form to the callback, the server answers with a
// redirect that carries the state alone, and the app then exchanges that state for a session.
TEST_F(CloudOAuthTest, AppleCallbackSendsTheBrowserOnAndHandsOverTheTokenOnce)
{
    const std::string email = freshEmail().toStdString();
    // Apple's flag is sent as the text "true" here, not as a boolean, and has to count as
    // verified: the account below gets the real address, not a made-up one.
    json claims{{"iss", "https://appleid.apple.com"}, {"aud", "apple-service"}, {"sub", "apple-" + email},
                {"iat", clock / 1000}, {"exp", clock / 1000 + 600}, {"nonce", hashed(rawNonce)},
                {"email", email}, {"email_verified", "true"}};
    const std::string idToken = appleKey.sign(json{{"alg", "RS256"}, {"kid", appleKey.kid}}, claims);
    const QString state = QStringLiteral("st-") + QUuid::createUuid().toString(QUuid::Id128);

    // The token needs no percent-encoding in the form, since base64url and dots pass through
    // unchanged.
    const Answer redirected = postCallback("state=" + state.toLatin1() + "&code=c0de&id_token=" + QByteArray::fromStdString(idToken));
    EXPECT_EQ(redirected.status, 303);
    EXPECT_EQ(redirected.body, "ondrava://oauth?state=" + state.toLatin1());

    // A wrong state is refused without using up the kept token, which the next exchange still
    // finds.
    EXPECT_EQ(exchange("apple", nullptr, QStringLiteral("other-state").toStdString()).error(), "bad_token");
    const Answer signedIn = exchange("apple", nullptr, state.toStdString());
    ASSERT_EQ(signedIn.status, 200) << signedIn.body.toStdString();
    EXPECT_EQ(signedIn.data["account"]["email"], email);
    EXPECT_EQ(signedIn.data["account"]["methods"], json::array({"apple"}));
    EXPECT_EQ(exchange("apple", nullptr, state.toStdString()).error(), "bad_token"); // taken once

    // The same person through Google joins the account the verified address names.
    const Answer viaGoogle = exchange("google", googleToken(googleClaims("google-" + email, email)));
    EXPECT_EQ(viaGoogle.data["account"]["methods"], json::array({"apple", "google"}));
    EXPECT_EQ(viaGoogle.data["created"], false);

    // A cancelled sign-in redirects the browser as well. The app learns of it from the exchange,
    // under an error of its own.
    const QString cancelled = QStringLiteral("cancel-") + QUuid::createUuid().toString(QUuid::Id128);
    EXPECT_EQ(postCallback("state=" + cancelled.toLatin1() + "&error=user_cancelled_authorize").status, 303);
    EXPECT_EQ(exchange("apple", nullptr, cancelled.toStdString()).error(), "oauth_cancelled");

    // A kept state lapses.
    const QString late = QStringLiteral("late-") + QUuid::createUuid().toString(QUuid::Id128);
    EXPECT_EQ(postCallback("state=" + late.toLatin1() + "&id_token=" + QByteArray::fromStdString(idToken)).status, 303);
    clock += CloudServer::oauthStateLifetimeMs;
    EXPECT_EQ(exchange("apple", nullptr, late.toStdString()).error(), "bad_token");

    // In turn: a state with a space once decoded, no state, neither a token nor an error, and a
    // state of 600 characters. These get 400 and no redirect.
    for (const QByteArray &form : {QByteArray("state=a%20b&id_token=x"), QByteArray("id_token=x"), QByteArray("state=s"),
                                   QByteArray("state=") + QByteArray(600, 's') + "&id_token=x"}) {
        SCOPED_TRACE(form.left(40).toStdString());
        EXPECT_EQ(postCallback(form).status, 400);
    }
}
