/*
 * Follows a link from another device through its age check, the owner's confirmation and the
 * sending to the result, and then from the link router to the sheet on screen. ConnectDeviceModel
 * gets its services before start(), which leads to "confirm" or straight to "done"; join() and
 * retry() send, and scanAgain() goes back to "input". FakeScreens supplies the time and the
 * owner's answer and records the questions and engine calls, which is how the tests tell a send
 * from a refusal.
 */
#include "SyncScreensFakes.h"

#include "AppLanguage.h"
#include "AppLinks.h"
#include "AppRouter.h"
#include "ConnectDeviceModel.h"
#include "Eventually.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The channel and key are fixed filler of 16 and 32 bytes; the tests vary only the name and the
// time. An empty issued stands for a link without a time.
LinkRequest request(const QString &name, std::optional<QDateTime> issued)
{
    LinkRequest link;
    link.channel = QByteArray(16, '\x02');
    link.peerKey = QByteArray(32, '\x03');
    link.deviceName = name;
    link.issuedAt = issued;
    return link;
}

} // namespace

// Members are built in order, so the language is set before the fakes exist. Each test gets new
// fakes whose records start out empty.
class JoinAndConnectTest : public OndravaTest
{
protected:
    LanguageOverride chinese{QStringLiteral("zh")};
    FakeScreens screens;
};

// Start check: 420 s old opens the question, 421 s is expired without a send; so is a link
// more than a minute ahead of this clock, and one without a time.
TEST_F(JoinAndConnectTest, ConnectStartsByTheLinkAge)
{
    const struct
    {
        // Age in seconds: negative means ahead of the clock, empty means the link has no time.
        std::optional<qint64> age;
        const char *phase;
    } cases[] = {{420, "confirm"}, {421, "done"}, {std::nullopt, "done"}, {-60, "confirm"}, {-61, "done"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.age.value_or(-9999));
        std::optional<QDateTime> issued;
        if (c.age)
            issued = screens.now.addSecs(-*c.age);
        ConnectDeviceModel connect(request({}, issued));
        connect.setServices(screens.services.get());
        connect.start();
        EXPECT_EQ(connect.phase(), QString::fromLatin1(c.phase));
        if (connect.phase() == u"done") {
            EXPECT_EQ(connect.result(), QStringLiteral("expired"));
        }
        // The request has no name, so a general phrase stands in for it, on expired links too.
        EXPECT_EQ(connect.name(), QStringLiteral("这台新设备"));
    }
    // Not even the links that reach the question send anything; start() only asks, and sending
    // waits for join().
    EXPECT_TRUE(screens.engine.calls.isEmpty());
}

TEST_F(JoinAndConnectTest, ConnectSendsAfterTheOwnerAndRetriesWithoutAsking)
{
    ConnectDeviceModel connect(request(QStringLiteral("新电脑"), screens.now));
    connect.setServices(screens.services.get());
    connect.start();
    // A refusal leaves the phase at "confirm", so join() can be called again. The question itself
    // was still put and recorded.
    screens.ownerConfirms = false;
    connect.join();
    EXPECT_EQ(connect.phase(), QStringLiteral("confirm"));
    EXPECT_EQ(screens.reasons, QStringList{u"把『新电脑』加入同步圈"_qs});
    screens.ownerConfirms = true;
    // The engine's own text for a failure is expected to reach message() unchanged.
    screens.engine.linkResult = {LinkSendResult::failed, QStringLiteral("同步密钥正在更新，请稍后再试")};
    connect.join();
    EXPECT_EQ(connect.phase(), QStringLiteral("done"));
    EXPECT_EQ(connect.result(), QStringLiteral("failed"));
    EXPECT_EQ(connect.message(), QStringLiteral("同步密钥正在更新，请稍后再试"));
    screens.engine.linkResult = {LinkSendResult::used, {}};
    connect.retry();
    EXPECT_EQ(screens.reasons.size(), 2) << "a retry does not ask again";
    EXPECT_EQ(connect.result(), QStringLiteral("used"));
    connect.scanAgain();
    EXPECT_EQ(connect.phase(), QStringLiteral("input"));
    // One send comes from the confirmed join() and one from retry(). Neither the refused join()
    // nor scanAgain() adds any.
    EXPECT_EQ(screens.engine.calls.count(u"sendLink 新电脑"_qs), 2);

    screens.engine.circle.reset();
    EXPECT_FALSE(connect.syncOn());
}

// Device links go to the router's linking field and the sheet in the main window's host opens
// for them. A link with a circle's secret itself is taken by nothing: any page could make one.
TEST_F(JoinAndConnectTest, LinksReachTheirSheets)
{
    AppRouter router;
    AppLinks links;
    // Only the link prefix is accepted here, so other addresses yield nothing and routeURL()
    // returns false for them.
    SyncScreens::registerLinkParsers(links, router, [](const QString &text) -> std::optional<LinkRequest> {
        if (!text.startsWith(u"ondrava://link?"))
            return std::nullopt;
        return request(QStringLiteral("新电脑"), std::nullopt);
    });
    SyncScreens::Deps config;
    // These are plain pointers to fixture members and to the router declared above, all of which
    // outlive services.
    config.engine = &screens.engine;
    config.router = &router;
    config.clock = &screens.clock;
    config.toasts = &screens.toasts;
    // Issued at the fakes' current time, so its age is 0 and the question can open; a request
    // without a time would start as expired.
    config.parseLink = [this](const QString &) {
        return std::optional<LinkRequest>(request(QStringLiteral("新电脑"), screens.now));
    };
    SyncScreens services(config);

    const QString pairLink = QStringLiteral("ondrava://pair?v=1&k=") + QString::fromLatin1(QByteArray(32, '\x07').toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // Declared outside the block so that it outlives the scene: warnings raised while the QML is
    // being destroyed are counted as well.
    WarningCollector warnings;
    {
        OffscreenScene s("import QtQuick\nimport Ondrava.Sync\nItem { required property var services\n"
                         "SyncSheets { anchors.fill: parent; services: parent.services } }",
                         QUrl(QStringLiteral("qrc:/sync-screens-test/Sheets.qml")),
                         {{QStringLiteral("services"), QVariant::fromValue(&services)}}, QSize(800, 900));
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        EXPECT_FALSE(links.routeURL(QStringLiteral("ondrava://elsewhere?x=1")));
        EXPECT_FALSE(links.routeURL(pairLink));
        EXPECT_FALSE(router.linking());

        EXPECT_TRUE(links.routeURL(QStringLiteral("ondrava://link?v=1")));
        ASSERT_TRUE(router.linking());
        s.settle(60);
        ASSERT_TRUE(s.find(u"link-confirm"_qs));
        EXPECT_TRUE(s.find(u"link-confirm"_qs)->isVisible());
        services.closeLinking();
        s.settle(60);
        // A closed sheet may be gone or merely hidden, and both pass. The first lookup also keeps
        // isVisible() from being called on null.
        EXPECT_FALSE(s.find(u"link-confirm"_qs) && s.find(u"link-confirm"_qs)->isVisible());
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}
