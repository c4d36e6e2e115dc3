#include "AppContainer.h"
#include "AppRouter.h"
#include "AppDelegate.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"
#include "SyncKeys.h"
#include "InMemoryAppTest.h"
#include "FindItem.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

class SyncLinksWiringTest : public InMemoryAppTest
{
};

} // namespace

// A pairing link reaches the main window's join sheet, which shows the circle's number;
// closing it empties the router. Other links of the scheme open nothing. The link comes before
// the first frame, as the program routes those it was started with, or later, once the window
// has drawn without making the sheets, as a link opened while it runs.
TEST_F(SyncLinksWiringTest, APairingLinkOpensTheJoinSheet)
{
    for (const bool afterFirstFrame : {false, true}) {
        SCOPED_TRACE(afterFirstFrame ? "after the first frame" : "before the first frame");
        WarningCollector warnings;
        {
            auto container = inMemoryContainer();
            ASSERT_TRUE(container);
            OndravaApplication app(std::move(container), nullptr);
            QQuickWindow *window = app.mainWindow();
            ASSERT_NE(window, nullptr);
            ASSERT_FALSE(window->property("firstFrameDrawn").toBool());
            if (afterFirstFrame) {
                window->show();
                ASSERT_TRUE(QTest::qWaitFor([&] { return window->property("firstFrameDrawn").toBool(); }, 3000));
                QCoreApplication::processEvents();
                EXPECT_EQ(window->findChild<QObject *>(QStringLiteral("join-confirm-sheet")), nullptr);
            }

            app.routeURL(QStringLiteral("ondrava://pair?v=2&k=AAAA"));
            EXPECT_FALSE(app.container().router().pairing());
            const QByteArray secret(32, '\x07');
            app.routeURL(QStringLiteral("ondrava://pair?v=1&k=")
                         + QString::fromLatin1(secret.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
            ASSERT_TRUE(app.container().router().pairing());
            ASSERT_TRUE(QTest::qWaitFor([&] { return app.hasVisibleMainWindow(); }, 2000));
            ASSERT_TRUE(QTest::qWaitFor([&] {
                QObject *sheet = window->findChild<QObject *>(QStringLiteral("join-confirm-sheet"));
                return sheet && sheet->property("isPresented").toBool();
            }, 3000));
            QQuickItem *number = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                number = findItem(window->contentItem(), QStringLiteral("join-circle-number"));
                return number && number->isVisible();
            }, 3000));
            EXPECT_TRUE(number->property("text").toString().endsWith(SyncKeys::fromSecret(secret)->circleId.left(8)));

            QObject *screens = window->property("syncScreens").value<QObject *>();
            ASSERT_TRUE(screens);
            QMetaObject::invokeMethod(screens, "closePairing");
            EXPECT_FALSE(app.container().router().pairing());
            ASSERT_TRUE(QTest::qWaitFor([&] {
                QQuickItem *item = findItem(window->contentItem(), QStringLiteral("join-circle-number"));
                return !item || !item->isVisible();
            }, 3000));
            window->close();
        }
        EXPECT_TRUE(noWarnings(warnings));
    }
}
