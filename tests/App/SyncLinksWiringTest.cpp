#include "AppContainer.h"
#include "AppRouter.h"
#include "AppDelegate.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"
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

// A link that carries a circle's secret itself opens nothing, before the first frame (as the
// program routes the links it was started with) or after it: any web page could make one, and
// joining its circle would merge every record into a stranger's circle.
TEST_F(SyncLinksWiringTest, ARawPairingLinkOpensNothing)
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
            if (afterFirstFrame) {
                window->show();
                ASSERT_TRUE(QTest::qWaitFor([&] { return window->property("firstFrameDrawn").toBool(); }, 3000));
            }
            const QByteArray secret(32, '\x07');
            app.routeURL(QStringLiteral("ondrava://pair?v=1&k=")
                         + QString::fromLatin1(secret.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
            QCoreApplication::processEvents();
            EXPECT_FALSE(app.container().router().linking());
            EXPECT_EQ(window->findChild<QObject *>(QStringLiteral("connect-device-sheet")), nullptr);
            window->close();
        }
        EXPECT_TRUE(noWarnings(warnings));
    }
}
