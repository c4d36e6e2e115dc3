#include "SyncScreensFakes.h"

#include "AppLanguage.h"
#include "AppLinks.h"
#include "AppRouter.h"
#include "ConnectDeviceModel.h"
#include "Eventually.h"
#include "JoinConfirmModel.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

SyncKeys circle(char byte)
{
    return *SyncKeys::fromSecret(QByteArray(32, byte));
}

LinkRequest request(const QString &name, std::optional<QDateTime> issued)
{
    return LinkRequest{QByteArray(16, '\x02'), QByteArray(32, '\x03'), name, issued};
}

} // namespace

class JoinAndConnectTest : public OndravaTest
{
protected:
    LanguageOverride chinese{QStringLiteral("zh")};
    FakeScreens screens;
};

// The owner is asked, naming the circle, before anything is joined; the joined state lasts
// 1.5 s, then the mark, the toast and the close.
TEST_F(JoinAndConnectTest, JoinAsksTheOwnerThenJoinsAndMarksThisDevice)
{
    QStringList marks;
    SyncScreens::Config config;
    config.engine = &screens.engine;
    config.now = [this] { return screens.now; };
    config.toast = [this](const QString &text) { screens.toasts << text; };
    bool confirm = false;
    config.authenticate = [&](const QString &reason, QObject *, std::function<void(bool)> done) {
        screens.reasons << reason;
        done(confirm);
    };
    config.markJustJoined = [&](const QString &list, const QString &key) { marks << list + u':' + key; };
    int reschedules = 0;
    config.reschedule = [&] { ++reschedules; };
    SyncScreens services(config);

    screens.engine.enabled = false;
    screens.engine.circle.reset();
    screens.engine.localData = true;
    JoinConfirmModel join(circle('\x07'));
    join.setServices(&services);
    EXPECT_FALSE(join.hasData().isValid());
    EXPECT_EQ(join.title().toString(), QStringLiteral("加入同步圈"));
    join.appeared();
    EXPECT_TRUE(join.hasData().toBool());
    EXPECT_EQ(join.title().toString(), QStringLiteral("这台设备上已经有数据"));
    EXPECT_FALSE(join.inOtherCircle());

    join.join(true);
    EXPECT_EQ(screens.reasons, QStringList{QStringLiteral("加入编号为 %1 的同步圈").arg(circle('\x07').circleId.left(8))});
    EXPECT_TRUE(screens.engine.calls.isEmpty()) << "a refused owner check joins nothing";

    confirm = true;
    int closes = 0;
    QList<bool> dones;
    QObject::connect(&join, &JoinConfirmModel::closeRequested, [&] { ++closes; });
    QObject::connect(&join, &JoinConfirmModel::done, [&](bool joined) { dones << joined; });
    join.join(true);
    EXPECT_EQ(screens.engine.calls, (QStringList{QStringLiteral("join %1 1").arg(circle('\x07').circleId.left(8)), u"pathMonitor"_qs}));
    EXPECT_EQ(reschedules, 1);
    EXPECT_EQ(join.joinedNote(), QStringLiteral("已加入，两边的数据正在合并"));
    EXPECT_FALSE(join.title().isValid());
    EXPECT_EQ(closes, 0);
    ASSERT_EVENTUALLY_EQ(closes, 1);
    EXPECT_EQ(marks, QStringList{u"devices:self"_qs});
    EXPECT_EQ(screens.toasts, QStringList{u"已加入，两边的数据正在合并"_qs});
    EXPECT_EQ(dones, QList<bool>{true});
}

TEST_F(JoinAndConnectTest, JoinThatFailsClosesWithTheEngineError)
{
    screens.engine.joinError = QStringLiteral("网络错误：timeout");
    JoinConfirmModel join(circle('\x07'));
    join.setServices(screens.services.get());
    EXPECT_TRUE(join.inOtherCircle());
    int closes = 0;
    QObject::connect(&join, &JoinConfirmModel::closeRequested, [&] { ++closes; });
    join.join(false);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(join.joinedNote().isEmpty());
    EXPECT_EQ(screens.toasts, QStringList{u"网络错误：timeout"_qs});

    JoinConfirmModel same(*screens.engine.circle);
    same.setServices(screens.services.get());
    EXPECT_TRUE(same.alreadyIn());
    EXPECT_FALSE(same.inOtherCircle());
}

