#include "AccessiblePress.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "Eventually.h"
#include "FirstLaunch.h"
#include "InMemorySecretStore.h"
#include "Memory.h"
#include "ProfileEntry.h"
#include "ProviderCatalog.h"
#include "QmlTestHelpers.h"
#include "SelfIdentity.h"
#include "SettingsFixture.h"
#include "SettingsScreens.h"
#include "UserCard.h"
#include "WelcomeScreenModel.h"
#include "SidebarNavigation.h"
#include "RootLayout.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTimer>

namespace {

class WelcomeTest : public OndravaTest
{
};

QString welcomeProfile(DataStore &store, const QString &key)
{
    const auto entry = store.first<ProfileEntry>(ProfileEntry::q(ProfileEntry::f_key) == key);
    return entry ? entry->value() : QStringLiteral("<none>");
}

TEST_F(WelcomeTest, FinishStoresTheAnswersOnceAndEndsTheFlow)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    struct Case
    {
        const char *name;
        const char *storedName;
        const char *profileName;
    };
    for (const Case &c : {Case{"", "岚朵", "<none>"}, Case{" \t", "岚朵", "<none>"}, Case{"Velmor", "Velmor", "<none>"},
                          Case{"  一二三四五六七八九十", "一二三四五六七八", "一二三四五六七八"}}) {
        SCOPED_TRACE(c.name);
        SettingsRig rig;
        WelcomeScreenModel welcome(rig.environment());
        welcome.setName(QString::fromUtf8(c.name));
        welcome.finish(WelcomeScreenModel::Destination::home);
        EXPECT_EQ(rig.settings.assistantName(), QString::fromUtf8(c.storedName));
        EXPECT_EQ(welcomeProfile(*rig.store, "assistant_name"), QString::fromUtf8(c.profileName));
        EXPECT_TRUE(rig.settings.onboarded());
        EXPECT_TRUE(rig.routes.isEmpty()) << "进入首页 navigates nowhere";
    }

    SettingsRig rig;
    rig.settings.setAvatar(3);
    WelcomeScreenModel welcome(rig.environment());
    welcome.setName(QStringLiteral("  小岚"));
    EXPECT_EQ(welcome.greetingName(), "  小岚") << "the greeting shows the name as typed";
    welcome.setUser(QStringLiteral("一二三四五六七八九十一二三四五六七八九十"));
    welcome.setIntro(QString(100, QChar(u'字')) + "\n");
    welcome.finish(WelcomeScreenModel::Destination::home);
    welcome.finish(WelcomeScreenModel::Destination::home);
    EXPECT_EQ(rig.settings.avatar(), 0);
    EXPECT_EQ(welcomeProfile(*rig.store, "self_nickname"), "一二三四五六七八九十一二");
    const auto memories = rig.store->all<Memory>();
    ASSERT_EQ(memories.size(), 1) << "finishing twice leaves one introduction";
    EXPECT_EQ(memories.first()->content(), "关于我：" + QString(80, QChar(u'字')));
    EXPECT_EQ(memories.first()->importance(), 4);
    EXPECT_EQ(memories.first()->source(), "manual");
    EXPECT_EQ(rig.store->context().count<UserCard>(), 4) << "an empty store gets the four home cards";
}

