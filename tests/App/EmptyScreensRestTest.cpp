// Every screen of a new user's window comes to rest once it shows: its empty state rises into
// place and ends, and the backdrop behind it draws only when its drift has moved a pixel of it,
// rather than a frame every 16 ms for a second and every 42 ms for three.
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppLanguage.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "OndravaApplication.h"
#include "SidebarNavigation.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QStyleHints>

using namespace Journey;

namespace {

class EmptyScreensRestTest : public InMemoryAppTest
{
};

} // namespace

TEST_F(EmptyScreensRestTest, EachScreenStopsDrawingOnceItsEntranceHasEnded)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    WarningCollector warnings;
    // A field with the keyboard focus blinks its cursor twice a second, as every field does.
    QStyleHints *hints = QGuiApplication::styleHints();
    const int flash = hints->cursorFlashTime();
    hints->setCursorFlashTime(0);
    {
        auto app = std::make_unique<OndravaApplication>(onboarded(inMemoryContainer()), nullptr);
        QQuickWindow *window = activeMainWindow(*app);
        ASSERT_NE(window, nullptr);
        QElapsedTimer clock;
        clock.start();
        QList<qint64> frames;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { frames << clock.elapsed(); });
        // The start's own drawing ends first.
        QTest::qWait(3500);
        SidebarNavigation &navigation = *app->screens().sidebarNavigation();
        for (const QString &entry : sidebarEntries(*app)) {
            // The preview of the Markdown tool holds text, and its scroll bar shows for a second
            // that it scrolls, as the controls' scroll bars do.
            if (entry == u"markdown")
                continue;
            SCOPED_TRACE(entry.toStdString());
            frames.clear();
            const qint64 opened = clock.elapsed();
            navigation.openItem(entry);
            QTest::qWait(2500);
            // A list's entrance ends within 0.81 s (the ninth item's delay and the rise); the
            // backdrop's drift then moves a pixel of its raster about once a second.
            const qsizetype late = std::ranges::count_if(frames, [&](qint64 at) { return at - opened > 1000; });
            EXPECT_LE(late, 3) << frames.size() << " frames in all";
        }
        window->close();
    }
    hints->setCursorFlashTime(flash);
    EXPECT_TRUE(noWarnings(warnings));
}
