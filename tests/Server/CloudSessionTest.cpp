/*
 * Follows an account's sessions over HTTP, from signing in to deletion, along with what the
 * sessions guard: the sealed bundle, the link requests between devices and the password. Passwords
 * appear as keys filled with one letter, so 'k' stands for the one an account is registered with
 * and another letter for a wrong or new one. Time passes only when a test moves the fixture's
 * clock, which is how codes, link requests and try limits reach their ends without waiting. The
 * order of calls within a test matters, as later checks build on the revisions and sessions left
 * by earlier ones.
 */
#include "CloudTestSupport.h"

namespace {

class CloudSessionTest : public CloudServerFixture
{
protected:
    // The old key proves the current password; salt and key are the new ones. The bundle is json
    // so that a test can pass null, which asks the server to drop the stored one.
    json passwordChange(char oldFill, char newFill, const json &bundle)
    {
        return json{{"oldAuthKey", key(32, oldFill)}, {"salt", key(16, 't')}, {"ops", 3}, {"mem", 67108864},
                    {"authKey", key(32, newFill)}, {"bundle", bundle}};
    }
    // Tells whether a session lives: 200 if it does, 401 once it has ended.
    int accountStatus(const QString &token) { return call("GET", "/v1/account", std::nullopt, token).status; }
};

} // namespace

TEST_F(CloudSessionTest, PasswordChangeEndsEveryOtherSession)
{
    const QString email = freshEmail();
    const QString first = registerAccount(email);
    const QString second = signIn(email, 'k', "device-b");
    ASSERT_EQ(call("PUT", "/v1/account/bundle", json{{"bundle", "sealed-old"}, {"expectedRev", 0}}, first).status, 200);

    // A wrong old password changes nothing, and the other session goes on.
    EXPECT_EQ(call("POST", "/v1/account/password", passwordChange('x', 'n', "sealed-new"), first).error(),
              "bad_credentials");
    EXPECT_EQ(accountStatus(second), 200);

    // The session that asked for the change ends too, and the answer brings its replacement.
    const Answer changed = call("POST", "/v1/account/password", passwordChange('k', 'n', "sealed-new"), first);
    ASSERT_EQ(changed.status, 200) << changed.body.toStdString();
    const QString fresh = QString::fromStdString(changed.data["token"].get<std::string>());
    EXPECT_EQ(accountStatus(first), 401);
    EXPECT_EQ(accountStatus(second), 401);
    const Answer account = call("GET", "/v1/account", std::nullopt, fresh);
    EXPECT_EQ(account.data["bundle"], "sealed-new");
    // Writing the bundle made revision 1, and the password change, which replaced the bundle, made
    // it 2.
    EXPECT_EQ(account.data["bundleRev"], 2);
    // Devices ask for the salt before they derive the key, so it has to be the new one from here
    // on.
    EXPECT_EQ(call("POST", "/v1/account/prelogin", json{{"email", email.toStdString()}}).data["salt"], key(16, 't'));
    EXPECT_EQ(call("POST", "/v1/account/login", json{{"email", email.toStdString()}, {"authKey", key(32, 'k')}, {"device", "d"}})
                  .status,
              401);
    EXPECT_FALSE(signIn(email, 'n').isEmpty());

    // No bundle sent: what was sealed under the old password goes.
    const QString latest = signIn(email, 'n');
    const Answer again = call("POST", "/v1/account/password", passwordChange('n', 'm', nullptr), latest);
    ASSERT_EQ(again.status, 200);
    const Answer after = call("GET", "/v1/account", std::nullopt, QString::fromStdString(again.data["token"].get<std::string>()));
    EXPECT_FALSE(after.data.contains("bundle"));
}

TEST_F(CloudSessionTest, ResetDropsTheBundleAndEveryOldSession)
{
    const QString email = freshEmail();
    const QString first = registerAccount(email);
    ASSERT_EQ(call("PUT", "/v1/account/bundle", json{{"bundle", "sealed"}, {"expectedRev", 0}}, first).status, 200);
    // The address was just registered with a code, so the clock passes the gap between codes
    // before the next is requested.
    clock += CloudServer::codeGapMs;
    const QString code = codeFor(email, "reset");
    const Answer reset = call("POST", "/v1/account/reset", registration(email, code, 'r', "device-c"));
    ASSERT_EQ(reset.status, 200) << reset.body.toStdString();
    EXPECT_EQ(reset.data["created"], false);
    EXPECT_FALSE(reset.data["account"].contains("bundle"));
    // The revision goes on counting although the bundle is gone: the write made it 1 and the reset
    // 2. A device that still expects revision 1 therefore cannot put its old bundle back.
    EXPECT_EQ(reset.data["account"]["bundleRev"], 2);
    EXPECT_EQ(accountStatus(first), 401);
    EXPECT_EQ(accountStatus(QString::fromStdString(reset.data["token"].get<std::string>())), 200);
    EXPECT_FALSE(signIn(email, 'r').isEmpty());

    // A reset needs its own code and an existing account.
    EXPECT_EQ(call("POST", "/v1/account/reset", registration(email, code, 'q')).error(), "bad_code");
    EXPECT_EQ(call("POST", "/v1/account/reset", registration(freshEmail(), code, 'q')).error(), "bad_code");
}

