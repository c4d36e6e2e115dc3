// Two devices of one account against the project's own server on 127.0.0.1: the account
// service and the relay in one process, e-mail codes read from its mail folder, Google ID
// tokens signed by a key the test serves as the provider's.
#include "AccountFixture.h"

#include "AssetCrypto.h"
#include "CloudCrypto.h"
#include "CloudServer.h"
#include "CryptoLabels.h"
#include "Eventually.h"
#include "LinkHandshake.h"
#include "LinkPromptModel.h"
#include "MailedCode.h"
#include "QmlTestHelpers.h"
#include "RelayServer.h"
#include "RelayStore.h"
#include "RelayWithCloud.h"
#include "SecureBytes.h"
#include "StandInAuthenticator.h"
#include "SyncDevice.h"
#include "SyncState.h"
#include "TestEnvironment.h"
#include "TestSigningKey.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QUuid>


#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

class AccountServerTest : public OndravaTest
{
protected:
    QTemporaryDir dir;
    TestSigningKey providerKey;
    QHttpServer keyServer;
    QTcpServer keyListener;
    std::unique_ptr<RelayServer> relay;
    std::unique_ptr<CloudServer> cloud;
    QNetworkAccessManager network;
    qint64 clock = QDateTime::currentMSecsSinceEpoch();

    void SetUp() override
    {
        keyServer.route(QStringLiteral("/keys"), [this] {
            return QHttpServerResponse("application/json",
                                       QByteArray::fromStdString(json{{"keys", json::array({providerKey.jwk()})}}.dump()));
        });
        ASSERT_TRUE(keyListener.listen(QHostAddress::LocalHost, 0));
        keyServer.bind(&keyListener);
        RelayServer::Options relayOptions;
        const QString shared = qEnvironmentVariable("ONDRAVA_RELAY_TEST_DATABASE");
        relayOptions.database = shared.isEmpty() ? dir.filePath(QStringLiteral("relay.sqlite")) : shared;
        relayOptions.port = 0;
        CloudServer::Options cloudOptions;
        // Its own file: one SQLite file shared by the relay's and the account's connections in
        // one process answered "database is locked" while a sync pass and a bundle write met.
        cloudOptions.database = shared.isEmpty() ? dir.filePath(QStringLiteral("cloud.sqlite")) : shared;
        cloudOptions.mail.folder = dir.filePath(QStringLiteral("mail"));
        cloudOptions.clock = [this] { return clock; };
        cloudOptions.providers = {{QStringLiteral("google"),
                                   QUrl(QStringLiteral("http://127.0.0.1:%1/keys").arg(keyListener.serverPort())),
                                   {QStringLiteral("https://accounts.google.com")},
                                   {QStringLiteral("google-client")}}};
        ASSERT_TRUE(startRelayWithCloud(relayOptions, cloudOptions, relay, cloud));
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(relay->port()); }

    std::unique_ptr<AccountDevice> device()
    {
        auto d = std::make_unique<AccountDevice>(base(), &network, base() + QLatin1Char('/'));
        d->clock = clock;
        return d;
    }

    // Three devices of one new account, each on the first one's device list after two passes of
    // them all: the first registered the account, the other two signed in with the password. The
    // records in memory keep no device list: the first device lists the others as a store that
    // syncs its records would.
    void threeDevicesOfOneAccount(const QString &email, const QString &password, std::unique_ptr<AccountDevice> &first,
                                  std::unique_ptr<AccountDevice> &second, std::unique_ptr<AccountDevice> &lost)
    {
        first = device();
        second = device();
        lost = device();
        finish(first->account->client().sendCode(email, QStringLiteral("register")));
        ASSERT_FALSE(failureOf(first->account->registerAccount(email, password, mailedCode(email), true)));
        ASSERT_FALSE(failureOf(second->account->signIn(email, password, true)));
        ASSERT_FALSE(failureOf(lost->account->signIn(email, password, true)));
        for (int round = 0; round < 2; ++round)
            for (AccountDevice *x : {first.get(), second.get(), lost.get()})
                finish(x->engine->syncNow());
        for (AccountDevice *x : {second.get(), lost.get()}) {
            SyncDevice entry{};
            entry.device = x->engine->device();
            ASSERT_TRUE(first->engine->state().setRoster(entry));
        }
    }

    // A device signs in with the identity provider's subject: the account's first device holds
    // the circle's keys once it is in, a later one waits to be let in by a device of the account.
    void signsInFirst(AccountDevice &first, const std::string &subject, const std::string &nonce)
    {
        first.account->adoptSocial(finish(first.account->client().oauth(googleExchange(subject, nonce))));
        ASSERT_EVENTUALLY(first.engine->keys() && !first.defaults.string("cloud.last").isEmpty(), 10000);
    }
    void asksToJoin(AccountDevice &later, const std::string &subject, const std::string &nonce)
    {
        later.account->adoptSocial(finish(later.account->client().oauth(googleExchange(subject, nonce))));
        ASSERT_EVENTUALLY(later.account->linkWaiting(), 10000);
    }

