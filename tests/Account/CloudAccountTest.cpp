// The account's state and flows against a scripted service on 127.0.0.1.
#include "AccountFixture.h"

#include "AccountErrors.h"
#include "Eventually.h"
#include "CloudCrypto.h"
#include "FakeLLMServer.h"
#include "InMemorySecretStore.h"
#include "TestSettings.h"
#include "TestEnvironment.h"
#include "SlowKeyring.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// An account as the service answers it. Methods or a bundle left at null are omitted from the
// object, not sent as JSON null, so leaving out the last argument describes an account without a
// bundle.
json user(const char *email, qint64 rev, json methods = nullptr, json bundle = nullptr)
{
    json out = {{"email", email}, {"bundleRev", rev}};
    if (!methods.is_null())
        out["methods"] = methods;
    if (!bundle.is_null())
        out["bundle"] = bundle;
    return out;
}

json session(const char *token, json account)
{
    return {{"token", token}, {"account", std::move(account)}};
}

// A password's keys without its Argon2id: any 32 bytes are keys of both curves.
CloudCrypto::Keys testKeys(char fill)
{
    // Each of the three keys gets its own fill, so 'w' gives runs of w, x and y and a mix-up
    // between them shows. The auth key text is the same for every fill.
    return CloudCrypto::Keys{QStringLiteral("auth"), QByteArray(32, fill), QByteArray(32, char(fill + 1)),
                             QByteArray(32, char(fill + 2))};
}

class CloudAccountTest : public OndravaTest
{
protected:
    FakeLLMServer server;
    QNetworkAccessManager network;
    std::unique_ptr<AccountDevice> device;

    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        device = std::make_unique<AccountDevice>(server.baseURL(QString()), &network);
    }
    CloudAccount &account() { return *device->account; }
    // Queues one answer. The server hands them out in the order queued, so a test lists them in
    // the order its call will make requests, before making the call.
    void reply(int status, const json &body) { server.enqueue(FakeLLMServer::json(status, body)); }
    QStringList paths() const
    {
        QStringList out;
        for (const auto &r : server.requests())
            out << QString::fromLatin1(r.method + ' ' + r.path);
        return out;
    }
    json kdfFor(const QString &salt) const { return {{"salt", salt.toStdString()}, {"ops", 3}, {"mem", 67108864}}; }
};

} // namespace

TEST_F(CloudAccountTest, AdoptingAndClearingKeepExactlyTheirKeys)
{
    // Left-over values from an earlier sign-in, planted to show that adopting removes them.
    device->defaults.setValue("cloud.last", "x");
    device->defaults.setValue("cloud.expired", true);
    device->defaults.setValue("cloud.conflict", true);
    CloudSession s{"T1", CloudUser{"a@b.c", std::nullopt, 7, std::nullopt}, std::nullopt};
    account().adopt(s, testKeys('w'));
    EXPECT_EQ(account().email(), "a@b.c");
    EXPECT_EQ(account().methods(), QStringList{"password"});
    EXPECT_FALSE(account().needsPassword());
    EXPECT_EQ(device->token(), "T1");
    // Only the lock is kept: the password's keys themselves never reach the keyring.
    EXPECT_EQ(CloudCrypto::Lock::fromText(device->wrap()), testKeys('w').lock());
    EXPECT_FALSE(device->wrap().contains(CloudCrypto::base64Url(QByteArray(32, 'w'))));
    EXPECT_EQ(device->defaults.integer("cloud.rev"), 7);
    EXPECT_FALSE(device->defaults.contains("cloud.last"));
    EXPECT_FALSE(device->defaults.contains("cloud.expired"));
    EXPECT_FALSE(account().conflict());

    // A code sign-in into a password account: the old wrap key goes, the password is asked for.
    s.account.methods = QStringList{"password", "google"};
    account().adopt(s, std::nullopt);
    EXPECT_TRUE(account().needsPassword());
    EXPECT_TRUE(device->wrap().isEmpty());

    // Set by hand so that clearing has something to remove: the loop below would otherwise pass on
    // keys that were not there to begin with.
    device->defaults.setValue("cloud.fresh", true);
    device->defaults.setValue("cloud.revoke", QStringList{"d@1"});
    account().clear(true);
    for (const char *key : {"cloud.email", "cloud.rev", "cloud.last", "cloud.conflict", "cloud.fresh", "cloud.revoke",
                            "cloud.methods"})
        EXPECT_FALSE(device->defaults.contains(key)) << key;
    EXPECT_TRUE(device->defaults.boolean("cloud.expired"));
    EXPECT_TRUE(device->token().isEmpty());
    EXPECT_FALSE(account().signedIn());
    EXPECT_TRUE(account().expired());

    // A second account object over the same stored defaults, as after a restart: the expired mark
    // has to come from what was saved.
    device->makeAccount(server.baseURL(QString()), &network);
    EXPECT_TRUE(account().expired());
    EXPECT_FALSE(account().signedIn());
}

