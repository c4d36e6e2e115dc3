#include "AppScreens.h"
#include "AppContainer.h"
#include "TestSettings.h"
#include "AppDelegate.h"
#include "CloudAccount.h"
#include "ChatViewModel.h"
#include "DocumentSecretState.h"
#include "FamilyScreens.h"
#include "SyncScreens.h"
#include "UserPreferences.h"
#include "SidebarNavigation.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"
#include "RecordScreens.h"
#include "SettingsScreens.h"
#include "InMemoryAppTest.h"
#include "AssetVault.h"
#include "AppLanguage.h"
#include "EnglishInterface.h"
#include "StandInAuthenticator.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

// Searches depth first, parent before children, and returns the first match or null. A hidden item
// ends its branch, so a locked view inside a hidden page is not found.
QQuickItem *findVisible(QQuickItem *root, const QString &name)
{
    if (!root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findVisible(child, name))
            return found;
    }
    return nullptr;
}

// Goes on below a match, unlike the search above, so two gates locked at the same time count as 2.
// Hidden branches add nothing.
int countVisible(QQuickItem *root, const QString &name)
{
    if (!root->isVisible())
        return 0;
    int count = root->objectName() == name ? 1 : 0;
    for (QQuickItem *child : root->childItems())
        count += countVisible(child, name);
    return count;
}

class AssetGateWiringTest : public InMemoryAppTest
{
protected:
    void SetUp() override
    {
        // The owner says no until the test lets them in.
        owner->answer = false;
        // The dependencies hold the same object as the fixture, so a later change to the answer
        // reaches containers already built from them.
        environment.ownerAuthenticator = owner;
    }
    AppContainer::Deps environment;
    std::shared_ptr<StandInAuthenticator> owner = std::make_shared<StandInAuthenticator>();
};

} // namespace

