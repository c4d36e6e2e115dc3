// The password sheets of the backup and the vault in the real window, driven with the keyboard:
// Enter submits, an old error goes once the user types again, and a sheet opened again starts
// empty.
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "AssetVault.h"
#include "DataStore.h"
#include "DialogFolder.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "Route.h"
#include "StandInAuthenticator.h"
#include "UserPreferences.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

using namespace Journey;

namespace {

class PasswordSheetsJourneyTest : public MainWindowJourney
{
protected:
    void SetUp() override
    {
        MainWindowJourney::SetUp();
        AppContainer::Deps environment;
        environment.ownerAuthenticator = std::make_shared<StandInAuthenticator>();
        ASSERT_NO_FATAL_FAILURE(open(onboarded(inMemoryContainer(environment))));
    }

    // The text an item shows, empty while it is not drawn.
    QString shownText(const QString &name)
    {
        QQuickItem *item = shown(window, name);
        return item ? item->property("text").toString() : QString();
    }
    // Qt's own open dialog on screen, taking `file` as the user's choice.
    void choose(const QString &file)
    {
        QObject *dialog = nullptr;
        ASSERT_EVENTUALLY((dialog = openDialog()) != nullptr, 20000);
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(file));
        QMetaObject::invokeMethod(dialog, "accept");
        QCoreApplication::processEvents();
    }
    QObject *openDialog() const
    {
        for (QObject *object : window->findChildren<QObject *>())
            if (object->inherits("QQuickFileDialogImpl") && object->property("visible").toBool())
                return object;
        return nullptr;
    }
    void pressEnter() { QTest::keyClick(window, Qt::Key_Return); }
    // The first drawn item whose name starts so (a secret field of the editor, named by its label).
    QQuickItem *shownStartingWith(const QString &prefix) const
    {
        return shownBelow(window->contentItem(), [&](QQuickItem *at) { return at->objectName().startsWith(prefix); });
    }

    LanguageOverride chinese{QStringLiteral("zh")};
};

} // namespace

// The export sheet forgets the passwords when it closes and exports on Enter; the backup's
// password sheet unlocks on Enter and drops its error as the user types again.
TEST_F(PasswordSheetsJourneyTest, TheBackupSheetsTakeEnterAndForgetTheirPasswords)
{
    const QString password = QStringLiteral("设置导入 / 导出密码");
    const QString confirm = QStringLiteral("再输一次");
    app->screens().navigator()->goTo(QStringLiteral("data"));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("backup-export"))));
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("field-") + password), QStringLiteral("correct horse")));
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("field-") + confirm), QStringLiteral("correct horse")));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_EVENTUALLY(!shown(window, QStringLiteral("export-sheet")), 3000);

    ASSERT_TRUE(click(window, waitShown(QStringLiteral("backup-export"))));
    ASSERT_NE(waitShown(QStringLiteral("field-") + password), nullptr);
    EXPECT_EQ(fieldText(window, password), QString());
    EXPECT_EQ(fieldText(window, confirm), QString());
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("field-") + password), QStringLiteral("correct horse")));
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("field-") + confirm), QStringLiteral("correct horse")));
    const QString target = env.path(QStringLiteral("backup.velmor"));
    // The save dialog opens where the last dialog was left.
    appDefaults().setValue(QString::fromLatin1(DialogFolder::lastKey), QFileInfo(target).absolutePath());
    pressEnter();
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("field-文件名"), 20000), QFileInfo(target).fileName()));
    pressEnter();
    ASSERT_EVENTUALLY(QFile(target).size() > 0, 10000);

    QObject *data = app->screens().property("dataScreen").value<QObject *>();
    ASSERT_NE(data, nullptr);
    ASSERT_EVENTUALLY(!data->property("busy").toBool() && !shown(window, QStringLiteral("save-chooser-save")), 5000);
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("backup-import"))));
    ASSERT_NO_FATAL_FAILURE(choose(target));
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("field-备份密码")), QStringLiteral("wrong horse")));
    pressEnter();
    ASSERT_EVENTUALLY(!shownText(QStringLiteral("backup-unlock-error")).isEmpty(), 10000);
    type(window, QStringLiteral("x"));
    EXPECT_EQ(shownText(QStringLiteral("backup-unlock-error")), QString());
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("field-备份密码")), QStringLiteral("correct horse")));
    pressEnter();
    EXPECT_NE(waitShown(QStringLiteral("backup-restore")), nullptr);
}

// The vault's master password: set up and unlocked with Enter, and "主密码错误" goes as soon
// as the user types again.
TEST_F(PasswordSheetsJourneyTest, TheMasterPasswordTakesEnterAndDropsItsError)
{
    AssetVault &vault = app->container().assetVault();
    app->screens().navigator()->go(Route::numbered(Route::Case::assetEdit, 0));
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("field-名称")), QStringLiteral("GitHub")));
    QQuickItem *secret = nullptr;
    ASSERT_EVENTUALLY((secret = shownStartingWith(QStringLiteral("asset-secret-"))) != nullptr, 5000);
    ASSERT_TRUE(fill(window, secret, QStringLiteral("Hunter2-Secret!")));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("asset-save"))));

    // No vault yet: the save waits behind the set-up sheet, which opens on its title.
    QQuickItem *title = waitShown(QStringLiteral("vault-unlock-title"));
    QQuickItem *close = waitShown(QStringLiteral("sheet-close"));
    ASSERT_TRUE(title && close);
    EXPECT_LT(title->mapToItem(close->parentItem(), QPointF(0, 0)).y(),
              close->mapToItem(close->parentItem(), QPointF(0, close->height())).y());
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("asset-master")), QStringLiteral("correct horse")));
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("asset-master-confirm")), QStringLiteral("correct horse")));
    pressEnter();
    ASSERT_EVENTUALLY(vault.isUnlocked(), 20000);
    ASSERT_EVENTUALLY(!shown(window, QStringLiteral("vault-unlock-sheet")), 5000);

    vault.lock();
    app->screens().navigator()->go(Route::numbered(Route::Case::assetEdit, 1));
    ASSERT_EVENTUALLY((secret = shownStartingWith(QStringLiteral("asset-secret-"))) != nullptr, 5000);
    ASSERT_TRUE(fill(window, secret, QStringLiteral("Hunter3-Secret!")));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("asset-save"))));
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("asset-master")), QStringLiteral("wrong horse")));
    pressEnter();
    ASSERT_EVENTUALLY(shownText(QStringLiteral("asset-unlock-error")) == QStringLiteral("主密码错误"), 20000);
    type(window, QStringLiteral("x"));
    EXPECT_EQ(shownText(QStringLiteral("asset-unlock-error")).trimmed(), QString());
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("asset-master")), QStringLiteral("correct horse")));
    pressEnter();
    ASSERT_EVENTUALLY(vault.isUnlocked(), 20000);
}
