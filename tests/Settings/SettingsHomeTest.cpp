#include "AppLanguage.h"
#include "Eventually.h"
#include "ProfileEntry.h"
#include "QmlTestHelpers.h"
#include "Region.h"
#include "SettingsFixture.h"
#include "SettingsHomeModel.h"
#include "SecretStore.h"
#include "ServiceKeys.h"
#include "StoredRegion.h"
#include "SettingsScreens.h"
#include "StandInAuthenticator.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QTimer>

namespace {

class SettingsHomeTest : public OndravaTest
{
};

TEST_F(SettingsHomeTest, ModelRowFollowsTheActiveServiceAndItsKey)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    SettingsRig rig;
    SettingsHomeModel home(rig.environment());
    EXPECT_FALSE(home.modelKeyed());
    EXPECT_EQ(home.modelSubtitle(), "未配置");
    EXPECT_EQ(home.modelTrailing(), "去配置");

    const QString id = rig.services.activeProvider();
    ASSERT_TRUE(rig.services.saveProvider(id, QStringLiteral("sk-test")));
    rig.services.saveModel(id, QStringLiteral("m-1"));
    ASSERT_TRUE(home.modelKeyed());
    const auto provider = rig.services.provider(id);
    ASSERT_TRUE(provider);
    EXPECT_EQ(home.modelSubtitle(), provider->name + " · " + rig.services.model());
    EXPECT_EQ(home.modelTrailing(), "已连接");
    {
        LanguageOverride english(QStringLiteral("en"));
        EXPECT_TRUE(home.modelSubtitle().startsWith(provider->nameEn + " · "));
    }
}

// A key kept in a locked keyring is there, but nothing goes out with it: the row says the
// keyring is locked, not that the service is connected.
TEST_F(SettingsHomeTest, AKeyInALockedKeyringIsNotConnected)
{
    // The desktop keyring as an automatic login leaves it: the key is listed, its secret refused.
    class LockedWithKey : public SecretStore
    {
    public:
        Read read(const QString &, const QString &) override { return {}; }
        bool store(const QString &, const QString &, const QString &) override { return false; }
        bool remove(const QString &, const QString &) override { return false; }
        std::optional<QStringList> accounts(const QString &) override { return std::nullopt; }
        std::optional<Status> exists(const QString &, const QString &) override { return Status::ok; }
        std::optional<bool> locked(const QString &) override { return true; }
        QString errorString() const override { return QStringLiteral("locked"); }
        bool blocks() const override { return false; }
    };
    LanguageOverride chinese(QStringLiteral("zh"));
    SettingsRig rig;
    SettingsHomeModel home(rig.environment());
    ServiceKeys::shared().setStore(std::make_shared<LockedWithKey>());
    ASSERT_EVENTUALLY(home.modelKeyed() && rig.services.keyringLocked());
    EXPECT_EQ(home.modelTrailing(), QStringLiteral("钥匙串已锁定"));
    ServiceKeys::shared().setStore(nullptr);
}

TEST_F(SettingsHomeTest, PushAndAccountSummaries)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    struct Case
    {
        bool brief, care;
        const char *subtitle;
    };
    for (const Case &c : {Case{true, true, "每日简报 · 主动关怀"}, Case{false, true, "主动关怀"},
                          Case{true, false, "每日简报"}, Case{false, false, "仅到期提醒"}}) {
        SCOPED_TRACE(c.subtitle);
        SettingsRig rig;
        rig.settings.setPushBriefing(c.brief);
        rig.settings.setProactiveCare(c.care);
        EXPECT_EQ(SettingsHomeModel(rig.environment()).pushSubtitle(), QString::fromUtf8(c.subtitle));
    }

    struct Account
    {
        std::optional<QString> email;
        bool enabled, failed;
        int others;
        const char *subtitle;
        bool alert;
        const char *footer;
    };
    const QString mail = QStringLiteral("a@example.org");
    for (const Account &c : {
             Account{std::nullopt, true, true, 2, "登录后多设备同步，并可使用云端模型", true, "数据保存在本机，设备间加密同步"},
             Account{mail, false, true, 2, "a@example.org", false, "所有数据仅保存在本机"},
             Account{mail, true, false, 0, "a@example.org", false, "数据保存在本机，设备间加密同步"},
             Account{mail, true, false, 1, "a@example.org · 2 台设备同步中", false, "数据保存在本机，设备间加密同步"},
         }) {
        SCOPED_TRACE(c.subtitle);
        SettingsRig rig;
        SettingsDeps env = rig.environment();
        env.accountEmail = [&] { return c.email; };
        env.syncEnabled = [&] { return c.enabled; };
        env.syncFailed = [&] { return c.failed; };
        env.syncDeviceCount = [&] { return c.others; };
        SettingsHomeModel home(env);
        EXPECT_EQ(home.accountSubtitle(), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(home.accountAlert(), c.alert);
        EXPECT_EQ(home.dataLine(), QString::fromUtf8(c.footer));
    }
}

TEST_F(SettingsHomeTest, RegionChoiceIsStoredAsAProfileEntryEvenWhenAutomatic)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    SettingsRig rig;
    const StoredRegion stored(*rig.store);
    SettingsHomeModel home(rig.environment());
    const QString automatic = Region::label(QStringLiteral("zh"));
    EXPECT_EQ(home.region(), "");
    EXPECT_EQ(home.regionLabel(), automatic);
    EXPECT_EQ(home.regionOptions().size(), 4);

    home.selectRegion(QStringLiteral("us"));
    EXPECT_EQ(home.region(), "us");
    EXPECT_EQ(home.regionLabel(), "美国");
    EXPECT_EQ(stored.current(), Region::us) << "the region read follows the choice";

    // A value that is no tag reads as automatic.
    rig.store->setProfile(QStringLiteral("app_region"), QStringLiteral("jp"));
    rig.store->save();
    EXPECT_EQ(home.region(), "");
    EXPECT_EQ(home.regionLabel(), automatic);

    home.selectRegion(QString());
    const auto entry =
        rig.store->first<ProfileEntry>(ProfileEntry::q(ProfileEntry::f_key) == QStringLiteral("app_region"));
    ASSERT_TRUE(entry) << "automatic is stored, not deleted";
    EXPECT_EQ(entry->value(), "");
}