// A revocation names a device and a time, and ends that device's sessions from before it. With
// registration at T, the old session of device-b is from T, the limit is T+1000 and the new
// session is from T+2000, so only the old one ends.
TEST_F(CloudSessionTest, LogoutAndRevocationEndOnlyTheirSessions)
{
    const QString email = freshEmail();
    const QString a = registerAccount(email, 'k', "device-a");
    const QString oldB = signIn(email, 'k', "device-b");
    clock += 1000;
    const qint64 revokedAt = clock;
    // Advances the clock before signing in, so that the new session lies after the limit; the
    // lambda keeps the token const.
    const QString newB = [&] {
        clock += 1000;
        return signIn(email, 'k', "device-b");
    }();
    const QString c = signIn(email, 'k', "device-c");

    const Answer revoked = call("POST", "/v1/account/devices/revoke", json{{"device", "device-b"}, {"before", revokedAt}}, a);
    ASSERT_EQ(revoked.status, 200);
    EXPECT_EQ(revoked.data, json::object());
    EXPECT_EQ(accountStatus(oldB), 401);
    EXPECT_EQ(accountStatus(newB), 200);
    EXPECT_EQ(accountStatus(c), 200);

    // Another account's devices are out of reach.
    const QString stranger = registerAccount(freshEmail(), 'z', "device-z");
    // The name and the time would both fit session c, as the limit is just past the present. The
    // answer is 200 all the same, but it reaches only the asking account's devices.
    ASSERT_EQ(call("POST", "/v1/account/devices/revoke", json{{"device", "device-c"}, {"before", clock + 1}}, stranger).status, 200);
    EXPECT_EQ(accountStatus(c), 200);

    ASSERT_EQ(call("POST", "/v1/account/logout", json::object(), c).status, 200);
    EXPECT_EQ(accountStatus(c), 401);
    EXPECT_EQ(accountStatus(a), 200);
}

// A write names the revision it is based on and succeeds only if that is still the current one.
// Refused writes leave both the bundle and its revision as they were.
TEST_F(CloudSessionTest, BundleIsWrittenByCompareAndSet)
{
    const QString token = registerAccount(freshEmail());
    // Kept exactly as sent, whatever it holds.
    const std::string opaque = "{\"c\":\"…\",\"n\":\"x\",\"v\":9} \xe5\xb2\x9a";
    const Answer written = call("PUT", "/v1/account/bundle", json{{"bundle", opaque}, {"expectedRev", 0}}, token);
    ASSERT_EQ(written.status, 200) << written.body.toStdString();
    EXPECT_EQ(written.data, (json{{"bundleRev", 1}}));

    // A stale write gets the current bundle and revision in the 409, so a device can merge and try
    // again without another request.
    const Answer stale = call("PUT", "/v1/account/bundle", json{{"bundle", "other"}, {"expectedRev", 0}}, token);
    EXPECT_EQ(stale.status, 409);
    EXPECT_EQ(stale.data["account"]["bundle"], opaque);
    EXPECT_EQ(stale.data["account"]["bundleRev"], 1);
    EXPECT_EQ(call("GET", "/v1/account", std::nullopt, token).data["bundle"], opaque);

    struct Case
    {
        const char *what;
        json body;
        int status;
    };
    // Where a valid revision is sent it is 1, the current one, so the refusal comes from the named
    // flaw and not from a conflict.
    const Case refused[] = {
        {"too large", json{{"bundle", std::string(CloudServer::maxBundleBytes + 1, 'b')}, {"expectedRev", 1}}, 413},
        {"empty", json{{"bundle", ""}, {"expectedRev", 1}}, 400},
        {"not text", json{{"bundle", 5}, {"expectedRev", 1}}, 400},
        {"revision as text", json{{"bundle", "b"}, {"expectedRev", "1"}}, 400},
        {"revision with fraction", json{{"bundle", "b"}, {"expectedRev", 1.5}}, 400},
        {"no revision", json{{"bundle", "b"}}, 400},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(call("PUT", "/v1/account/bundle", c.body, token).status, c.status);
    }
    EXPECT_EQ(call("GET", "/v1/account", std::nullopt, token).data["bundleRev"], 1);
    EXPECT_EQ(call("PUT", "/v1/account/bundle", json{{"bundle", "b"}, {"expectedRev", 0}}).status, 401);
}

