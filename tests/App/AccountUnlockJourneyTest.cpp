// A device signed in by an e-mail code to an account with a password: the account page shows
// the password form alone, not the sync section's starting face with its retry, and while the
// password opens the circle's key and the device joins, the form says how far it has come.
// Against the project's own server on 127.0.0.1; the account's first device is a bare account
// and engine of its own.
#include "AccountFixture.h"
#include "AppContainer.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "CloudAccount.h"
#include "CloudServer.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "MailedCode.h"
#include "OndravaApplication.h"
#include "RelayServer.h"
#include "RelayWithCloud.h"
#include "SyncEngine.h"
#include "UserPreferences.h"

#include <QNetworkAccessManager>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUuid>

using namespace Journey;

namespace {

class AccountUnlockJourneyTest : public MainWindowJourney
{
protected:
    void SetUp() override
    {
        MainWindowJourney::SetUp();
        RelayServer::Options relayOptions;
        relayOptions.database = dir.filePath(QStringLiteral("relay.sqlite"));
        relayOptions.port = 0;
        CloudServer::Options cloudOptions;
        cloudOptions.database = dir.filePath(QStringLiteral("cloud.sqlite"));
        cloudOptions.mail.folder = dir.filePath(QStringLiteral("mail"));
        // A code a minute after another to the same address: the service's clock moves on.
        cloudOptions.clock = [this] { return QDateTime::currentMSecsSinceEpoch() + clockAhead; };
        ASSERT_TRUE(startRelayWithCloud(relayOptions, cloudOptions, relay, cloud));
        appDefaults().setValue(QStringLiteral("cloud_base_url"), base());
    }
    void TearDown() override
    {
        first.reset();
        MainWindowJourney::TearDown();
        appDefaults().remove(QStringLiteral("cloud_base_url"));
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(relay->port()); }
    QString code(const QString &email) const { return mailedCode(dir.filePath(QStringLiteral("mail")), email); }

    const QString password = QStringLiteral("long password 1");
    LanguageOverride chinese{QStringLiteral("zh")};
    QTemporaryDir dir;
    std::unique_ptr<RelayServer> relay;
    std::unique_ptr<CloudServer> cloud;
    QNetworkAccessManager network;
    std::unique_ptr<AccountDevice> first;
    qint64 clockAhead = 0;
};

} // namespace

TEST_F(AccountUnlockJourneyTest, AfterACodeSignInThePasswordFormStandsAloneAndTellsTheJoin)
{
    const QString email = QStringLiteral("u.") + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral("@example.org");
    first = std::make_unique<AccountDevice>(base(), &network, base());
    ASSERT_FALSE(failureOf(first->account->client().sendCode(email, QStringLiteral("register"))));
    ASSERT_FALSE(failureOf(first->account->registerAccount(email, password, code(email), true)));
    ASSERT_TRUE(first->engine->isEnabled());

    auto container = inMemoryContainer();
    ASSERT_TRUE(container);
    container->preferences().setOnboarded(true);
    ASSERT_NO_FATAL_FAILURE(open(std::move(container)));
    CloudAccount &account = app->container().cloudAccount();
    clockAhead = 61'000;
    ASSERT_FALSE(failureOf(account.client().sendCode(email, QStringLiteral("login"))));
    ASSERT_FALSE(failureOf(account.signInWithCode(email, code(email), true)));
    ASSERT_TRUE(account.needsPassword());
    ASSERT_FALSE(app->container().syncEngine().isEnabled());

    ASSERT_TRUE(click(window, waitShown(QStringLiteral("sidebar-settings"))));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("account-row"))));
    QQuickItem *unlock = waitShown(QStringLiteral("account-unlock"));
    ASSERT_NE(unlock, nullptr);
    // Nothing happens before the password is typed: no sync spinning, nothing to retry.
    EXPECT_EQ(shown(window, QStringLiteral("sync-starting")), nullptr);
    EXPECT_EQ(shown(window, QStringLiteral("sync-retry")), nullptr);

    QQuickItem *field = waitShown(QStringLiteral("account-unlock-password"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(fill(window, field->findChild<QQuickItem *>(QStringLiteral("field-密码")), password));
    ASSERT_TRUE(unlock->isEnabled());
    ASSERT_TRUE(click(window, unlock));
    ASSERT_EVENTUALLY(shown(window, QStringLiteral("account-unlock-progress")) != nullptr
                          || app->container().syncEngine().isEnabled(),
                      10000);
    EXPECT_EQ(shown(window, QStringLiteral("sync-retry")), nullptr) << "the join under way is told, not retried";
    ASSERT_EVENTUALLY(app->container().syncEngine().isEnabled() && !account.needsPassword()
                          && shown(window, QStringLiteral("account-unlock-progress")) == nullptr,
                      30000);
    ASSERT_EVENTUALLY(shown(window, QStringLiteral("sync-section")) != nullptr, 5000);
    EXPECT_EQ(app->container().syncEngine().keys()->circleId, first->engine->keys()->circleId);
}
