// A message said while a sheet covers the window (the welcome on a short window) is seen: the
// toast lies above every sheet and its dimming, inside the window.
#include "AppContainer.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "OndravaApplication.h"
#include "Toaster.h"
#include "UserPreferences.h"

#include <QQuickWindow>

using namespace Journey;

namespace {

class ToastJourneyTest : public MainWindowJourney
{
};

} // namespace

TEST_F(ToastJourneyTest, AToastShowsAboveTheWelcomeOnAShortWindow)
{
    auto container = inMemoryContainer();
    ASSERT_TRUE(container);
    ASSERT_FALSE(container->preferences().onboarded());
    open(std::move(container));
    ASSERT_NE(window, nullptr);
    window->resize(760, 620);
    ASSERT_EVENTUALLY(window->height() == 620);
    ASSERT_EVENTUALLY(shown(window, QStringLiteral("welcome-sheet")) != nullptr || shown(window, QStringLiteral("welcome-screen")) != nullptr,
                      3000);

    Toaster::shared()->show(QStringLiteral("已保存"));
    QQuickItem *toast = nullptr;
    ASSERT_EVENTUALLY((toast = shown(window, QStringLiteral("toast"))) && toast->opacity() == 1, 3000);
    const QRectF box = toast->mapRectToScene(QRectF(0, 0, toast->width(), toast->height()));
    EXPECT_TRUE(QRectF(0, 0, window->width(), window->height()).contains(box)) << box.y() << " " << box.bottom();
    // Nothing of the overlay, the welcome sheet and its dimming included, is drawn over it.
    QQuickItem *overlay = toast->parentItem();
    ASSERT_TRUE(overlay && overlay->inherits("QQuickOverlay"));
    for (QQuickItem *sibling : overlay->childItems())
        if (sibling != toast && sibling->isVisible())
            EXPECT_LT(sibling->z(), toast->z()) << sibling->metaObject()->className();
    Toaster::shared()->setMessage(std::nullopt);
}