// A new device leaves its public key, an older session of the same account answers with a sealed
// reply, and the new one fetches it. Another account sees none of this and gets the 404 of an id
// that does not exist.
TEST_F(CloudSessionTest, LinkRequestsAreAnsweredOnceAndLapse)
{
    const QString email = freshEmail();
    const QString newDevice = registerAccount(email, 'k', "new");
    const QString oldDevice = signIn(email, 'k', "old");
    const QString stranger = registerAccount(freshEmail(), 'z');

    const Answer made = call("POST", "/v1/account/links",
                             json{{"epk", key(32, 'e')}, {"name", "书房的电脑"}, {"platform", "linux"}}, newDevice);
    ASSERT_EQ(made.status, 200) << made.body.toStdString();
    const QString id = QString::fromStdString(made.data["id"].get<std::string>());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch());
    // The time is absolute, in the clock's milliseconds, so the request lapses once the clock has
    // moved by linkLifetimeMs.
    EXPECT_EQ(made.data["expiresAt"], clock + CloudServer::linkLifetimeMs);

    const Answer listed = call("GET", "/v1/account/links", std::nullopt, oldDevice);
    ASSERT_EQ(listed.status, 200);
    EXPECT_EQ(listed.data, (json{{"requests", {{{"id", id.toStdString()}, {"epk", key(32, 'e')}, {"name", "书房的电脑"},
                                                 {"platform", "linux"}}}}}));
    EXPECT_EQ(call("GET", "/v1/account/links", std::nullopt, stranger).data["requests"], json::array());

    const QString path = QStringLiteral("/v1/account/links/") + id;
    // An empty object means that the request stands but has no answer yet; 404 is kept for
    // requests that are unknown, foreign, lapsed or withdrawn.
    EXPECT_EQ(call("GET", path, std::nullopt, newDevice).data, json::object());
    EXPECT_EQ(call("GET", path, std::nullopt, stranger).status, 404);
    EXPECT_EQ(call("PUT", path, json{{"sealed", key(93, 'S')}}, stranger).status, 404);
    // A malformed reply does not use up the request, so the proper one that follows is still
    // taken.
    EXPECT_EQ(call("PUT", path, json{{"sealed", "not base64url!"}}, oldDevice).status, 400);
    EXPECT_EQ(call("PUT", path, json{{"sealed", key(93, 'S')}}, oldDevice).status, 200);
    // The first answer stands: the second gets 409, and the new device reads the 'S' reply below.
    EXPECT_EQ(call("PUT", path, json{{"sealed", key(93, 'T')}}, oldDevice).status, 409);
    EXPECT_EQ(call("GET", path, std::nullopt, newDevice).data, (json{{"sealed", key(93, 'S')}}));
    // An answered request leaves the list of open ones, though it can still be read by its id
    // until it lapses.
    EXPECT_EQ(call("GET", "/v1/account/links", std::nullopt, oldDevice).data["requests"], json::array());

    // Moves the clock to expiresAt exactly: at that moment the request is already gone, for
    // reading and for deleting.
    clock += CloudServer::linkLifetimeMs;
    EXPECT_EQ(call("GET", path, std::nullopt, newDevice).status, 404);
    EXPECT_EQ(call("DELETE", path, std::nullopt, newDevice).status, 404);

    const Answer second = call("POST", "/v1/account/links", json{{"epk", key(32, 'f')}, {"name", "n"}, {"platform", "linux"}}, newDevice);
    const QString withdrawn = QStringLiteral("/v1/account/links/") + QString::fromStdString(second.data["id"].get<std::string>());
    EXPECT_EQ(call("DELETE", withdrawn, std::nullopt, stranger).status, 404);
    // Another session of the account may withdraw the request, not just the device that made it.
    EXPECT_EQ(call("DELETE", withdrawn, std::nullopt, oldDevice).status, 200);
    EXPECT_EQ(call("GET", withdrawn, std::nullopt, newDevice).status, 404);
    // The encoded slash must not lead out of the links path to the account; the segment is simply
    // an id that does not exist.
    EXPECT_EQ(call("GET", "/v1/account/links/..%2Faccount", std::nullopt, newDevice).status, 404);
}