TEST_F(SettingsHomeTest, OneUpdateCheckAtATime)
{
    SettingsRig rig;
    SettingsDeps env = rig.environment();
    int checks = 0;
    env.checkForUpdates = [&checks]() -> QCoro::Task<void> {
        ++checks;
        QTimer timer;
        timer.start(50);
        co_await timer;
    };
    SettingsHomeModel home(env);
    home.checkForUpdates();
    EXPECT_TRUE(home.checking());
    home.checkForUpdates();
    EXPECT_EQ(checks, 1);
    ASSERT_EVENTUALLY(!home.checking());
    home.checkForUpdates();
    EXPECT_EQ(checks, 2);
    ASSERT_EVENTUALLY(!home.checking());
}

TEST_F(SettingsHomeTest, LanguageRowExplainsTheStepWhereTheDesktopHasNoPage)
{
    SettingsRig rig;
    SettingsDeps env = rig.environment();
    bool opened = false;
    env.openLanguageSettings = [&opened] { return opened; };
    SettingsHomeModel home(env);
    home.openLanguageSettings();
    EXPECT_EQ(rig.toasts.shown.size(), 1);
    opened = true;
    home.openLanguageSettings();
    EXPECT_EQ(rig.toasts.shown.size(), 1);

    home.copyAskCommand();
    ASSERT_EQ(rig.copied.size(), 1);
    EXPECT_TRUE(rig.copied.first().startsWith("ondrava ask \""));
}

TEST_F(SettingsHomeTest, HomeLoadsOffscreenAndItsRowsAct)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    WarningCollector warnings;
    SettingsRig rig;
    SettingsScreens screens(rig.environment());
    QObject *model = screens.home();
    SettingsView view(QStringLiteral("SettingsHomeScreen {}"),
                      {{"model", QVariant::fromValue(model)},
                       {"settings", QVariant::fromValue<QObject *>(&rig.settings)}});
    ASSERT_TRUE(view.item) << view.errors.toStdString();
    for (const char *name : {"settings-model", "settings-push", "account-row", "settings-data"}) {
        QObject *row = view.find(QString::fromLatin1(name));
        ASSERT_TRUE(row) << name;
        QMetaObject::invokeMethod(row, "tap");
    }
    ASSERT_EQ(rig.routes.size(), 4);
    EXPECT_EQ(Route::caseName(rig.routes[0].kind), "model");
    EXPECT_EQ(Route::caseName(rig.routes[1].kind), "push");
    EXPECT_EQ(Route::caseName(rig.routes[2].kind), "account");
    EXPECT_EQ(Route::caseName(rig.routes[3].kind), "data");

    QObject *speak = view.find(QStringLiteral("settings-auto-speak"));
    ASSERT_TRUE(speak);
    const bool before = rig.settings.autoSpeak();
    QMetaObject::invokeMethod(speak, "toggled", Q_ARG(bool, !before));
    EXPECT_EQ(rig.settings.autoSpeak(), !before);

    QObject *update = view.find(QStringLiteral("settings-check-update"));
    ASSERT_TRUE(update);
    EXPECT_TRUE(update->property("trailing").toString().startsWith("v"));
    view.bothSchemes();
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(SettingsHomeTest, TheDocumentVaultLockTurnsOffOnlyForTheOwner)
{
    WarningCollector warnings;
    auto owner = std::make_shared<StandInAuthenticator>();
    SettingsRig rig;
    rig.settings.setVaultLock(true);
    SettingsDeps environment = rig.environment();
    environment.owner = owner;
    SettingsScreens screens(environment);
    SettingsView view(QStringLiteral("SettingsHomeScreen {}"),
                      {{"model", QVariant::fromValue<QObject *>(screens.home())},
                       {"settings", QVariant::fromValue<QObject *>(&rig.settings)}});
    ASSERT_TRUE(view.item) << view.errors.toStdString();
    QObject *row = view.find(QStringLiteral("settings-vault-lock"));
    ASSERT_TRUE(row);

    owner->answer = false;
    QMetaObject::invokeMethod(row, "toggled", Q_ARG(bool, false));
    ASSERT_EVENTUALLY_EQ(owner->asked, 1);
    QTest::qWait(50);
    EXPECT_TRUE(rig.settings.vaultLock());
    EXPECT_TRUE(row->property("isOn").toBool());

    owner->answer = true;
    QMetaObject::invokeMethod(row, "toggled", Q_ARG(bool, false));
    ASSERT_EVENTUALLY(!rig.settings.vaultLock());
    EXPECT_FALSE(row->property("isOn").toBool());

    QMetaObject::invokeMethod(row, "toggled", Q_ARG(bool, true));
    EXPECT_TRUE(rig.settings.vaultLock());
    EXPECT_EQ(owner->asked, 2);

    owner->available = false;
    QMetaObject::invokeMethod(row, "toggled", Q_ARG(bool, false));
    EXPECT_TRUE(rig.settings.vaultLock());
    EXPECT_FALSE(rig.toasts.shown.isEmpty());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