    // What a service that has turned against its users writes into its own database.
    void serverWrites(const QString &file, const QString &sql, const QVariant &value)
    {
        serverWritesAll(file, sql, {value});
    }
    void serverWritesAll(const QString &file, const QString &sql, const QVariantList &values)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("server"));
            db.setDatabaseName(dir.filePath(file));
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            query.prepare(sql);
            for (const QVariant &value : values)
                query.addBindValue(value);
            ASSERT_TRUE(query.exec());
            ASSERT_GE(query.numRowsAffected(), 1);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("server"));
    }
    // What the service's database holds, read as it is.
    QVariant serverReads(const QString &file, const QString &sql)
    {
        QVariant out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("server"));
            db.setDatabaseName(dir.filePath(file));
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(sql));
            if (query.next())
                out = query.value(0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("server"));
        return out;
    }

    // The relay's own database, as a relay that has turned against its users edits it.
    std::unique_ptr<RelayStore> relayDatabase()
    {
        const QString shared = qEnvironmentVariable("ONDRAVA_RELAY_TEST_DATABASE");
        QString error;
        auto store = RelayStore::open(shared.isEmpty() ? dir.filePath(QStringLiteral("relay.sqlite")) : shared,
                                      [] { return qint64(0); }, &error);
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }

    QString lastBatchOf(const QString &circle)
    {
        auto store = relayDatabase();
        SqlStatement &last = store->connection().statement("SELECT MAX(id) FROM batches WHERE circle = ?1");
        last.bindText(1, circle.toStdString());
        QString out;
        if (last.run() && last.next() && !last.isNull(0))
            out = QString::fromStdString(std::string(last.text(0)));
        last.reset();
        return out;
    }

    // The relay drops what came into a circle after `after` and takes writes into it again.
    void hideSince(const QString &circle, const QString &after)
    {
        auto store = relayDatabase();
        ASSERT_TRUE(store->connection().execute("DELETE FROM batches WHERE circle = '" + circle.toStdString()
                                                + "' AND id > '" + after.toStdString() + "'"));
        ASSERT_TRUE(store->connection().execute("UPDATE circles SET closed_ms = 0 WHERE id = '" + circle.toStdString()
                                                + "'"));
    }

    // The owner of the allowing device picks the request, which it answers with its hello; the
    // new device reveals its own, and both come to show the same digits: the ask, once they do.
    CloudLinkAsk exchangeHellos(AccountDevice &allower, AccountDevice &requester)
    {
        finish(allower.account->refreshLinkAsks());
        EXPECT_EQ(allower.account->linkAsks().size(), 1);
        const CloudLinkAsk ask = allower.account->linkAsks().value(0);
        EXPECT_FALSE(failureOf(allower.account->takeLinkAsk(ask)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !requester.account->linkSas().isEmpty(); }, 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            finish(allower.account->refreshLinkAsks());
            return !allower.account->linkCheck(ask.id).isEmpty();
        }, 10000));
        return ask;
    }

    static QString freshEmail()
    {
        return QStringLiteral("u.") + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral("@example.org");
    }

    QString mailedCode(const QString &email) const
    {
        return ::mailedCode(dir.filePath(QStringLiteral("mail")), email);
    }

    // What the provider step hands the service for this Google subject.
    json googleExchange(const std::string &subject, const std::string &device) const
    {
        const std::string raw = "raw-nonce-" + subject + "-0123456789012345678901234";
        const std::string hashed =
            QCryptographicHash::hash(QByteArray::fromStdString(raw), QCryptographicHash::Sha256).toHex().toStdString();
        const json claims{{"iss", "https://accounts.google.com"}, {"aud", "google-client"}, {"sub", subject},
                          {"iat", clock / 1000}, {"exp", clock / 1000 + 3600}, {"nonce", hashed}};
        return json{{"provider", "google"}, {"idToken", providerKey.sign(claims)}, {"state", nullptr},
                    {"nonce", raw}, {"authCode", nullptr}, {"device", device}};
    }
};

} // namespace

TEST_F(AccountServerTest, RegisteringOnOneDeviceAndSigningInOnAnotherMakesOneCircle)
{
    const QString email = freshEmail();
    auto first = device();
    auto second = device();
    finish(first->account->client().sendCode(email, QStringLiteral("register")));
    const QString code = mailedCode(email);
    ASSERT_EQ(code.size(), 6);
    first->records.note(QStringLiteral("n1"), QStringLiteral("from the first"));
    ASSERT_FALSE(failureOf(first->account->registerAccount(email.toUpper() + QStringLiteral(" "), QStringLiteral("long password"), code, true)));
    ASSERT_TRUE(first->engine->keys());
    EXPECT_TRUE(first->engine->isEnabled());
    EXPECT_EQ(first->defaults.string("cloud.last"), CloudCrypto::fingerprint(first->engine->keys()->secret));

    // The password's Argon2id (ops 3, 64 MiB) runs off the GUI thread: a 4 ms timer keeps
    // ticking through the whole sign-in.
    QElapsedTimer watch;
    qint64 last = 0, worstGap = 0;
    QTimer ticker;
    ticker.setInterval(4);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        worstGap = std::max(worstGap, watch.elapsed() - last);
        last = watch.elapsed();
    });
    watch.start();
    ticker.start();
    ASSERT_FALSE(failureOf(second->account->signIn(email, QStringLiteral("long password"), true)));
    ticker.stop();
    const qint64 signInMs = watch.elapsed();
    QElapsedTimer derivation;
    derivation.start();
    CloudCrypto::keys(QStringLiteral("long password"), CloudKdf{CloudCrypto::newSalt(), 3, 67108864});
    RecordProperty("derivation_ms", int(derivation.elapsed()));
    RecordProperty("sign_in_ms", int(signInMs));
    RecordProperty("worst_gui_gap_ms", int(worstGap));
    std::printf("password sign-in %lld ms, Argon2id %lld ms, worst GUI gap %lld ms\n", signInMs,
                derivation.elapsed(), worstGap);
    EXPECT_LT(worstGap, signInMs / 2) << "the GUI thread waited on the derivation";
    ASSERT_TRUE(second->engine->keys());
    EXPECT_EQ(second->engine->keys()->secret, first->engine->keys()->secret);
    EXPECT_FALSE(second->account->conflict());
    finish(first->engine->syncNow());
    finish(second->engine->syncNow());
    EXPECT_TRUE(second->records.hasNote(QStringLiteral("n1")));

    // The usage of the cloud model service is read with the session token.
    const auto usage = finish(second->account->usage());
    EXPECT_TRUE(usage.has_value());

    // A password change elsewhere ends this session: the next check signs out as expired.
    ASSERT_FALSE(failureOf(first->account->changePassword(QStringLiteral("long password"), QStringLiteral("new password 2"))));
    EXPECT_TRUE(failureOf(second->account->refresh(false)));
    EXPECT_FALSE(second->account->signedIn());
    EXPECT_TRUE(second->account->expired());
    // The secret is unchanged and opens under the new password.
    ASSERT_FALSE(failureOf(second->account->signIn(email, QStringLiteral("new password 2"), true)));
    EXPECT_EQ(second->engine->keys()->secret, first->engine->keys()->secret);
    EXPECT_TRUE(second->account->keyProblem().isEmpty());
}