TEST_F(CloudSessionTest, LinkRequestsThatAreRefused)
{
    const QString token = registerAccount(freshEmail());
    struct Case
    {
        const char *what;
        json body;
        int status;
    };
    // The key has to be exactly 32 bytes, written in base64url without padding: 43 characters. The
    // keys of 31 and 33 bytes sit on either side of that length, and the padded one has the right
    // bytes in the wrong form.
    const Case cases[] = {
        {"31-byte key", json{{"epk", key(31, 'e')}, {"name", "n"}, {"platform", "linux"}}, 400},
        {"33-byte key", json{{"epk", key(33, 'e')}, {"name", "n"}, {"platform", "linux"}}, 400},
        {"padded key", json{{"epk", key(32, 'e') + "="}, {"name", "n"}, {"platform", "linux"}}, 400},
        {"long name", json{{"epk", key(32, 'e')}, {"name", std::string(10000, 'n')}, {"platform", "linux"}}, 400},
        {"no platform", json{{"epk", key(32, 'e')}, {"name", "n"}}, 400},
        {"name not text", json{{"epk", key(32, 'e')}, {"name", 7}, {"platform", "linux"}}, 400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(call("POST", "/v1/account/links", c.body, token).status, c.status);
    }
    const json good{{"epk", key(32, 'e')}, {"name", "n"}, {"platform", "linux"}};
    // The full number of requests still fits, so the refused ones above took none of the places.
    for (int i = 0; i < CloudServer::openLinksPerAccount; ++i)
        EXPECT_EQ(call("POST", "/v1/account/links", good, token).status, 200);
    EXPECT_EQ(call("POST", "/v1/account/links", good, token).error(), "rate_limited");
    // Lapsed requests free their places, without being answered or withdrawn.
    clock += CloudServer::linkLifetimeMs;
    EXPECT_EQ(call("POST", "/v1/account/links", good, token).status, 200);
}

TEST_F(CloudSessionTest, DeletionNeedsThePasswordAndRemovesEverything)
{
    const QString email = freshEmail();
    const QString token = registerAccount(email);
    const QString other = signIn(email, 'k', "device-b");
    ASSERT_EQ(call("PUT", "/v1/account/bundle", json{{"bundle", "sealed"}, {"expectedRev", 0}}, token).status, 200);
    ASSERT_EQ(call("POST", "/v1/account/links", json{{"epk", key(32, 'e')}, {"name", "n"}, {"platform", "linux"}}, token).status, 200);

    // Deletion takes the session and the password together for an account that has one: no key or
    // a wrong key fails despite the session, and the right key fails without it.
    EXPECT_EQ(call("DELETE", "/v1/account", json::object(), token).error(), "bad_credentials");
    EXPECT_EQ(call("DELETE", "/v1/account", json{{"authKey", key(32, 'x')}}, token).error(), "bad_credentials");
    EXPECT_EQ(call("DELETE", "/v1/account", json{{"authKey", key(32, 'k')}}).status, 401);
    const Answer deleted = call("DELETE", "/v1/account", json{{"authKey", key(32, 'k')}}, token);
    ASSERT_EQ(deleted.status, 200);
    EXPECT_EQ(deleted.data, json::object());

    EXPECT_EQ(accountStatus(token), 401);
    EXPECT_EQ(accountStatus(other), 401);
    EXPECT_EQ(call("POST", "/v1/account/lookup", json{{"email", email.toStdString()}}).data,
              (json{{"exists", false}, {"password", false}}));
    // The address is free again, and nothing of the old account comes back with it.
    clock += CloudServer::codeGapMs;
    const QString again = registerAccount(email, 'a');
    const Answer fresh = call("GET", "/v1/account", std::nullopt, again);
    EXPECT_FALSE(fresh.data.contains("bundle"));
    // A new account starts at 0 again, unlike a reset, which keeps the account and counts on.
    EXPECT_EQ(fresh.data["bundleRev"], 0);
    EXPECT_EQ(call("GET", "/v1/account/links", std::nullopt, again).data["requests"], json::array());
}

TEST_F(CloudSessionTest, MalformedRequestsAreRefused)
{
    const QString email = freshEmail();
    const QString token = registerAccount(email);
    struct Case
    {
        const char *what;
        QByteArray method;
        QString path;
        QByteArray raw;
        int status;
    };
    // The bodies are sent as raw bytes, because some of them are not JSON at all. The nested
    // arrays are well-formed but far too deep, and have to end in an ordinary 400.
    const Case cases[] = {
        {"not JSON", "POST", "/v1/account/login", "<html>", 400},
        {"an array", "POST", "/v1/account/login", "[1,2]", 400},
        {"deeply nested", "POST", "/v1/account/login", QByteArray(12000, '[') + QByteArray(12000, ']'), 400},
        {"email not text", "POST", "/v1/account/lookup", R"({"email":5})", 400},
        {"ops as text", "POST", "/v1/account/register",
         R"({"email":"a@example.org","code":"123456","salt":"c3Nzc3Nzc3Nzc3Nzc3Nzcw","ops":"3","mem":67108864,"authKey":"a","device":"d"})", 400},
        {"device missing", "POST", "/v1/account/login", R"({"email":"a@example.org","authKey":"a"})", 400},
        {"unknown path", "POST", "/v1/account/nothing", "{}", 404},
        {"wrong method", "PUT", "/v1/account", "{}", 405},
        {"too large", "POST", "/v1/account/lookup", QByteArray(CloudServer::maxRequestBytes + 1, ' '), 413},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(call(c.method, c.path, std::nullopt, token, c.raw).status, c.status);
    }
    // Weak password parameters are refused: the devices would refuse to derive with them.
    clock += CloudServer::codeGapMs;
    const QString code = codeFor(freshEmail(), "register");
    // Each pair leaves one bound and keeps the other value at what is used elsewhere, 3 passes and
    // 64 MiB. The first two are too low, with one pass and 64 KiB; the last two are too high, with
    // 17 passes and 2 GiB.
    for (const auto &[ops, mem] : {std::pair<qint64, qint64>{1, 67108864}, {3, 65536}, {17, 67108864}, {3, 2ll << 30}}) {
        json body = registration(email, code);
        body["ops"] = ops;
        body["mem"] = mem;
        EXPECT_EQ(call("POST", "/v1/account/register", body).status, 400);
    }
}

// Wrong passwords count per account within a window. Once loginTries of them are used up, the
// answer changes from bad_credentials to rate_limited.
TEST_F(CloudSessionTest, PasswordGuessesAreBounded)
{
    const QString email = freshEmail();
    registerAccount(email);
    const json wrong{{"email", email.toStdString()}, {"authKey", key(32, 'x')}, {"device", nullptr}};
    for (int i = 0; i < CloudServer::loginTries; ++i)
        EXPECT_EQ(call("POST", "/v1/account/login", wrong).error(), "bad_credentials");
    EXPECT_EQ(call("POST", "/v1/account/login", wrong).error(), "rate_limited");
    // The right password is refused too while the limit holds, so the answer gives away nothing
    // about a guess.
    EXPECT_EQ(call("POST", "/v1/account/login", json{{"email", email.toStdString()}, {"authKey", key(32, 'k')}, {"device", nullptr}})
                  .error(),
              "rate_limited");
    clock += CloudServer::loginWindowMs;
    const QString token = signIn(email);
    EXPECT_FALSE(token.isEmpty());

    // A session that is not the owner's cannot guess the password through the change or the
    // deletion either: they count against the same tries as signing in.
    const struct
    {
        const char *what;
        QByteArray method;
        QString path;
        json body;
    } guesses[] = {{"change", "POST", "/v1/account/password", passwordChange('x', 'n', nullptr)},
                   {"deletion", "DELETE", "/v1/account", json{{"authKey", key(32, 'x')}}}};
    for (const auto &guess : guesses) {
        SCOPED_TRACE(guess.what);
        // A new window clears the tries of the round before; without this step the deletion round
        // would start out limited.
        clock += CloudServer::loginWindowMs;
        for (int i = 0; i < CloudServer::loginTries; ++i)
            EXPECT_EQ(call(guess.method, guess.path, guess.body, token).error(), "bad_credentials");
        EXPECT_EQ(call(guess.method, guess.path, guess.body, token).error(), "rate_limited");
        // Signing in is limited at once, although this round's tries were made at the other path:
        // the count is shared.
        EXPECT_EQ(call("POST", "/v1/account/login", wrong).error(), "rate_limited");
    }
    // The limit applies to password checks; the session itself goes on working.
    EXPECT_EQ(accountStatus(token), 200);
}