TEST_F(WelcomeTest, DestinationsAndTheCloudService)
{
    struct Case
    {
        WelcomeScreenModel::Destination destination;
        QList<Route> routes;
        bool opensChat;
    };
    for (const Case &c : {Case{WelcomeScreenModel::Destination::chat, {}, true},
                          Case{WelcomeScreenModel::Destination::profile, {Route::make(Route::Case::profile)}, false},
                          Case{WelcomeScreenModel::Destination::vault, {Route::make(Route::Case::vault)}, false},
                          Case{WelcomeScreenModel::Destination::account, {Route::make(Route::Case::account)}, false}}) {
        SettingsRig rig;
        WelcomeScreenModel welcome(rig.environment());
        welcome.finish(c.destination);
        EXPECT_EQ(rig.routes, c.routes);
        EXPECT_FALSE(rig.nav->chatPresented());
        rig.nav->noteWelcomeClosed();
        EXPECT_EQ(rig.nav->chatPresented(), c.opensChat) << "the chat opens only after the sheet";
    }
    {
        // Finished twice and closed twice, the chat opens once.
        SettingsRig rig;
        WelcomeScreenModel welcome(rig.environment());
        welcome.finish(WelcomeScreenModel::Destination::chat);
        welcome.finish(WelcomeScreenModel::Destination::chat);
        rig.nav->noteWelcomeClosed();
        rig.nav->noteWelcomeClosed();
        EXPECT_EQ(rig.chatAsks, 1);
        EXPECT_TRUE(rig.nav->chatPresented());
    }

    // Signed in without a key for the active service: the account's cloud service answers. A locked
    // keyring cannot say whether the key is there, so the service stays.
    const struct
    {
        bool signedIn;
        bool locked;
        bool switches;
    } keyCases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const auto &c : keyCases) {
        SCOPED_TRACE(testing::Message() << "signed in " << c.signedIn << ", locked " << c.locked);
        auto keyring = std::make_shared<InMemorySecretStore>();
        keyring->setLocked(c.locked);
        setSecretStore(keyring);
        SettingsRig rig;
        SettingsDeps env = rig.environment();
        env.accountEmail = [signedIn = c.signedIn]() -> std::optional<QString> {
            return signedIn ? std::optional<QString>("a@example.org") : std::nullopt;
        };
        const QString before = rig.services.activeProvider();
        WelcomeScreenModel welcome(env);
        welcome.finish(WelcomeScreenModel::Destination::home);
        EXPECT_EQ(rig.services.activeProvider(), c.switches ? QString::fromUtf16(kCloudProviderId) : before);
    }
    setSecretStore(std::make_shared<InMemorySecretStore>());
}

// A clock whose waits end at once (on the next turn of the event loop) and are counted.
struct FakeClock
{
    int waits = 0;
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep()
    {
        return [this](std::chrono::milliseconds) -> QCoro::Task<void> {
            ++waits;
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(0);
            co_await timer;
        };
    }
};

TEST_F(WelcomeTest, PrefillAndTheProfileWaitOnAnInjectedClock)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    SettingsRig rig;
    bool busy = true;
    SettingsDeps env = rig.environment();
    env.syncBusy = [&busy] { return busy; };
    env.syncHasSynced = [&busy] { return !busy; };

    // No profile ever arrives: 24 waits (6 s), then the introduction step.
    {
        WelcomeScreenModel waiting(env);
        FakeClock clock;
        waiting.sleep = clock.sleep();
        waiting.loadProfile();
        waiting.loadProfile();
        ASSERT_EVENTUALLY(!waiting.loadingProfile());
        EXPECT_EQ(clock.waits, 24) << "a second press starts no second load";
        EXPECT_EQ(waiting.step(), 2);
    }
    // A finished sync pass without a name ends the wait from the 4th check on.
    busy = false;
    {
        WelcomeScreenModel synced(env);
        FakeClock clock;
        synced.sleep = clock.sleep();
        synced.loadProfile();
        ASSERT_EVENTUALLY(!synced.loadingProfile());
        EXPECT_EQ(clock.waits, 4);
        EXPECT_EQ(synced.step(), 2);
    }

    // A custom assistant name replaces the field; a default one leaves it.
    WelcomeScreenModel welcome(env);
    rig.settings.setAssistantName(QStringLiteral("栖语"));
    welcome.prefill();
    EXPECT_EQ(welcome.name(), "岚朵");
    rig.settings.setAssistantName(QStringLiteral("小岚"));
    welcome.prefill();
    EXPECT_EQ(welcome.name(), "岚朵") << "without force it runs once";
    welcome.setUser(QStringLiteral("自己填的"));
    SelfIdentity::setNickname(*rig.store, rig.settings, QStringLiteral("阿明"));
    welcome.prefill(true);
    EXPECT_EQ(welcome.name(), "小岚");
    EXPECT_EQ(welcome.user(), "自己填的") << "a typed nickname is never replaced";

    // A profile that holds the name ends at the first check, on step 3.
    WelcomeScreenModel known(env);
    FakeClock clock;
    known.sleep = clock.sleep();
    known.loadProfile();
    ASSERT_EVENTUALLY(!known.loadingProfile());
    EXPECT_EQ(clock.waits, 0);
    EXPECT_EQ(known.step(), 3);
    EXPECT_EQ(known.user(), "阿明");
}