// Start check: 420 s old opens the question, 421 s is expired without a send; so is a link
// more than a minute ahead of this clock. No time at all opens the question.
TEST_F(JoinAndConnectTest, ConnectStartsByTheLinkAge)
{
    const struct
    {
        std::optional<qint64> age;
        const char *phase;
    } cases[] = {{420, "confirm"}, {421, "done"}, {std::nullopt, "confirm"}, {-60, "confirm"}, {-61, "done"}};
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
        EXPECT_EQ(connect.name(), QStringLiteral("这台新设备"));
    }
    EXPECT_TRUE(screens.engine.calls.isEmpty());
}

TEST_F(JoinAndConnectTest, ConnectSendsAfterTheOwnerAndRetriesWithoutAsking)
{
    ConnectDeviceModel connect(request(QStringLiteral("新电脑"), screens.now));
    connect.setServices(screens.services.get());
    connect.start();
    screens.ownerConfirms = false;
    connect.join();
    EXPECT_EQ(connect.phase(), QStringLiteral("confirm"));
    EXPECT_EQ(screens.reasons, QStringList{u"把『新电脑』加入同步圈"_qs});
    screens.ownerConfirms = true;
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
    EXPECT_EQ(screens.engine.calls.count(u"sendLink 新电脑"_qs), 2);

    screens.engine.circle.reset();
    EXPECT_FALSE(connect.syncOn());
}

// Pairing links go to the router's pairing field, device links to its linking field; the
// sheets in the main window's host open for them and close the field.
TEST_F(JoinAndConnectTest, LinksReachTheirSheets)
{
    AppRouter router;
    AppLinks links;
    SyncScreens::registerLinkParsers(links, router, [](const QString &text) -> std::optional<LinkRequest> {
        if (!text.startsWith(u"ondrava://link?"))
            return std::nullopt;
        return request(QStringLiteral("新电脑"), std::nullopt);
    });
    SyncScreens::Config config;
    config.engine = &screens.engine;
    config.router = &router;
    config.now = [this] { return screens.now; };
    config.toast = [this](const QString &text) { screens.toasts << text; };
    config.parseLink = [](const QString &) { return std::optional<LinkRequest>(request(QStringLiteral("新电脑"), std::nullopt)); };
    SyncScreens services(config);

    const QString pairLink = QStringLiteral("ondrava://pair?v=1&k=") + QString::fromLatin1(QByteArray(32, '\x07').toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    WarningCollector warnings;
    {
        OffscreenScene s("import QtQuick\nimport Ondrava.Sync\nItem { required property var services\n"
                         "SyncSheets { anchors.fill: parent; services: parent.services } }",
                         QUrl(QStringLiteral("qrc:/sync-screens-test/Sheets.qml")),
                         {{QStringLiteral("services"), QVariant::fromValue(&services)}}, QSize(800, 900));
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        EXPECT_FALSE(links.routeURL(QStringLiteral("ondrava://elsewhere?x=1")));
        ASSERT_TRUE(links.routeURL(pairLink));
        ASSERT_TRUE(router.pairing());
        EXPECT_EQ(router.pairing()->secret, QByteArray(32, '\x07'));
        s.settle(60);
        ASSERT_TRUE(s.find(u"join-choices"_qs));
        EXPECT_TRUE(s.find(u"join-circle-number"_qs)->isVisible());
        ASSERT_TRUE(s.find(u"join-plain"_qs));
        EXPECT_TRUE(s.find(u"join-plain"_qs)->isVisible());
        EXPECT_TRUE(s.find(u"join-plain"_qs)->isEnabled()) << "enabled once the records were checked";
        services.closePairing();
        s.settle(60);
        EXPECT_FALSE(s.find(u"join-plain"_qs) && s.find(u"join-plain"_qs)->isVisible());

        EXPECT_TRUE(links.routeURL(QStringLiteral("ondrava://link?v=1")));
        ASSERT_TRUE(router.linking());
        s.settle(60);
        ASSERT_TRUE(s.find(u"link-confirm"_qs));
        EXPECT_TRUE(s.find(u"link-confirm"_qs)->isVisible());
        services.closeLinking();
        s.settle(60);
        EXPECT_FALSE(s.find(u"link-confirm"_qs) && s.find(u"link-confirm"_qs)->isVisible());
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}