TEST_F(CloudAccountTest, DisplayAddressesAndCleanedNames)
{
    // Under the accounts domain the part before the first dot picks the label; an ordinary address
    // is shown unchanged.
    EXPECT_EQ(CloudAccount::displayEmail("google.123@accounts.ondrava.invalid"), "Google 账号");
    EXPECT_EQ(CloudAccount::displayEmail("apple.9@accounts.ondrava.invalid"), "Apple 账号");
    EXPECT_EQ(CloudAccount::displayEmail("me@example.org"), "me@example.org");
    EXPECT_EQ(CloudAccount::normalizedEmail(" \n Me@Example.ORG\t"), "me@example.org");
    // The bell, the line break and the right-to-left override are taken out of the name wherever
    // they stand, and the letters around them close up.
    EXPECT_EQ(CloudAccount::cleanDeviceName(QStringLiteral("Desk\u0007top\n\u202e")), "Desktop");
    EXPECT_EQ(CloudAccount::cleanDeviceName(QString(10000, QLatin1Char('a'))).size(), 64);
}

TEST_F(CloudAccountTest, PasswordSignInStartsACircleAndPublishesItSealed)
{
    const QString salt = CloudCrypto::newSalt();
    // One answer for each of the four requests, in the order checked below: the salt and costs,
    // the session, the account without a bundle, and the revision of the bundle just published.
    reply(200, kdfFor(salt));
    reply(200, session("T1", user("a@b.c", 0, {"password"})));
    reply(200, user("a@b.c", 0, {"password"}));
    reply(200, {{"bundleRev", 1}});
    ASSERT_FALSE(failureOf(account().signIn(QStringLiteral("  A@B.C "), QStringLiteral(" pw "), true)));

    EXPECT_EQ(paths(), (QStringList{"POST /v1/account/prelogin", "POST /v1/account/login", "GET /v1/account",
                                    "PUT /v1/account/bundle"}));
    const auto &requests = server.requests();
    // The address is trimmed and lowercased before it is sent, while the password keeps its
    // spaces: the proof below only matches when they go into the derivation unchanged.
    EXPECT_EQ(requests[0].json()["email"], "a@b.c");
    const auto keys = CloudCrypto::keys(QStringLiteral(" pw "), CloudKdf{salt, 3, 67108864});
    EXPECT_EQ(requests[1].json()["authKey"], keys.authKey.toStdString());
    EXPECT_EQ(requests[1].json()["device"], device->engine->device().toStdString());
    EXPECT_EQ(requests[2].headers.value("authorization"), "Bearer T1");

    ASSERT_TRUE(device->engine->keys());
    const QByteArray secret = device->engine->keys()->secret;
    const json put = requests[3].json();
    // expectedRev repeats the 0 from the account's answer, and the 1 that comes back is what is
    // stored as cloud.rev.
    EXPECT_EQ(put["expectedRev"], 0);
    const QString bundle = QString::fromStdString(put["bundle"]);
    EXPECT_EQ(CloudCrypto::openBundle(bundle, "a@b.c", keys).secret, secret);
    EXPECT_EQ(CloudCrypto::openBundle(bundle, "a@b.c", keys).publisher, device->engine->ownAnchor());
    EXPECT_EQ(CloudCrypto::bundleInfo(bundle)->epoch, 1);
    // Bound to its account: under another it does not open.
    EXPECT_ANY_THROW(CloudCrypto::openBundle(bundle, "x@b.c", keys));
    EXPECT_EQ(device->defaults.string("cloud.last"), CloudCrypto::fingerprint(secret));
    EXPECT_EQ(device->defaults.integer("cloud.rev"), 1);
    EXPECT_FALSE(device->defaults.contains("cloud.fresh"));
    EXPECT_EQ(CloudCrypto::Lock::fromText(device->wrap()), keys.lock());
}

