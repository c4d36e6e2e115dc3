// The application's own owner-password prompt is a dialog of the window that asked, over its
// middle: where no desktop agent can ask, the owner check of the real container opens it.
#include "AppScreens.h"
#include "AppContainer.h"
#include "InMemoryAppTest.h"
#include "UserPreferences.h"
#include "Journey.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "OwnerAuthenticator.h"

#include <QGuiApplication>
#include <QQuickWindow>

using namespace Journey;

namespace {

class OwnerPromptPlacementTest : public InMemoryAppTest
{
};

QQuickWindow *shownPrompt()
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (auto *quick = qobject_cast<QQuickWindow *>(window);
            quick && quick->isVisible() && quick->findChild<QObject *>(QStringLiteral("ownerPasswordField")))
            return quick;
    return nullptr;
}

} // namespace

TEST_F(OwnerPromptPlacementTest, ThePromptIsADialogCentredOverTheWindowThatAsked)
{
    WarningCollector warnings;
    {
        AppContainer::Deps environment;
        // Polkit on a bus where it does not run: the check falls back to the application's prompt.
        environment.ownerAuthenticator = std::make_shared<PolkitOwnerAuthenticator>(
            PolkitOwnerAuthenticator::Bus::session, QStringLiteral("org.ondrava.test.NoPolkit"));
        auto container = onboarded(inMemoryContainer(environment));
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        window->setGeometry(300, 200, 1100, 760);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));

        app.screens().navigator()->goTo(QStringLiteral("data"));
        QQuickItem *row = nullptr;
        ASSERT_EVENTUALLY((row = shown(window, QStringLiteral("backup-export"))) != nullptr, 5000);
        ASSERT_TRUE(click(window, row));
        QQuickWindow *prompt = nullptr;
        ASSERT_EVENTUALLY((prompt = shownPrompt()) != nullptr, 5000);

        EXPECT_EQ(prompt->transientParent(), window);
        EXPECT_EQ(prompt->modality(), Qt::ApplicationModal);
        const QPoint centre = prompt->geometry().center();
        EXPECT_LE((centre - window->geometry().center()).manhattanLength(), 4)
            << "prompt at " << prompt->x() << "," << prompt->y();

        QTest::keyClick(prompt, Qt::Key_Escape);
        ASSERT_EVENTUALLY(!prompt->isVisible(), 3000);
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}