// With the records lock on, the digital assets' library, detail and editor stay hidden until the
// owner has proved who they are, exactly as the documents vault does.
TEST_F(AssetGateWiringTest, AssetScreensStayBehindTheRecordsLock)
{
    // Declared outside the inner block so that it outlives the application: warnings given while
    // the window and its screens are torn down are collected too.
    WarningCollector warnings;
    {
        auto container = inMemoryContainer(environment);
        ASSERT_TRUE(container);
        // The lock is set while the test still holds the container and before any screen exists,
        // so the first gate made already finds it on.
        container->preferences().setVaultLock(true);
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);

        app.screens().sidebarNavigation()->openItem(QStringLiteral("assets"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return findVisible(window->contentItem(), "vault-locked"); }, 2000));
        // Opening the page is enough to ask; no button has been pressed yet. The answer is no, so
        // the locked view stays.
        ASSERT_TRUE(QTest::qWaitFor([&] { return owner->asked == 1; }, 2000));
        // The editor pushed on top asks a second time: a refusal at the library does not settle it
        // for the next gate.
        app.screens().navigator()->go(Route::numbered(Route::Case::assetEdit, 0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return owner->asked == 2; }, 2000));
        EXPECT_TRUE(findVisible(window->contentItem(), "vault-locked"));

        // Once the owner answers, the gate in front opens.
        const int locked = countVisible(window->contentItem(), "vault-locked");
        // Changed only after the locked views are counted. The new answer opens nothing by itself;
        // the owner has to be asked again through the button.
        owner->answer = true;
        QQuickItem *button = findVisible(window->contentItem(), "vault-authenticate");
        ASSERT_TRUE(button);
        // Raises the button's signal directly, so the test depends on neither the button's
        // position nor window focus.
        QMetaObject::invokeMethod(button, "clicked");
        // One locked view fewer is enough. Waiting for none would also demand that any other gate
        // still showing has opened.
        ASSERT_TRUE(QTest::qWaitFor([&] { return countVisible(window->contentItem(), "vault-locked") < locked; }, 2000));
        // A gate made after that starts open.
        auto *screens = qobject_cast<RecordScreens *>(app.screens().property("recordScreens").value<QObject *>());
        ASSERT_TRUE(screens);
        // The test owns this gate. Being declared after the application, it is deleted before it.
        const std::unique_ptr<QObject> later(screens->gate());
        ASSERT_TRUE(later);
        // Checked without waiting: the gate has to be open from the start, not after another
        // question.
        EXPECT_FALSE(later->property("locked").toBool());
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// The owner check the container is given is the one every screen that asks reaches: the
// settings' vault lock, the sync and family screens, the link prompt's account and the chat's
// document cards.
TEST_F(AssetGateWiringTest, EveryOwnerCheckReachesTheContainersOne)
{
    WarningCollector warnings;
    {
        auto container = inMemoryContainer(environment);
        ASSERT_TRUE(container);
        EXPECT_EQ(container->ownerAuthenticator(), owner);
        EXPECT_EQ(container->cloudAccount().ownerAuthenticator(), owner);
        // The vault's quick unlock asks the same check.
        EXPECT_TRUE(container->assetVault().quickUnlockAvailable());
        // Availability is switched off and on again to show that the vault looks at the check each
        // time instead of keeping its first answer. It must be back on for the steps below.
        owner->available = false;
        EXPECT_FALSE(container->assetVault().quickUnlockAvailable());
        owner->available = true;
        container->preferences().setVaultLock(true);
        // Taken before the move. Only the owning pointer changes hands, so this address stays good
        // as long as the application lives.
        UserPreferences *preferences = &container->preferences();
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        auto *chat = qobject_cast<ChatViewModel *>(app.screens().property("chat").value<QObject *>());
        ASSERT_TRUE(chat);
        // Compares addresses: an equal but separate authenticator would fail here.
        EXPECT_EQ(&chat->docSecrets()->authenticator(), owner.get());

        auto *settings = qobject_cast<SettingsScreens *>(app.screens().property("settingsScreens").value<QObject *>());
        ASSERT_TRUE(settings);
        SettingsHomeModel *home = settings->home();
        // The caller owns the model that home() returns; it is released before the application.
        const std::unique_ptr<QObject> homeModel(home);
        ASSERT_TRUE(home);
        owner->answer = true;
        // Turning the lock off needs the owner's yes, so the preference is waited for instead of
        // being read straight after the call.
        QMetaObject::invokeMethod(home, "setVaultLock", Q_ARG(bool, false));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !preferences->vaultLock(); }, 2000));
        // Exactly 1 also shows that showing the window and reaching the chat asked nobody.
        EXPECT_EQ(owner->asked, 1);

        auto *sync = qobject_cast<SyncScreens *>(app.screens().property("syncScreens").value<QObject *>());
        auto *family = qobject_cast<FamilyScreens *>(app.screens().property("familyScreens").value<QObject *>());
        ASSERT_TRUE(sync && family);
        int answered = 0;
        // A yes adds 1 and a no adds 0, so the count reaches 2 only if both screens were let in.
        sync->authenticate(QStringLiteral("同步"), window, [&](bool ok) { answered += ok; });
        family->authenticate(QStringLiteral("家庭"), window, [&](bool ok) { answered += ok; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered == 2; }, 2000));
        // One question from the settings plus one each from sync and family makes 3. The reason
        // kept is that of the last, the family's.
        EXPECT_EQ(owner->asked, 3);
        EXPECT_EQ(owner->reason, QStringLiteral("家庭"));
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// The owner is asked, and the locked view says, in the name of what the gate keeps: the digital
// assets' pages name the digital assets, the documents' the document vault.
TEST_F(AssetGateWiringTest, TheGateNamesWhatItKeeps)
{
    WarningCollector warnings;
    for (const char *language : {"zh", "en"}) {
        SCOPED_TRACE(language);
        // One of the two is filled per pass. Both are declared before the application, so the
        // language holds until the window is gone and is put back before the next pass.
        std::optional<EnglishInterface> english;
        std::optional<LanguageOverride> chinese;
        if (language == std::string("en"))
            english.emplace();
        else
            chinese.emplace(QStringLiteral("zh"));
        auto container = inMemoryContainer(environment);
        ASSERT_TRUE(container);
        container->preferences().setVaultLock(true);
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        // The authenticator outlives each pass, so counts are relative: the first pass goes from 0
        // to 2, the second from 2 to 4.
        const int before = owner->asked;
        app.screens().sidebarNavigation()->openItem(QStringLiteral("assets"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return owner->asked == before + 1; }, 2000));
        EXPECT_EQ(owner->reason, english ? QStringLiteral("Open Digital assets") : QStringLiteral("打开数字资产"));
        QQuickItem *locked = findVisible(window->contentItem(), "vault-locked");
        ASSERT_TRUE(locked);
        QStringList texts;
        // A lambda cannot name itself, so it is handed itself as an argument to recurse. Text
        // items are recognised by class name, which needs no private Qt header.
        const auto walk = [&](auto &self, QQuickItem *at) -> void {
            if (at->isVisible() && at->inherits("QQuickText"))
                texts << at->property("text").toString();
            for (QQuickItem *child : at->childItems())
                self(self, child);
        };
        walk(walk, locked);
        EXPECT_TRUE(texts.contains(english ? QStringLiteral("Digital assets are locked") : QStringLiteral("数字资产已上锁")))
            << texts.join(u',').toStdString();
        // The answer is still no, so moving to the documents brings a fresh question with its own
        // wording.
        app.screens().sidebarNavigation()->openItem(QStringLiteral("vault"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return owner->asked == before + 2; }, 2000));
        EXPECT_EQ(owner->reason, english ? QStringLiteral("Open the document vault") : QStringLiteral("打开档案库"));
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}