TEST_F(AccountServerTest, TheFamilyIsLeftBeforeTheAccountGoesAndThisDeviceAloneLeavesItAtSignOut)
{
    const QString email = freshEmail();
    auto first = device();
    finish(first->account->client().sendCode(email, QStringLiteral("register")));
    ASSERT_FALSE(failureOf(first->account->registerAccount(email, QStringLiteral("long password"), mailedCode(email), true)));
    first->inFamily = true;
    first->familyLeaveFails = true;
    // A family that could not be left stops the deletion and the join alike.
    EXPECT_TRUE(failureOf(first->account->deleteAccount(QStringLiteral("long password"))));
    EXPECT_TRUE(first->account->signedIn());
    EXPECT_TRUE(failureOf(first->account->leaveFamilyAndJoin()));
    EXPECT_EQ(first->familySteps, (QStringList{QStringLiteral("keep"), QStringLiteral("for account")}));
    first->familySteps.clear();
    ASSERT_FALSE(failureOf(first->account->signOut(true, false)));
    EXPECT_FALSE(first->account->signedIn());
    EXPECT_EQ(first->familySteps, QStringList{QStringLiteral("here")});
}

TEST_F(AccountServerTest, APasswordlessAccountBringsInItsSecondDeviceWithBothCodesCompared)
{
    auto first = device();
    auto second = device();
    const CloudSession one = finish(first->account->client().oauth(googleExchange("sub-1", "aaaa0001")));
    first->account->adoptSocial(one);
    ASSERT_EVENTUALLY(first->engine->keys() && !first->defaults.string("cloud.last").isEmpty(), 10000);
    EXPECT_EQ(first->account->methods(), QStringList{"google"});

    const CloudSession two = finish(second->account->client().oauth(googleExchange("sub-1", "aaaa0002")));
    second->account->adoptSocial(two);
    ASSERT_EVENTUALLY(second->account->linkWaiting(), 10000);
    // Nothing to compare before a device of the account has answered.
    EXPECT_TRUE(second->account->linkSas().isEmpty());

    const CloudLinkAsk ask = exchangeHellos(*first, *second);
    const QString sas = second->account->linkSas();
    ASSERT_EQ(sas.size(), 6);
    EXPECT_EQ(first->account->linkCheck(ask.id), sas);
    ASSERT_FALSE(failureOf(first->account->allowLink(ask)));
    EXPECT_TRUE(first->account->linkAsks().isEmpty());
    const QString notice = first->account->allowedNotice();
    ASSERT_FALSE(notice.isEmpty());

    // The new device shows the same code and joins only once the person says so.
    ASSERT_EVENTUALLY(!second->account->linkConfirmCode().isEmpty(), 10000);
    EXPECT_EQ(second->account->linkConfirmCode(), sas);
    EXPECT_TRUE(notice.contains(sas));
    EXPECT_FALSE(second->engine->keys());
    finish(second->account->confirmLink(true));
    ASSERT_TRUE(second->engine->keys());
    EXPECT_EQ(second->engine->keys()->secret, first->engine->keys()->secret);
    // Each pinned the other's signing key from the hellos compared: their writes count.
    EXPECT_TRUE(first->engine->trust().isActive(second->engine->device()));
    EXPECT_TRUE(second->engine->trust().isActive(first->engine->device()));
    EXPECT_FALSE(second->defaults.contains("cloud.fresh"));
    EXPECT_EQ(second->defaults.string("cloud.last"), CloudCrypto::fingerprint(first->engine->keys()->secret));
}

