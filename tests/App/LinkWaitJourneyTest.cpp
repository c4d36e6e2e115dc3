// A device signed in to an account without a password waits for one of the account's devices
// to let it in: the card with the code to compare shows in the welcome's steps and, once past
// the welcome, on the account page's sync section, once. Against the project's own server on
// 127.0.0.1, with Google ID tokens signed by a key the test serves as the provider's.
#include "AppContainer.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "CloudAccount.h"
#include "CloudClient.h"
#include "CloudCrypto.h"
#include "CloudServer.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "RelayServer.h"
#include "RelayWithCloud.h"
#include "TestSigningKey.h"
#include "UserPreferences.h"

#include <QCryptographicHash>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

using namespace Journey;

namespace {

using json = nlohmann::json;

class LinkWaitJourneyTest : public MainWindowJourney
{
protected:
    void SetUp() override
    {
        MainWindowJourney::SetUp();
        keyServer.route(QStringLiteral("/keys"), [this] {
            return QHttpServerResponse("application/json",
                                       QByteArray::fromStdString(json{{"keys", json::array({providerKey.jwk()})}}.dump()));
        });
        ASSERT_TRUE(keyListener.listen(QHostAddress::LocalHost, 0));
        keyServer.bind(&keyListener);
        RelayServer::Options relayOptions;
        relayOptions.database = dir.filePath(QStringLiteral("relay.sqlite"));
        relayOptions.port = 0;
        CloudServer::Options cloudOptions;
        cloudOptions.database = dir.filePath(QStringLiteral("cloud.sqlite"));
        cloudOptions.mail.folder = dir.filePath(QStringLiteral("mail"));
        cloudOptions.providers = {{QStringLiteral("google"),
                                   QUrl(QStringLiteral("http://127.0.0.1:%1/keys").arg(keyListener.serverPort())),
                                   {QStringLiteral("https://accounts.google.com")},
                                   {QStringLiteral("google-client")}}};
        ASSERT_TRUE(startRelayWithCloud(relayOptions, cloudOptions, relay, cloud));
        // One server answers the account and the relay: the relay address follows the cloud's.
        appDefaults().setValue(QStringLiteral("cloud_base_url"), base());
        accountWithAnotherDevice();
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(relay->port()); }

    CloudSession googleSession(const std::string &device)
    {
        const std::string raw = "raw-nonce-" + device + "-0123456789012345678901234";
        const std::string hashed =
            QCryptographicHash::hash(QByteArray::fromStdString(raw), QCryptographicHash::Sha256).toHex().toStdString();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const json claims{{"iss", "https://accounts.google.com"}, {"aud", "google-client"}, {"sub", "sub-1"},
                          {"iat", now}, {"exp", now + 3600}, {"nonce", hashed}};
        const CloudClient client(CloudClient::baseFromSetting(base()), &network);
        return QCoro::waitFor(client.oauth(json{{"provider", "google"}, {"idToken", providerKey.sign(claims)},
                                                {"state", nullptr}, {"nonce", raw}, {"authCode", nullptr},
                                                {"device", device}}));
    }

    // The account's first device keeps its circle: the account holds only the circle's
    // fingerprint, so a new device asks that one for the secret.
    void accountWithAnotherDevice()
    {
        const CloudSession first = googleSession("aaaa0001");
        const CloudClient client(CloudClient::baseFromSetting(base()), &network);
        QCoro::waitFor(client.putBundle(first.token, CloudCrypto::fingerprintBundle(QByteArray(32, '\x05'), 1),
                                        first.account.bundleRev));
    }

    // The application with its window up and active; the welcome is still to be gone through.
    void open(bool onboarded)
    {
        auto container = inMemoryContainer();
        ASSERT_TRUE(container);
        container->preferences().setOnboarded(onboarded);
        ASSERT_NO_FATAL_FAILURE(MainWindowJourney::open(std::move(container)));
    }

    // Signed in on this device as the Google sign-in ends: the account check asks for a link.
    void signIn()
    {
        CloudAccount &account = app->container().cloudAccount();
        account.adoptSocial(googleSession("bbbb0002"));
        ASSERT_EVENTUALLY(account.linkWaiting(), 10000);
    }

    int shownCount(const QString &name) const
    {
        int count = 0;
        const auto walk = [&](auto &self, QQuickItem *at) -> void {
            if (!at->isVisible())
                return;
            if (at->objectName() == name && drawn(at))
                ++count;
            for (QQuickItem *child : at->childItems())
                self(self, child);
        };
        walk(walk, window->contentItem());
        return count;
    }

    LanguageOverride chinese{QStringLiteral("zh")};
    QTemporaryDir dir;
    TestSigningKey providerKey;
    QHttpServer keyServer;
    QTcpServer keyListener;
    std::unique_ptr<RelayServer> relay;
    std::unique_ptr<CloudServer> cloud;
    QNetworkAccessManager network;
};

} // namespace

TEST_F(LinkWaitJourneyTest, TheWelcomeShowsTheWaitInEachStepUntilItIsCancelled)
{
    open(false);
    ASSERT_EVENTUALLY(shown(window, QStringLiteral("welcome-account-intro")) != nullptr, 3000);
    signIn();

    // Step 1, signed in: the card under the account, with nothing to compare yet.
    ASSERT_EVENTUALLY(shown(window, QStringLiteral("welcome-account-signed-in")) && shown(window, QStringLiteral("link-wait")),
                      5000);
    EXPECT_EQ(shown(window, QStringLiteral("link-wait-sas"))->property("text").toString(), QStringLiteral("······"));
    QQuickItem *next = shown(window, QStringLiteral("welcome-next"));
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(click(window, next));

    // Step 2, once the profile wait is over: the card is still there, and cancels the wait.
    ASSERT_EVENTUALLY(shown(window, QStringLiteral("field-你的昵称")) != nullptr, 10000);
    ASSERT_EVENTUALLY(shown(window, QStringLiteral("link-wait")) != nullptr, 3000);
    EXPECT_EQ(shownCount(QStringLiteral("link-wait")), 1);
    QQuickItem *cancel = shown(window, QStringLiteral("link-cancel"));
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(click(window, cancel));
    ASSERT_EVENTUALLY(shown(window, QStringLiteral("link-wait")) == nullptr, 3000);
    EXPECT_FALSE(app->container().cloudAccount().linkWaiting());
}

TEST_F(LinkWaitJourneyTest, TheAccountPageShowsTheWaitOnceBesideTheStartingSync)
{
    open(true);
    signIn();
    // Settings, then the account row, as the user goes there.
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("sidebar-settings"))));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("account-row"))));
    QQuickItem *section = nullptr;
    ASSERT_EVENTUALLY((section = shown(window, QStringLiteral("sync-section"))) && shown(window, QStringLiteral("link-wait")),
                      5000);
    ASSERT_NE(shown(window, QStringLiteral("sync-starting")), nullptr);
    EXPECT_EQ(shownCount(QStringLiteral("link-wait")), 1);
    QQuickItem *card = shown(window, QStringLiteral("link-wait"));
    EXPECT_TRUE(section->isAncestorOf(card)) << "the card stands in the sync section's starting face";
}
