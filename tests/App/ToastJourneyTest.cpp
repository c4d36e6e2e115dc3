// A message said while a sheet covers the window (the welcome on a short window) is seen: the
// toast lies above every sheet and its dimming, inside the window.
#include "AppContainer.h"
#include "AppLanguage.h"
#include "FilingCoordinator.h"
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
    Toaster &toaster = container->toaster();
    open(std::move(container));
    ASSERT_NE(window, nullptr);
    window->resize(760, 620);
    ASSERT_EVENTUALLY(window->height() == 620);
    ASSERT_EVENTUALLY(shown(window, QStringLiteral("welcome-sheet")) != nullptr || shown(window, QStringLiteral("welcome-screen")) != nullptr,
                      3000);

    toaster.show(QStringLiteral("已保存"));
    QQuickItem *toast = nullptr;
    ASSERT_EVENTUALLY((toast = shown(window, QStringLiteral("toast"))) && toast->opacity() == 1, 3000);
    const QRectF box = toast->mapRectToScene(QRectF(0, 0, toast->width(), toast->height()));
    EXPECT_TRUE(QRectF(0, 0, window->width(), window->height()).contains(box)) << box.y() << " " << box.bottom();
    // Nothing of the overlay, the welcome sheet and its dimming included, is drawn over it.
    QQuickItem *overlay = toast->parentItem();
    ASSERT_TRUE(overlay && overlay->inherits("QQuickOverlay"));
    for (QQuickItem *sibling : overlay->childItems()) {
        if (sibling != toast && sibling->isVisible()) {
            EXPECT_LT(sibling->z(), toast->z()) << sibling->metaObject()->className();
        }
    }
    toaster.setMessage(std::nullopt);
}

// A service the container built says something: the window shows it, over the container's
// toaster, and a second container keeps its own.
TEST_F(ToastJourneyTest, AServicesToastReachesTheWindowOfItsContainer)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    auto other = inMemoryContainer();
    ASSERT_TRUE(other);
    open(inMemoryContainer());
    ASSERT_NE(window, nullptr);
    app->container().filing().file({QUrl::fromLocalFile(QStringLiteral("/tmp/notes.exe"))});
    const QString said = QStringLiteral("支持证件或保单照片、PDF，以及账单 CSV、XLSX、ZIP");
    EXPECT_EQ(app->container().toaster().message(), said);
    EXPECT_FALSE(other->toaster().message());
    QQuickItem *toast = nullptr;
    ASSERT_EVENTUALLY((toast = shown(window, QStringLiteral("toast"))) && toast->opacity() == 1, 3000);
    const auto *text = toast->childItems().value(0);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->property("text").toString(), said);
}