TEST_F(AccountServerTest, CodesThatDifferDropTheSecretAndNothingGoesBeforeTheCodesAreShown)
{
    auto first = device();
    auto second = device();
    ASSERT_NO_FATAL_FAILURE(signsInFirst(*first, "sub-2", "bbbb0001"));
    // The new device waits to show its hello: it would show it as soon as it sees the answer.
    *second->pausesHeld = true;
    ASSERT_NO_FATAL_FAILURE(asksToJoin(*second, "sub-2", "bbbb0002"));
    finish(first->account->refreshLinkAsks());
    ASSERT_EQ(first->account->linkAsks().size(), 1);
    // Before the new device has shown its hello, no allow goes out.
    EXPECT_TRUE(failureOf(first->account->allowLink(first->account->linkAsks().first())));
    *second->pausesHeld = false;

    const CloudLinkAsk ask = exchangeHellos(*first, *second);
    ASSERT_FALSE(failureOf(first->account->allowLink(ask)));
    ASSERT_EVENTUALLY(!second->account->linkConfirmCode().isEmpty(), 10000);
    finish(second->account->confirmLink(false));
    EXPECT_FALSE(second->engine->keys());
    EXPECT_TRUE(second->account->linkFailed());
    EXPECT_TRUE(second->account->linkConfirmCode().isEmpty());

    // The allowing device is told of the mismatch: the circle's key changes at once, and the
    // device the key went to is out.
    const QString before = first->engine->keys()->circleId;
    ASSERT_FALSE(failureOf(first->account->reportLinkMismatch()));
    ASSERT_TRUE(first->engine->keys());
    EXPECT_NE(first->engine->keys()->circleId, before);
    EXPECT_TRUE(first->account->allowedNotice().isEmpty());
}

// The cloud service sits between the two. The old link showed four digits of the new device's
// key alone, so the service swapped that key for one of its own with the same digits (ten
// thousand tries) and the allowing device sealed the circle's secret to it. Now the new device
// commits to its hello before it sees the other's: a service that swaps the commitment for its
// own must reveal the matching hello, and the digits then differ; a hello that does not match
// the commitment is dropped. Either way nothing is sealed before the digits are compared.
TEST_F(AccountServerTest, AServerThatSwapsTheLinkKeyIsCaughtByTheCheckDigits)
{
    if (!qEnvironmentVariableIsEmpty("ONDRAVA_RELAY_TEST_DATABASE"))
        GTEST_SKIP() << "the service's rows are changed in its SQLite files";
    auto first = device();
    auto second = device();
    ASSERT_NO_FATAL_FAILURE(signsInFirst(*first, "sub-6", "ffff0001"));
    ASSERT_NO_FATAL_FAILURE(asksToJoin(*second, "sub-6", "ffff0002"));

    // The service replaces the new device's commitment with one to a hello of its own.
    const auto own = AssetCrypto::x25519KeyPair();
    const QByteArray forgedHello = LinkHandshake::encode(LinkHello{own.publicKey, "c0ffee00", QByteArray(32, 'm')});
    const QByteArray forgedCommitment = LinkHandshake::commitment(forgedHello);
    serverWrites(QStringLiteral("cloud.sqlite"), QStringLiteral("UPDATE cloud_links SET epk = ?"),
                 CloudCrypto::base64Url(forgedCommitment));
    finish(first->account->refreshLinkAsks());
    ASSERT_EQ(first->account->linkAsks().size(), 1);
    const CloudLinkAsk ask = first->account->linkAsks().first();
    ASSERT_FALSE(failureOf(first->account->takeLinkAsk(ask)));
    ASSERT_EVENTUALLY(!second->account->linkSas().isEmpty(), 10000);

    // The new device's own hello does not match what the allowing device was given: dropped,
    // the owner is told, and nothing can be allowed.
    finish(first->account->refreshLinkAsks());
    EXPECT_TRUE(first->account->linkCheck(ask.id).isEmpty());
    EXPECT_FALSE(first->account->linkRun());
    EXPECT_TRUE(first->account->linkAsks().isEmpty());
    EXPECT_TRUE(first->toasts.last().startsWith(QStringLiteral("那台设备发来的核对信息和它的请求对不上")));
    EXPECT_TRUE(failureOf(first->account->allowLink(ask)));

    // A second request, where the service puts its matching hello in the new device's place:
    // both sides show their digits, and they differ, so the owner sees it before allowing.
    second->account->cancelLink();
    finish(second->account->retryLink());
    ASSERT_EVENTUALLY(second->account->linkWaiting(), 10000);
    serverWrites(QStringLiteral("cloud.sqlite"), QStringLiteral("UPDATE cloud_links SET epk = ? WHERE sealed IS NULL"),
                 CloudCrypto::base64Url(forgedCommitment));
    finish(first->account->refreshLinkAsks());
    ASSERT_EQ(first->account->linkAsks().size(), 1);
    const CloudLinkAsk again = first->account->linkAsks().first();
    ASSERT_FALSE(failureOf(first->account->takeLinkAsk(again)));
    ASSERT_EVENTUALLY(!second->account->linkSas().isEmpty(), 10000);
    serverWrites(QStringLiteral("relay.sqlite"), QStringLiteral("UPDATE links SET data = ? WHERE channel = 'pair/")
                                                     + again.id + QStringLiteral("/req'"),
                 forgedHello);
    const auto shown = [&] {
        finish(first->account->refreshLinkAsks());
        return !first->account->linkCheck(again.id).isEmpty();
    };
    ASSERT_EVENTUALLY(shown(), 10000);
    EXPECT_NE(first->account->linkCheck(again.id), second->account->linkSas());
    EXPECT_FALSE(second->engine->keys());
}

