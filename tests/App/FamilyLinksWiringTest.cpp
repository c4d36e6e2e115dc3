#include "AppScreens.h"
#include "AppContainer.h"
#include "AppDefaults.h"
#include "AppRouter.h"
#include "Eventually.h"
#include "FamilyInvite.h"
#include "InstanceBus.h"
#include "MainWindowShell.h"
#include "AppDelegate.h"
#include "SessionBus.h"
#include "SidebarNavigation.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"
#include "InMemoryAppTest.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

class FamilyLinksWiringTest : public InMemoryAppTest
{
};

QString uniqueLinksService()
{
    return QStringLiteral("org.ondrava.OndravaFamilyLinkTest.p%1").arg(QCoreApplication::applicationPid());
}

} // namespace

// An invite link handed over the session bus to the running program closes the invitation
// sheet, opens me → family → join past the sign-in gate, and the join screen asks about the
// invitation at once. A malformed link in the same hand-over opens nothing.
TEST_F(FamilyLinksWiringTest, AnInviteHandedOverTheBusOpensTheJoinScreenWithItsAlert)
{
    if (!sessionBusAvailable())
        GTEST_SKIP() << "no session bus";
    // The join screen sits behind the sign-in gate: an account is signed in.
    appDefaults().setValue(QStringLiteral("cloud.email"), QStringLiteral("xiong@example.com"));
    WarningCollector warnings;
    {
        auto container = inMemoryContainer();
        ASSERT_TRUE(container);
        InstanceBus first(uniqueLinksService());
        ASSERT_TRUE(first.claim()) << first.errorString().toStdString();
        OndravaApplication app(std::move(container), &first);
        QQuickWindow *window = app.mainWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_EVENTUALLY(app.hasVisibleMainWindow(), 2000);
        SidebarNavigation *mac = app.screens().sidebarNavigation();
        mac->setInvitingFamily(true);
        QObject *sheet = nullptr;
        ASSERT_EVENTUALLY((sheet = window->findChild<QObject *>(QStringLiteral("family-invite-sheet")))
                              && sheet->property("visible").toBool(),
                          2000);

        InstanceBus second(uniqueLinksService());
        ASSERT_FALSE(second.claim());
        const QString link = FamilyInviteRoute::link(QByteArray(32, '\x04'), QStringLiteral("熊家"));
        ASSERT_TRUE(second.sendOpenUrls({QStringLiteral("ondrava://family?v=2&k=x"), link}));

        const auto atJoin = [mac] {
            const QVariantList path = mac->currentPath();
            return path.size() == 2 && path.at(1).toMap().value(QStringLiteral("name")) == QStringLiteral("familyJoin");
        };
        ASSERT_EVENTUALLY(atJoin(), 5000) << mac->selectionRaw().toStdString() << " "
                                          << QVariant(mac->currentPath()).toString().toStdString();
        // The alert is a popup: it hangs off the screen's object, not the window's items.
        QObject *confirm = nullptr;
        ASSERT_EVENTUALLY((confirm = window->findChild<QObject *>(QStringLiteral("family-join-confirm")))
                              && confirm->property("visible").toBool(),
                          5000);
        EXPECT_TRUE(confirm->property("title").toString().contains(QStringLiteral("熊家")));
        EXPECT_FALSE(mac->invitingFamily()) << "the invitation sheet closed";
        EXPECT_FALSE(sheet->property("visible").toBool());
        EXPECT_EQ(mac->selectionRaw(), QStringLiteral("me"));
        const QVariantList path = mac->currentPath();
        ASSERT_EQ(path.size(), 2);
        EXPECT_EQ(path.at(0).toMap().value(QStringLiteral("name")), QStringLiteral("family"));
        EXPECT_EQ(path.at(1).toMap().value(QStringLiteral("name")), QStringLiteral("familyJoin"));
        EXPECT_FALSE(app.container().router().familyInvite()) << "the join screen took the invitation";
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}
