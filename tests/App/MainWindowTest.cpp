#include "AppContainer.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "DataStore.h"
#include "MacAppDelegate.h"
#include "MacCommands.h"
#include "OndravaMacApp.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"
#include "UpdateAlert.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

namespace {
class MainWindowTest : public OndravaTest
{
};
} // namespace

TEST_F(MainWindowTest, OpensTheMainWindowWithoutWarningsAndCarriesTheUpdateOffer)
{
    WarningCollector warnings;
    {
        QString error;
        auto container = AppContainer::make([](QString *) { return DataStore::inMemory(); }, &error);
        ASSERT_TRUE(container);
        OndravaMacApp app(std::move(container), nullptr);
        EXPECT_EQ(app.recordCount(), 4); // the default home cards
        EXPECT_FALSE(app.activeService().isEmpty());
        EXPECT_EQ(AppContainer::current, &app.container());
        QQuickWindow *window = mainWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), QStringLiteral("main"));
        EXPECT_EQ(window->width(), 1280);
        EXPECT_EQ(window->height(), 820);
        EXPECT_EQ(window->minimumWidth(), 760);
        EXPECT_EQ(window->minimumHeight(), 620);

        // Nothing visible after launch: the window comes up by itself.
        EXPECT_FALSE(hasVisibleMainWindow());
        QTRY_VERIFY_WITH_TIMEOUT(hasVisibleMainWindow(), 2000);
        // Closing the last window leaves the program running.
        EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());

        // No command target yet: the menu shows them disabled.
        EXPECT_FALSE(app.commands().canNewConversation());
        bool toggled = false, presented = false;
        MacCommands::Handlers handlers;
        handlers.toggleChat = [&] {
            toggled = true;
            presented = !presented;
        };
        handlers.chatPresented = [&] { return presented; };
        app.commands().setHandlers(handlers);
        EXPECT_EQ(app.commands().toggleChatTitle(), QStringLiteral("显示对话"));
        app.commands().toggleChat();
        EXPECT_TRUE(toggled);
        EXPECT_EQ(app.commands().toggleChatTitle(), QStringLiteral("收起对话"));

        auto checker = std::make_shared<UpdateChecker>(AppKind::mac, QStringLiteral("1.0"), appDefaults(),
                                                       UpdateHTTP{}, QUrl(), [] { return qint64(1000); });
        QList<QUrl> opened;
        UpdateAlert::shared().setUrlOpener([&](const QUrl &url) { opened << url; });
        UpdateAlert::shared().present({QStringLiteral("1.1"), QUrl(QStringLiteral("https://example.org/d"))}, checker);
        EXPECT_TRUE(UpdateAlert::shared().showing());
        // A second offer while one is shown is not stacked.
        UpdateAlert::shared().present({QStringLiteral("1.2"), QUrl(QStringLiteral("https://example.org/e"))}, checker);
        {
            LanguageOverride chinese(QStringLiteral("zh"));
            EXPECT_EQ(UpdateAlert::shared().message(), QStringLiteral("发现新版本 1.1"));
        }
        auto *dialog = window->findChild<QObject *>(QStringLiteral("update-alert"));
        ASSERT_NE(dialog, nullptr);
        QTRY_VERIFY(dialog->property("visible").toBool());
        UpdateAlert::shared().later();
        EXPECT_FALSE(UpdateAlert::shared().showing());
        EXPECT_TRUE(checker->isSnoozed(QStringLiteral("1.1")));
        EXPECT_TRUE(opened.isEmpty());

        window->close();
        EXPECT_FALSE(hasVisibleMainWindow());
        showMainWindow();
        EXPECT_TRUE(hasVisibleMainWindow());
    }
    EXPECT_EQ(AppContainer::current, nullptr);
    // The offscreen platform cannot raise windows; that is the platform's notice, not ours.
    QStringList found = warnings.warnings();
    found.removeAll(QStringLiteral("This plugin does not support raise()"));
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}