TEST_F(AccountServerTest, ThePromptAsksTheOwnerBeforeAllowingAndOffersOnlyDeclineWithoutAnOwnerCheck)
{
    auto owner = std::make_shared<StandInAuthenticator>();
    auto first = device();
    first->owner = owner;
    first->makeAccount(base(), &network);
    auto second = device();
    ASSERT_NO_FATAL_FAILURE(signsInFirst(*first, "sub-3", "cccc0001"));
    ASSERT_NO_FATAL_FAILURE(asksToJoin(*second, "sub-3", "cccc0002"));

    LinkPromptModel prompt;
    prompt.setAccount(first->account.get());
    prompt.setActive(true);
    ASSERT_EVENTUALLY(prompt.showing(), 10000);
    // Nothing is answered before the owner says the request is theirs.
    EXPECT_TRUE(prompt.picking());
    EXPECT_FALSE(prompt.canAllow());
    EXPECT_TRUE(second->account->linkSas().isEmpty());
    ASSERT_EQ(prompt.asks().size(), 1);
    prompt.pick(prompt.asks().first().toMap().value(QStringLiteral("id")).toString());
    ASSERT_EVENTUALLY(!second->account->linkSas().isEmpty() && prompt.canAllow(), 10000);
    EXPECT_FALSE(prompt.picking());
    EXPECT_TRUE(prompt.message().contains(second->account->linkSas()));

    // A refused owner check sends nothing and keeps the request.
    owner->answer = false;
    prompt.allow();
    ASSERT_EVENTUALLY(owner->asked == 1);
    QTest::qWait(50);
    EXPECT_TRUE(prompt.showing());
    EXPECT_TRUE(first->account->allowedNotice().isEmpty());

    // Where nobody can check the owner, only declining is offered, and it is said why.
    owner->available = false;
    EXPECT_FALSE(prompt.canAllow());
    EXPECT_TRUE(prompt.message().contains(QStringLiteral("没有身份验证服务")));
    owner->available = true;

    owner->answer = true;
    prompt.allow();
    ASSERT_EVENTUALLY(!first->account->allowedNotice().isEmpty(), 10000);
    EXPECT_FALSE(prompt.showing());
    ASSERT_EVENTUALLY(first->toasts.last().startsWith(QStringLiteral("已允许")), 10000);
    ASSERT_EVENTUALLY(!second->account->linkConfirmCode().isEmpty(), 10000);
}

