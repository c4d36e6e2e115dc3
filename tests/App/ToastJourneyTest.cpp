// A message said while a sheet covers the window (the welcome on a short window) is seen: the
// toast lies above every sheet and its dimming, inside the window.
#include "AppContainer.h"
#include "AppLanguage.h"
#include "AppScreens.h"
#include "AssetRepository.h"
#include "AssetVault.h"
#include "Navigator.h"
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

// A copy on a digital asset says 已复制 at the foot of the column: the page's last control, 问问岚朵,
// stays clear of it once the page is scrolled to its end, and on a page too short to scroll.
TEST_F(ToastJourneyTest, TheVaultsCopiedToastLeavesTheAskButtonFree)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    open(onboarded(inMemoryContainer()));
    ASSERT_NE(window, nullptr);
    AppContainer &container = app->container();
    ASSERT_EQ(QCoro::waitFor(container.assetVault().setUp(QStringLiteral("correct horse"),
                                                          [&](const auto &records) { return container.assets().saveVaultRecords(records); })),
              AssetVault::Outcome::done);
    for (const QString &notes : {QString(), QStringList(40, QStringLiteral("一行备注")).join(u'\n')}) {
        SCOPED_TRACE(notes.size());
        const auto id = container.assets().upsert(nullptr, QStringLiteral("邮箱"), AssetKind::other, std::nullopt, notes, false,
                                                  std::nullopt, {{QStringLiteral("用户名"), AssetFieldType::username, QStringLiteral("me")}});
        ASSERT_TRUE(id);
        app->screens().navigator()->goTo(QStringLiteral("assetDetail"), *id, QString());
        QQuickItem *copy = waitShown(QStringLiteral("asset-copy-用户名"));
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(click(window, copy));
        QQuickItem *toast = nullptr;
        ASSERT_EVENTUALLY((toast = shown(window, QStringLiteral("toast"))) && toast->opacity() == 1, 3000);
        QQuickItem *ask = waitShown(QStringLiteral("asset-ask"));
        ASSERT_NE(ask, nullptr);
        // Scrolled to the end, as one does to reach the last control.
        for (QQuickItem *outer = ask->parentItem(); outer; outer = outer->parentItem())
            if (outer->inherits("QQuickFlickable")) {
                const qreal most = outer->property("contentHeight").toReal() - outer->height();
                outer->setProperty("contentY", std::max<qreal>(0, most));
            }
        ASSERT_TRUE(settled(window, ask));
        const QRectF askBox = ask->mapRectToScene(QRectF(0, 0, ask->width(), ask->height()));
        const QRectF toastBox = toast->mapRectToScene(QRectF(0, 0, toast->width(), toast->height()));
        EXPECT_FALSE(askBox.intersects(toastBox)) << askBox.bottom() << " " << toastBox.top();
        EXPECT_LE(askBox.bottom(), window->height());
        container.toaster().setMessage(std::nullopt);
    }
}