TEST_F(CloudAccountTest, AWrongPasswordStoresNothingAndCostsOutsideTheBoundsAreRefused)
{
    reply(200, kdfFor(CloudCrypto::newSalt()));
    reply(401, {{"error", "bad_credentials"}});
    const auto wrong = failureOf(account().signIn("a@b.c", "pw", true));
    EXPECT_EQ(accountErrorMessage(wrong), "邮箱或密码不对。");
    EXPECT_FALSE(account().signedIn());
    // The keys were already derived at this point, yet neither their lock nor a token may be left
    // in the keyring.
    EXPECT_TRUE(device->keyring.isEmpty());
    EXPECT_FALSE(device->defaults.contains("cloud.fresh"));

    // A service asking for ops 1 would receive a cheaply guessed proof: nothing is derived or sent.
    reply(200, {{"salt", CloudCrypto::newSalt().toStdString()}, {"ops", 1}, {"mem", 8192}});
    const auto cheap = failureOf(account().signIn("a@b.c", "pw", true));
    EXPECT_EQ(accountErrorMessage(cheap), "服务暂时不可用，请稍后再试。");
    // Two requests from the first attempt and one from the second, which stops after the prelogin
    // answer with no login sent.
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(CloudAccountTest, ASealedBundleThatDoesNotOpenIsSaidNotSwallowed)
{
    CloudSession s{"T1", CloudUser{"a@b.c", std::nullopt, 2, QStringList{"password"}}, std::nullopt};
    account().adopt(s, testKeys('w'));
    // Sealed for the right address but to the lock of 'o', while this device holds that of 'w', so
    // the key alone is what keeps it shut.
    const QString foreign =
        CloudCrypto::sealBundle("a@b.c", 1, {QByteArray(32, 's'), std::nullopt, {}}, testKeys('o').lock());
    reply(200, user("a@b.c", 3, {"password"}, foreign.toStdString()));
    // The request itself went well, so the refresh does not fail; the trouble is told through
    // keyProblem(). No conflict is raised either, as a bundle that does not open cannot show which
    // secret it holds.
    ASSERT_FALSE(failureOf(account().refresh(true)));
    EXPECT_EQ(account().keyProblem(), "账号里的同步密钥打不开，请重新登录。");
    EXPECT_FALSE(device->engine->keys());
    EXPECT_FALSE(account().conflict());
}

TEST_F(CloudAccountTest, AnUnreadableKeyringChangesNothing)
{
    CloudSession s{"T1", CloudUser{"a@b.c", std::nullopt, 2, QStringList{"password"}}, std::nullopt};
    account().adopt(s, testKeys('w'));
    device->keyringLocked = true;
    // The refresh ends before its first request, and without a failure. A locked keyring must not
    // be taken for an empty one, which would ask for the password instead.
    ASSERT_FALSE(failureOf(account().refresh(true)));
    EXPECT_EQ(account().keyProblem(), "系统钥匙串不可用，解锁后才能同步。");
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(device->engine->keys());
}

TEST_F(CloudAccountTest, ARefusedTokenSignsOutAsExpired)
{
    CloudSession s{"T1", CloudUser{"a@b.c", std::nullopt, 2, QStringList{"google"}}, std::nullopt};
    account().adopt(s, std::nullopt);
    reply(401, {{"error", "bad_token"}});
    // usage() is a coroutine, so waitFor runs the event loop until it is done. The 401 does not
    // come out as an error: the result is empty and the account has ended its session as
    // clear(true) would.
    EXPECT_EQ(QCoro::waitFor(account().usage()), std::nullopt);
    EXPECT_FALSE(account().signedIn());
    EXPECT_TRUE(account().expired());
}

TEST_F(CloudAccountTest, PendingRevocationsDropMalformedEntriesAndKeepFailedOnes)
{
    CloudSession s{"T1", CloudUser{"a@b.c", std::nullopt, 2, QStringList{"google"}}, std::nullopt};
    account().adopt(s, std::nullopt);
    // Entries read as a device, an @ and a number. The first has no @ and the second no number, so
    // both go without a request; d2@-5 and d3@12 are well formed, a negative number included.
    device->defaults.setValue("cloud.revoke", QStringList{"nobody", "d1@x", "d2@-5", "d3@12"});
    reply(200, json::object());
    reply(503, json::object());
    const auto error = failureOf(account().sendPendingRevokes());
    EXPECT_TRUE(error);
    EXPECT_EQ(server.requests().size(), 2);
    // The entry answered with 200 is gone and the one answered with 503 waits for the next try.
    EXPECT_EQ(device->defaults.stringList("cloud.revoke").size(), 1);
    const json first = server.requests()[0].json();
    // Either of the two well-formed entries may be sent first.
    EXPECT_TRUE(first["before"] == -5 || first["before"] == 12);
}

TEST_F(CloudAccountTest, TheTokenIsTheCloudServicesKeyAndItBecomesCurrentOnlyWithoutAWorkingOne)
{
    // This test works on the shared key store and defaults instead of the fixture's own, because
    // the token has to be read back as a service's key. The store is global, so a fresh one
    // replaces it at the end.
    auto keys = std::make_shared<InMemorySecretStore>();
    setSecretStore(keys);
    appDefaults().setValue("cloud_base_url", server.baseURL(QString()));
    TestSettings made;
    ServiceSettings &settings = made.settings;
    // The store is empty, so this service has no key and the sign-in may take its place as
    // current.
    settings.setActiveProvider(QStringLiteral("deepseek"));
    CloudAccount account(&settings, settings.keys(), device->engine.get(), device->account->client(), appDefaults(), {});
    account.adopt(CloudSession{"T9", CloudUser{"a@b.c", std::nullopt, 1, std::nullopt}, std::nullopt}, testKeys('w'));
    ASSERT_EVENTUALLY_EQ(ServiceKeys::shared().read(QStringLiteral("provider.ondrava_cloud.key")).text, "T9");
    EXPECT_EQ(ServiceKeys::shared().read(QStringLiteral("cloud.wrap")).text, testKeys('w').lock().text());
    EXPECT_EQ(testConfigs().llmConfig(QStringLiteral("ondrava_cloud")).baseURL, server.baseURL(QStringLiteral("/v1/ai")));
    EXPECT_EQ(settings.activeProvider(), "ondrava_cloud");

    // A service that has its key stays current; signing out leaves it alone.
    ServiceKeys::shared().saveKey(QStringLiteral("deepseek"), QStringLiteral("sk-1"), false);
    settings.setActiveProvider(QStringLiteral("deepseek"));
    account.adopt(CloudSession{"T10", CloudUser{"a@b.c", std::nullopt, 1, std::nullopt}, std::nullopt}, std::nullopt);
    EXPECT_EQ(settings.activeProvider(), "deepseek");
    account.clear(false);
    ASSERT_EVENTUALLY(ServiceKeys::shared().read(QStringLiteral("provider.ondrava_cloud.key")).text.isEmpty());
    EXPECT_EQ(settings.activeProvider(), "deepseek");

    // A locked keyring cannot say whether the current service has its key: it stays current.
    keys->setLocked(true);
    account.adopt(CloudSession{"T11", CloudUser{"a@b.c", std::nullopt, 1, std::nullopt}, std::nullopt}, std::nullopt);
    EXPECT_EQ(settings.activeProvider(), "deepseek");
    keys->setLocked(false);
    setSecretStore(std::make_shared<InMemorySecretStore>());
}

TEST_F(CloudAccountTest, KeyringWritesLeaveTheInterfaceThreadAndLandInTheOrderAsked)
{
    // The same 150 is the limit in the elapsed check below, so that a single slow write made on
    // this thread would already break it.
    auto keys = std::make_shared<SlowKeyring>(150, false);
    setSecretStore(keys);
    TestSettings made;
    CloudAccount account(&made.settings, made.settings.keys(), device->engine.get(), device->account->client(),
                         appDefaults(), {});
    QElapsedTimer clock;
    clock.start();
    // Sign-in, sign-out and sign-in again at once: four of the writes hold the keyring.
    account.adopt(CloudSession{"T1", CloudUser{"a@b.c", std::nullopt, 1, std::nullopt}, std::nullopt}, testKeys('a'));
    account.clear(false);
    account.adopt(CloudSession{"T2", CloudUser{"a@b.c", std::nullopt, 1, std::nullopt}, std::nullopt}, testKeys('b'));
    EXPECT_LT(clock.elapsed(), 150);
    // A read asked now comes after all of them.
    const CloudAccount::StoredWrap wrap = QCoro::waitFor(account.storedWrapKey());
    EXPECT_EQ(wrap.status, CloudAccount::WrapRead::found);
    EXPECT_EQ(wrap.lock, testKeys('b').lock());
    ASSERT_EVENTUALLY_EQ(ServiceKeys::shared().read(QStringLiteral("provider.ondrava_cloud.key")).text, "T2");
    EXPECT_EQ(keys->read(ServiceKeys::shared().service(), QStringLiteral("cloud.wrap")).text, testKeys('b').lock().text());
    setSecretStore(std::make_shared<InMemorySecretStore>());
}

// A device that kept only the lock agrees with the bundle by its fingerprint and seals what it
// publishes to the password's key at the next epoch; a bundle older than one it saw (put back by
// whoever can write the account) is refused, neither joined nor agreed with.
TEST_F(CloudAccountTest, AnOlderBundleIsRefusedAndANewOneGoesSealedToTheLock)
{
    const CloudCrypto::Keys keys = testKeys('k');
    CloudSession s{"T1", CloudUser{"a@b.c", std::nullopt, 2, QStringList{"password"}}, std::nullopt};
    account().adopt(s, keys);
    // What the check after the sign-in did not use is gone: from now on only the lock is there.
    account().forgetPasswordKeys();
    // The engine goes in as a parameter, which the coroutine keeps in its own frame; a capture
    // would live in the lambda object and last only as long as that does.
    ASSERT_TRUE(QCoro::waitFor([](SyncEngine *e) -> QCoro::Task<bool> { co_return co_await e->enable(); }(device->engine.get())));
    const QByteArray secret = device->engine->keys()->secret;
    // Holds the very secret the engine made, at epoch 5, so the device can agree with it by
    // fingerprint and takes 5 as the highest epoch seen.
    const QString current = CloudCrypto::sealBundle("a@b.c", 5, {secret, std::nullopt, {}}, keys.lock());
    reply(200, user("a@b.c", 3, {"password"}, current.toStdString()));
    ASSERT_FALSE(failureOf(account().refresh(false)));
    EXPECT_EQ(account().keyProblem(), QString());
    EXPECT_EQ(device->defaults.string("cloud.last"), CloudCrypto::fingerprint(secret));

    // Back to an epoch before: an old circle key, which removed devices could still open.
    const QString old = CloudCrypto::sealBundle("a@b.c", 4, {QByteArray(32, 'o'), std::nullopt, {}}, keys.lock());
    // The revision rises from 3 to 4 while the epoch falls from 5 to 4, so the revision alone
    // would not give the old bundle away.
    reply(200, user("a@b.c", 4, {"password"}, old.toStdString()));
    ASSERT_FALSE(failureOf(account().refresh(false)));
    EXPECT_EQ(account().keyProblem(), "账号里的同步密钥是旧的（有人把它换回了早先的版本），没有采用。");
    EXPECT_EQ(device->engine->keys()->secret, secret);
    EXPECT_EQ(device->defaults.string("cloud.last"), CloudCrypto::fingerprint(secret));

    // The account lost its bundle: this device publishes its own, after the highest it saw.
    reply(200, user("a@b.c", 6, {"password"}));
    reply(200, {{"bundleRev", 7}});
    ASSERT_FALSE(failureOf(account().refresh(false)));
    const QString published = QString::fromStdString(server.requests().last().json()["bundle"]);
    // 5 was the highest epoch seen, so the next is 6; the refused 4 does not lower the count.
    EXPECT_EQ(CloudCrypto::bundleInfo(published)->epoch, 6);
    // The test still has the password's keys and can open what the device sealed with the lock
    // alone.
    EXPECT_EQ(CloudCrypto::openBundle(published, "a@b.c", keys).secret, secret);
    // Sealed afresh each time, to a key only the password opens.
    EXPECT_ANY_THROW(CloudCrypto::openBundle(published, "a@b.c", testKeys('z')));
}

// The wrap key an earlier version kept opens old bundles but lets nothing new be sealed: the
// password is asked once, and the lock takes its place.
TEST_F(CloudAccountTest, AKeptWrapKeyAsksForThePasswordOnce)
{
    CloudSession s{"T1", CloudUser{"a@b.c", std::nullopt, 2, QStringList{"password"}}, std::nullopt};
    // Adopting without keys leaves no lock, which makes room for the bare key text put straight
    // into the keyring on the next line.
    account().adopt(s, std::nullopt);
    device->keyring.insert(QString::fromLatin1(CloudAccount::wrapAccount), CloudCrypto::base64Url(QByteArray(32, 'w')));
    ASSERT_FALSE(failureOf(account().refresh(false)));
    EXPECT_TRUE(account().needsPassword());
    EXPECT_EQ(account().keyProblem(), "账号同步换了新的保护方式：请输入一次账号密码。");
    EXPECT_TRUE(server.requests().isEmpty());
}