// The alert over the window is made for the first request and follows it: shown while a
// request waits, gone once it is declined.
TEST_F(AccountServerTest, TheLinkAlertIsMadeForTheFirstRequestAndFollowsIt)
{
    auto first = device();
    auto second = device();
    WarningCollector warnings;
    OffscreenScene s("import QtQuick\nimport Ondrava.Account\nItem {\n id: scene\n required property var account\n"
                     " CloudLinkPrompt { anchors.fill: parent; account: scene.account; active: true }\n}\n",
                     QUrl("qrc:/account-test/LinkAlert.qml"),
                     {{"account", QVariant::fromValue<QObject *>(first->account.get())}}, QSize(600, 500));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    auto alert = [&] { return s.root->findChild<QObject *>(QStringLiteral("link-prompt")); };
    EXPECT_EQ(alert(), nullptr);

    ASSERT_NO_FATAL_FAILURE(signsInFirst(*first, "sub-5", "eeee0001"));
    ASSERT_NO_FATAL_FAILURE(asksToJoin(*second, "sub-5", "eeee0002"));
    finish(first->account->refreshLinkAsks());
    ASSERT_EQ(first->account->linkAsks().size(), 1);

    ASSERT_EVENTUALLY(alert() && alert()->property("visible").toBool());
    QQuickItem *deny = s.find("link-deny");
    ASSERT_TRUE(deny);
    QMetaObject::invokeMethod(deny, "clicked");
    ASSERT_EVENTUALLY(first->account->linkAsks().isEmpty(), 10000);
    ASSERT_EVENTUALLY(!alert()->property("visible").toBool());
    s.settle();
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A device removed from the account keeps the lock and the last bundle it saw, neither of which
// opens anything new: the circle's new key goes into the account sealed afresh at a later epoch.
// The account's other device, checking the account before it has read the key change, is asked
// for nothing and follows the change into the new circle.
TEST_F(AccountServerTest, RemovingADeviceSealsTheNewKeyAfreshAndTheOthersKeepGoing)
{
    const QString email = freshEmail();
    const QString password = QStringLiteral("long password");
    std::unique_ptr<AccountDevice> first, second, lost;
    ASSERT_NO_FATAL_FAILURE(threeDevicesOfOneAccount(email, password, first, second, lost));
    const auto bundleNow = [&] {
        const CloudUser user = finish(first->account->client().account(first->token()));
        return user.bundle.value_or(QString());
    };
    const QString kept = bundleNow();
    const auto keptInfo = CloudCrypto::bundleInfo(kept);
    ASSERT_TRUE(keptInfo);

    // Later than the sessions it ends.
    first->clock += 60'000;
    ASSERT_FALSE(failureOf(first->account->revokeDevice(lost->engine->device())));
    ASSERT_FALSE(failureOf(first->engine->removeDevice(lost->engine->device(), false)));
    ASSERT_FALSE(failureOf(first->account->refresh(false)));
    const QString published = bundleNow();
    const auto info = CloudCrypto::bundleInfo(published);
    ASSERT_TRUE(info);
    EXPECT_GT(info->epoch, keptInfo->epoch);
    EXPECT_EQ(info->fingerprint, CloudCrypto::fingerprint(first->engine->keys()->secret));
    EXPECT_NE(published, kept);
    EXPECT_TRUE(failureOf(lost->account->refresh(false)));

    ASSERT_FALSE(failureOf(second->account->refresh(false)));
    EXPECT_FALSE(second->account->needsPassword());
    EXPECT_FALSE(second->account->conflict());
    EXPECT_TRUE(second->account->keyProblem().isEmpty());
    ASSERT_TRUE(second->engine->keys());
    EXPECT_EQ(second->engine->keys()->circleId, first->engine->keys()->circleId);
    first->records.note(QStringLiteral("n1"), QStringLiteral("移除之后"));
    finish(first->engine->syncNow());
    finish(second->engine->syncNow());
    EXPECT_TRUE(second->records.hasNote(QStringLiteral("n1")));
}

// The service puts back a bundle of the format before epochs, sealed under the password's wrap
// key with a circle key of its choosing (one a removed device still holds). Both devices have
// seen bundles of version 2 for this account, so neither takes it: not at the next check, and
// not after signing in again with the password that opens it, where no choice of keys is offered.
TEST_F(AccountServerTest, AnOldFormatBundlePutBackIsRefusedAlsoAfterSigningInAgain)
{
    if (!qEnvironmentVariableIsEmpty("ONDRAVA_RELAY_TEST_DATABASE"))
        GTEST_SKIP() << "the service's rows are changed in its SQLite files";
    const QString email = freshEmail();
    const QString password = QStringLiteral("long password");
    auto first = device();
    auto second = device();
    finish(first->account->client().sendCode(email, QStringLiteral("register")));
    ASSERT_FALSE(failureOf(first->account->registerAccount(email, password, mailedCode(email), true)));
    ASSERT_FALSE(failureOf(second->account->signIn(email, password, true)));
    const QByteArray secret = first->engine->keys()->secret;
    ASSERT_EQ(second->engine->keys()->secret, secret);

    const CloudKdf kdf = finish(first->account->client().prelogin(email));
    const CloudCrypto::Keys keys = CloudCrypto::keys(password, kdf);
    const QByteArray stale = AssetCrypto::randomBytes(32);
    const QByteArray nonce = AssetCrypto::randomBytes(AssetCrypto::nonceSize);
    const QByteArray box = AssetCrypto::sealBytes(SecureBytes::copyOf(keys.wrapKey), nonce, CloudCrypto::keyBundle(stale),
                                                  QByteArray(CryptoLabels::accountBundle));
    const QString versionOne = QString::fromStdString(json{{"c", CloudCrypto::base64Url(box).toStdString()},
                                                           {"n", CloudCrypto::base64Url(nonce).toStdString()},
                                                           {"v", 1}}
                                                          .dump());
    ASSERT_EQ(CloudCrypto::openBundle(versionOne, email, keys).secret, stale);
    const QString refused = QStringLiteral("账号里的同步密钥是旧的（有人把它换回了早先的版本），没有采用。");
    const auto putBack = [&] {
        serverWrites(QStringLiteral("cloud.sqlite"), QStringLiteral("UPDATE cloud_accounts SET bundle = ?"), versionOne);
    };

    putBack();
    ASSERT_FALSE(failureOf(second->account->refresh(false)));
    EXPECT_EQ(second->account->keyProblem(), refused);
    EXPECT_EQ(second->engine->keys()->secret, secret);
    EXPECT_EQ(second->defaults.string("cloud.last"), CloudCrypto::fingerprint(secret));

    putBack();
    ASSERT_FALSE(failureOf(first->account->signOut(true, true)));
    ASSERT_FALSE(failureOf(first->account->signIn(email, password, true)));
    EXPECT_EQ(first->account->keyProblem(), refused);
    EXPECT_FALSE(first->account->conflict());
    EXPECT_FALSE(first->account->needsPassword());
    if (const auto joined = first->engine->keys()) {
        EXPECT_NE(joined->secret, stale);
    }
    // Nor is it sealed afresh under a new password, which would pass it off as the newest.
    ASSERT_FALSE(failureOf(second->account->changePassword(password, QStringLiteral("new password 2"))));
    const CloudUser after = finish(second->account->client().account(second->token()));
    ASSERT_TRUE(after.bundle);
    const auto info = CloudCrypto::bundleInfo(*after.bundle);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, 2);
    EXPECT_EQ(info->fingerprint, CloudCrypto::fingerprint(secret));
}