TEST_F(WelcomeTest, SignInFromTheStepEndsOrContinuesTheFlowByMode)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    struct Case
    {
        const char *mode;
        bool settled; // what the announcement answers: false while a sync decision is pending
        bool leaving;
        bool choosing;
        bool onboarded;
    };
    for (const Case &c : {Case{"login", true, true, false, true}, Case{"reset", false, true, false, true},
                          Case{"register", true, false, false, false},
                          Case{"register", false, false, true, false}}) {
        SCOPED_TRACE(std::string(c.mode) + (c.settled ? " settled" : " pending"));
        SettingsRig rig;
        SettingsDeps env = rig.environment();
        QStringList announced;
        env.announceSignIn = [&announced, &c](const QString &mode) {
            announced << mode;
            return c.settled;
        };
        rig.settings.setOnboarded(false);
        SelfIdentity::setNickname(*rig.store, rig.settings, QStringLiteral("阿明"));
        WelcomeScreenModel welcome(env);
        FakeClock clock;
        welcome.sleep = clock.sleep();
        welcome.handleSignedIn(QString::fromUtf8(c.mode));
        EXPECT_EQ(announced, QStringList{QString::fromUtf8(c.mode)});
        EXPECT_EQ(welcome.leaving(), c.leaving);
        EXPECT_EQ(welcome.choosing(), c.choosing);
        EXPECT_EQ(rig.settings.onboarded(), c.onboarded);
        if (c.onboarded)
            EXPECT_EQ(rig.routes, QList<Route>{Route::make(Route::Case::account)}) << "the account screen opens";
        else
            EXPECT_TRUE(rig.routes.isEmpty());
        // A settled registration loads the profile and, the name known, goes to the start step.
        if (QLatin1String(c.mode) == QLatin1String("register") && c.settled) {
            ASSERT_EVENTUALLY(!welcome.loadingProfile());
            EXPECT_EQ(welcome.step(), 3);
            EXPECT_EQ(welcome.user(), "阿明");
        } else {
            EXPECT_FALSE(welcome.loadingProfile());
        }
    }

    // The step shows the form the window hands in, in place of the sheet's button, and its
    // sign-in reaches the model.
    WarningCollector warnings;
    SettingsRig rig;
    rig.settings.setOnboarded(false);
    SettingsScreens screens(rig.environment());
    auto *model = qobject_cast<WelcomeScreenModel *>(screens.welcome());
    SettingsView view(QStringLiteral("WelcomeScreen {\n"
                                     "  signInForm: Component { Item { objectName: \"form-probe\"; signal signedIn(string mode) } }\n"
                                     "  accountSheet: Component { Item {} }\n"
                                     "}"),
                      {{"model", QVariant::fromValue<QObject *>(model)}}, QSize(520, 680));
    ASSERT_TRUE(view.item) << view.errors.toStdString();
    QObject *form = view.find(QStringLiteral("form-probe"));
    ASSERT_TRUE(form);
    EXPECT_FALSE(view.find(QStringLiteral("welcome-sign-in"))->property("visible").toBool());
    QMetaObject::invokeMethod(form, "signedIn", Q_ARG(QString, QStringLiteral("login")));
    EXPECT_TRUE(model->leaving());
    EXPECT_TRUE(rig.settings.onboarded());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(WelcomeTest, EveryStepLoadsOffscreenAndTheStartCardsFinish)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    WarningCollector warnings;
    SettingsRig rig;
    SettingsDeps env = rig.environment();
    env.syncRemovedBy = [] { return std::optional<QString>(QStringLiteral("旧电脑")); };
    bool cleared = false;
    env.clearSyncRemoval = [&cleared] { cleared = true; };
    SettingsScreens screens(env);
    auto *model = qobject_cast<WelcomeScreenModel *>(screens.welcome());
    SettingsView view(QStringLiteral("WelcomeScreen {}"), {{"model", QVariant::fromValue<QObject *>(model)}},
                      QSize(520, 680));
    ASSERT_TRUE(view.item) << view.errors.toStdString();
    ASSERT_TRUE(view.find(QStringLiteral("welcome-step-1")));
    QObject *notice = view.find(QStringLiteral("welcome-removal-notice"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->property("visible").toBool());
    QMetaObject::invokeMethod(notice, "triggered");
    EXPECT_TRUE(cleared);
    EXPECT_FALSE(view.find(QStringLiteral("welcome-sign-in"))->property("visible").toBool())
        << "without an account screen only skipping is offered";
    view.bothSchemes();

    model->setStep(2);
    QTest::qWait(40);
    QObject *next = view.find(QStringLiteral("welcome-next"));
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->property("enabled").toBool());
    model->setUser(QStringLiteral(" \t"));
    EXPECT_FALSE(next->property("enabled").toBool()) << "a blank nickname keeps 下一步 disabled";
    model->setUser(QStringLiteral("阿明"));
    EXPECT_TRUE(next->property("enabled").toBool());
    EXPECT_EQ(view.find(QStringLiteral("welcome-hello"))->property("text").toString(), "你好，我是岚朵");
    view.bothSchemes();

    model->setStep(3);
    QTest::qWait(40);
    ASSERT_TRUE(view.find(QStringLiteral("welcome-step-3")));
    EXPECT_TRUE(view.find(QStringLiteral("welcome-ai-cloud-note"))->property("text").toString().startsWith("阿明，"));
    view.bothSchemes();
    QObject *profileCard = view.find(QStringLiteral("welcome-go-profile"));
    ASSERT_TRUE(profileCard);
    QMetaObject::invokeMethod(profileCard, "clicked");
    EXPECT_TRUE(rig.settings.onboarded());
    EXPECT_EQ(rig.routes, QList<Route>{Route::make(Route::Case::profile)});
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// Skipping the sign-in, going back and the start cards are buttons a screen reader can press.
TEST_F(WelcomeTest, AScreenReaderCanSkipGoBackAndPickAStartCard)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    WarningCollector warnings;
    SettingsRig rig;
    SettingsScreens screens(rig.environment());
    auto *model = qobject_cast<WelcomeScreenModel *>(screens.welcome());
    SettingsView view(QStringLiteral("WelcomeScreen {}"), {{"model", QVariant::fromValue<QObject *>(model)}},
                      QSize(520, 680));
    ASSERT_TRUE(view.item) << view.errors.toStdString();
    const auto press = [&](const QString &name) {
        EXPECT_TRUE(pressAccessibly(view.find(name))) << name.toStdString();
        QTest::qWait(40);
    };
    press(QStringLiteral("welcome-skip"));
    EXPECT_EQ(model->step(), 2);
    press(QStringLiteral("welcome-back"));
    EXPECT_EQ(model->step(), 1);
    model->setUser(QStringLiteral("阿明"));
    model->setStep(3);
    QTest::qWait(40);
    press(QStringLiteral("welcome-go-vault"));
    EXPECT_TRUE(rig.settings.onboarded());
    EXPECT_EQ(rig.routes, QList<Route>{Route::make(Route::Case::vault)});
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(WelcomeTest, TheRootViewHoldsTheSheetUntilOnboardedThenSaysOnceItClosed)
{
    WarningCollector warnings;
    SettingsRig rig;
    SidebarNavigation mac;
    mac.attach(rig.nav.get());
    SidebarModel sidebar;
    RootLayout layout;
    SettingsView view(QStringLiteral("import Ondrava.Shell\n"
                                     "RootView { welcome: Component { Item { objectName: \"welcome-probe\" } } }"),
                      {{"navigator", QVariant::fromValue(rig.nav.get())},
                       {"sidebarNavigation", QVariant::fromValue(&mac)},
                       {"sidebarModel", QVariant::fromValue(&sidebar)},
                       {"layout", QVariant::fromValue(&layout)},
                       {"onboarded", false}},
                      QSize(1280, 820));
    ASSERT_TRUE(view.item) << view.errors.toStdString();
    QObject *sheet = view.findAnywhere(QStringLiteral("welcome-sheet"));
    ASSERT_TRUE(sheet);
    ASSERT_EVENTUALLY(sheet->property("visible").toBool());
    EXPECT_EQ(sheet->property("width").toInt(), 520);
    EXPECT_EQ(sheet->property("height").toInt(), 680);
    EXPECT_EQ(sheet->property("closePolicy").toInt(), 0) << "the user cannot close it";
    EXPECT_TRUE(view.findAnywhere(QStringLiteral("welcome-probe")));

    QSignalSpy closed(rig.nav.get(), &Navigator::welcomeClosed);
    view.item->setProperty("onboarded", true);
    ASSERT_EVENTUALLY(!sheet->property("visible").toBool());
    ASSERT_EVENTUALLY(closed.count() == 1);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(WelcomeTest, TheFirstStartIsDecidedOnceFromWhatEarlierStartsLeft)
{
    AppDefaults &defaults = appDefaults();
    const QStringList keys{"onboarded", "user_name", "assistant_name"};
    struct Case
    {
        const char *name;
        std::optional<bool> stored;
        const char *settingKey;
        bool memory;
        bool cardsOnly;
        bool expected;
    };
    for (const Case &c : {
             Case{"nothing anywhere: a first start", std::nullopt, nullptr, false, false, false},
             Case{"records without the flag: an earlier version's user", std::nullopt, nullptr, true, false, true},
             Case{"only the cards an earlier start seeded", std::nullopt, nullptr, false, true, true},
             Case{"a name set before, no records", std::nullopt, "user_name", false, false, true},
             Case{"a stored false stays: the flow was left halfway", false, nullptr, true, false, false},
             Case{"a stored true stays over an empty store", true, nullptr, false, false, true},
         }) {
        SCOPED_TRACE(c.name);
        for (const QString &key : keys)
            defaults.remove(key);
        if (c.stored)
            defaults.setValue(QStringLiteral("onboarded"), *c.stored);
        if (c.settingKey)
            defaults.setValue(QString::fromLatin1(c.settingKey), QStringLiteral("小明"));
        SettingsRig rig;
        if (c.memory)
            rig.store->context().insert(std::make_shared<Memory>(1, QStringLiteral("喜欢爬山"), QStringLiteral("preference"), 3,
                                                                 QStringLiteral("user"), QDateTime::currentDateTimeUtc(),
                                                                 QDateTime::currentDateTimeUtc()));
        if (c.cardsOnly)
            rig.store->seedDefaultCards(false);
        ASSERT_TRUE(rig.store->save());

        FirstLaunch::settle(rig.settings, *rig.store);
        EXPECT_EQ(rig.settings.onboarded(), c.expected);
        EXPECT_TRUE(defaults.contains(QStringLiteral("onboarded"))) << "decided once and stored";

        // The next start reads the stored decision, even with the cards this start seeds.
        rig.store->seedDefaultCards(rig.settings.onboarded());
        ASSERT_TRUE(rig.store->save());
        UserPreferences next(appDefaults());
        FirstLaunch::settle(next, *rig.store);
        EXPECT_EQ(next.onboarded(), c.expected);
    }
}

} // namespace