// After the first device removes the lost one, the relay drops its closing batches and keeps the
// old circle open: the second device would stay there, read by the removed one. The account's
// bundle, sealed anew at a higher epoch, tells it at its next pass: it says so, asks for the
// password, and with it follows into the new circle.
TEST_F(AccountServerTest, TheAccountsEpochTellsOfAKeyChangeTheRelayHides)
{
    const QString email = freshEmail();
    const QString password = QStringLiteral("long password");
    std::unique_ptr<AccountDevice> first, second, lost;
    ASSERT_NO_FATAL_FAILURE(threeDevicesOfOneAccount(email, password, first, second, lost));
    ASSERT_EVENTUALLY(!second->engine->isSyncing() && !first->engine->isSyncing(), 10000);
    const QString left = first->engine->keys()->circleId;
    const QString before = lastBatchOf(left);
    ASSERT_FALSE(before.isEmpty());

    first->clock += 60'000;
    ASSERT_FALSE(failureOf(first->account->revokeDevice(lost->engine->device())));
    ASSERT_FALSE(failureOf(first->engine->removeDevice(lost->engine->device(), false)));
    ASSERT_FALSE(failureOf(first->account->refresh(false)));
    ASSERT_NE(first->engine->keys()->circleId, left);
    hideSince(left, before);

    finish(second->engine->syncNow());
    ASSERT_EVENTUALLY(second->account->needsPassword(), 20000);
    EXPECT_EQ(second->engine->keys()->circleId, left);
    EXPECT_TRUE(second->engine->integrityAlert().contains(QStringLiteral("岚朵账号里的同步密钥已经换过")))
        << second->engine->integrityAlert().toStdString();

    ASSERT_FALSE(failureOf(second->account->unlockSync(password)));
    ASSERT_TRUE(second->engine->keys());
    EXPECT_EQ(second->engine->keys()->circleId, first->engine->keys()->circleId);
    EXPECT_FALSE(second->account->conflict());
    first->records.note(QStringLiteral("n1"), QStringLiteral("跟上之后"));
    finish(first->engine->syncNow());
    finish(second->engine->syncNow());
    EXPECT_TRUE(second->records.hasNote(QStringLiteral("n1")));
}

// The removed device gets nothing of the new key, and it kept the lock the account's bundles are
// sealed to (every device that had the password typed keeps it). With the owner's mailbox it signs
// in by an e-mailed code and seals a key of its own into the account at the next epoch: the
// other devices would see the account move on, ask for the password and follow it into a circle
// the removed device reads and writes. They follow only a key a device of their circle signed:
// put there as the removed device itself, it is refused with a word; put there in the first
// device's name without its signature, it is offered only as the choice between two circles.
// Either way the password is asked once, and the circle goes on.
TEST_F(AccountServerTest, ADeviceRemovedFromTheCircleCannotLeadTheOthersOutByTheAccount)
{
    const QString password = QStringLiteral("long password");
    for (const bool asFirst : {false, true}) {
        SCOPED_TRACE(asFirst ? "in the first device's name" : "as itself");
        const QString email = freshEmail();
        std::unique_ptr<AccountDevice> first, second, lost;
        ASSERT_NO_FATAL_FAILURE(threeDevicesOfOneAccount(email, password, first, second, lost));
        const auto firstAnchor = first->engine->ownAnchor();
        const auto lostAnchor = lost->engine->ownAnchor();
        ASSERT_TRUE(firstAnchor && lostAnchor);
        // What the removed device keeps of the account before its session ends.
        const auto lock = CloudCrypto::Lock::fromText(lost->wrap());
        ASSERT_TRUE(lock);
        first->clock += 60'000;
        ASSERT_FALSE(failureOf(first->account->revokeDevice(lost->engine->device())));
        ASSERT_FALSE(failureOf(first->engine->removeDevice(lost->engine->device(), false)));
        ASSERT_FALSE(failureOf(first->account->refresh(false)));
        const SyncKeys circle = *first->engine->keys();
        ASSERT_FALSE(failureOf(second->account->refresh(false)));
        ASSERT_EQ(second->engine->keys()->secret, circle.secret);
        finish(lost->engine->syncNow());
        EXPECT_FALSE(lost->engine->keys() && lost->engine->keys()->secret == circle.secret);
        EXPECT_TRUE(failureOf(lost->account->refresh(false)));

        // A code to the same address goes out once a minute.
        clock += 61'000;
        finish(lost->account->client().sendCode(email, QStringLiteral("login")));
        const CloudSession session =
            finish(lost->account->client().loginWithCode(email, mailedCode(email), lost->engine->device()));
        const CloudUser user = finish(lost->account->client().account(session.token));
        ASSERT_TRUE(user.bundle);
        const auto info = CloudCrypto::bundleInfo(*user.bundle);
        ASSERT_TRUE(info);
        const QByteArray own = AssetCrypto::randomBytes(32);
        const qint64 epoch = info->epoch + 1;
        CloudCrypto::BundleContent content{own, asFirst ? firstAnchor : lostAnchor, {}};
        if (!asFirst)
            content.signature = *lost->engine->deviceKeys()->sign(CloudCrypto::publisherStatement(
                email, epoch, CloudCrypto::fingerprint(own), lostAnchor->device));
        finish(lost->account->client().putBundle(
            session.token, CloudCrypto::sealBundle(email, epoch, content, *lock), user.bundleRev));

        // The second device sees the account move on, and the owner types the password it asks.
        ASSERT_FALSE(failureOf(second->account->refresh(false)));
        ASSERT_TRUE(second->account->needsPassword());
        ASSERT_FALSE(failureOf(second->account->unlockSync(password)));
        ASSERT_TRUE(second->engine->keys());
        EXPECT_EQ(second->engine->keys()->secret, circle.secret);
        if (asFirst) {
            EXPECT_TRUE(second->account->conflict());
        } else {
            EXPECT_FALSE(second->account->conflict());
            EXPECT_EQ(second->account->keyProblem(),
                      QStringLiteral("账号里的同步密钥是一台已经移除的设备放上去的，没有采用。请修改账号密码，让它再也放不上来。"));
        }
        // Not asked again at the next check, and the circle goes on.
        ASSERT_FALSE(failureOf(second->account->refresh(false)));
        EXPECT_FALSE(second->account->needsPassword());
        EXPECT_EQ(second->engine->keys()->secret, circle.secret);
        first->records.note(QStringLiteral("n1"), QStringLiteral("移除之后"));
        finish(first->engine->syncNow());
        finish(second->engine->syncNow());
        EXPECT_TRUE(second->records.hasNote(QStringLiteral("n1")));
        // The owner may still take the other circle knowingly.
        if (asFirst) {
            ASSERT_FALSE(failureOf(second->account->resolveConflict(true)));
            ASSERT_TRUE(second->account->needsPassword());
            ASSERT_FALSE(failureOf(second->account->unlockSync(password)));
            EXPECT_EQ(second->engine->keys()->secret, own);
            EXPECT_FALSE(second->account->conflict());
        }
    }
}

// The account service turned against its users opens many link requests at once, each a
// commitment to a hello of its own, beside the one the owner's new device made. Each answer
// would give it a fresh set of check digits to match against the new device's, so the old
// listing, which answered every open request by itself, gave it one try per request per
// refresh. Now nothing is answered until the owner picks one; the device answers that one
// alone and takes no other while its run is on, and a request it answered is never answered
// again: one try per pick.
TEST_F(AccountServerTest, AnOperatorOpeningManyRequestsGetsOneTryPerPick)
{
    if (!qEnvironmentVariableIsEmpty("ONDRAVA_RELAY_TEST_DATABASE"))
        GTEST_SKIP() << "the service's rows are changed in its SQLite files";
    auto first = device();
    auto second = device();
    ASSERT_NO_FATAL_FAILURE(signsInFirst(*first, "sub-7", "77770001"));
    ASSERT_NO_FATAL_FAILURE(asksToJoin(*second, "sub-7", "77770002"));
    const QString real = serverReads(QStringLiteral("cloud.sqlite"), QStringLiteral("SELECT id FROM cloud_links")).toString();
    ASSERT_EQ(real.size(), 32);

    // Fifty more under the same name, listed after the real one.
    const int decoys = 50;
    for (int i = 0; i < decoys; ++i) {
        const QByteArray hello =
            LinkHandshake::encode(LinkHello{AssetCrypto::x25519KeyPair().publicKey, QStringLiteral("c0ffee%1").arg(i, 2, 10, QLatin1Char('0')),
                                            QByteArray(32, 'm')});
        serverWritesAll(QStringLiteral("cloud.sqlite"),
                        QStringLiteral("INSERT INTO cloud_links(id, account, epk, name, platform, sealed, expires_ms) "
                                       "SELECT ?, account, ?, name, platform, NULL, expires_ms + 1 FROM cloud_links WHERE id = ?"),
                        {QString::fromLatin1(AssetCrypto::randomBytes(16).toHex()),
                         CloudCrypto::base64Url(LinkHandshake::commitment(hello)), real});
    }
    const auto answered = [&] {
        return serverReads(QStringLiteral("cloud.sqlite"), QStringLiteral("SELECT COUNT(*) FROM cloud_links WHERE sealed IS NOT NULL"))
            .toInt();
    };

    // Listed, counted, shown a page of them, and none answered.
    for (int pass = 0; pass < 3; ++pass)
        finish(first->account->refreshLinkAsks());
    EXPECT_EQ(answered(), 0);
    EXPECT_EQ(first->account->linkAskCount(), decoys + 1);
    EXPECT_EQ(first->account->linkAsks().size(), CloudAccount::shownLinkAsks);
    EXPECT_FALSE(first->account->linkRun());
    LinkPromptModel prompt;
    prompt.setAccount(first->account.get());
    EXPECT_TRUE(prompt.picking());
    EXPECT_TRUE(prompt.title().contains(QString::number(decoys + 1)));
    EXPECT_TRUE(prompt.message().contains(QString::number(decoys + 1)));
    EXPECT_TRUE(second->account->linkSas().isEmpty());

    // The owner picks the one they started: it alone is answered, and no other while it runs.
    const CloudLinkAsk ask = first->account->linkAsks().first();
    ASSERT_EQ(ask.id, real);
    const CloudLinkAsk decoy = first->account->linkAsks().last();
    ASSERT_FALSE(failureOf(first->account->takeLinkAsk(ask)));
    EXPECT_EQ(answered(), 1);
    EXPECT_TRUE(failureOf(first->account->takeLinkAsk(decoy)));
    EXPECT_EQ(answered(), 1);
    ASSERT_EVENTUALLY(!second->account->linkSas().isEmpty(), 10000);
    ASSERT_EVENTUALLY(
        [&] {
            finish(first->account->refreshLinkAsks());
            return !first->account->linkCheck(ask.id).isEmpty();
        }(),
        10000);
    EXPECT_EQ(first->account->linkCheck(ask.id), second->account->linkSas());
    EXPECT_EQ(answered(), 1);
    ASSERT_FALSE(failureOf(first->account->allowLink(ask)));
    ASSERT_EVENTUALLY(!second->account->linkConfirmCode().isEmpty(), 10000);
    finish(second->account->confirmLink(true));
    ASSERT_TRUE(second->engine->keys());
    EXPECT_EQ(second->engine->keys()->secret, first->engine->keys()->secret);

    // The run is over and nothing else was answered; the answered request is never offered again.
    for (int pass = 0; pass < 3; ++pass)
        finish(first->account->refreshLinkAsks());
    EXPECT_EQ(answered(), 1);
    EXPECT_EQ(first->account->linkAskCount(), decoys);
    for (const CloudLinkAsk &listed : first->account->linkAsks())
        EXPECT_NE(listed.id, real);
}
