#include "AccessiblePress.h"
#include "AppLanguage.h"
#include "Eventually.h"
#include "QmlTestHelpers.h"
#include "SettingsFixture.h"
#include "SettingsScreens.h"
#include "WelcomeScreenModel.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class WelcomeWithoutAccountTest : public OndravaTest
{
protected:
    // Inside the sheet and not scrolled out of any clipping ancestor.
    static bool inView(QQuickItem *item)
    {
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        for (QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
            if (at->clip() && !at->mapRectToScene(QRectF(0, 0, at->width(), at->height())).contains(rect))
                return false;
        }
        return QRectF(0, 0, 520, 680).contains(rect);
    }
};

} // namespace

// No account service: the first step says so and goes on (no sign-in that can only fail);
// 下一步 of step 2 is in view without scrolling in the 520 × 680 sheet; with no model service
// the start step offers setting one up, which opens the model screen.
TEST_F(WelcomeWithoutAccountTest, GoesOnSaysWhyKeepsItsButtonsInViewAndOffersAModelService)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    WarningCollector warnings;
    SettingsRig rig;
    SettingsScreens screens(rig.environment());
    auto *model = qobject_cast<WelcomeScreenModel *>(screens.welcome());
    ASSERT_TRUE(model);
    {
        SettingsView view(QStringLiteral("WelcomeScreen {\n"
                                         "  accountConfigured: false\n"
                                         "  signInForm: Component { Item { objectName: \"form-probe\"; signal signedIn(string mode) } }\n"
                                         "}"),
                          {{"model", QVariant::fromValue<QObject *>(model)}}, QSize(520, 680));
        ASSERT_TRUE(view.item) << view.errors.toStdString();
        auto *note = qobject_cast<QQuickItem *>(view.find(QStringLiteral("welcome-no-account-service")));
        ASSERT_TRUE(note);
        EXPECT_TRUE(note->isVisible());
        auto *form = qobject_cast<QQuickItem *>(view.find(QStringLiteral("form-probe")));
        EXPECT_TRUE(!form || !form->isVisible()) << "no sign-in form without an account service";
        auto *go = qobject_cast<QQuickItem *>(view.find(QStringLiteral("welcome-continue")));
        ASSERT_TRUE(go);
        QTest::mouseClick(&view.window, Qt::LeftButton, {}, go->mapToScene(QPointF(go->width() / 2, go->height() / 2)).toPoint());
        ASSERT_EVENTUALLY(model->step() == 2);

        QQuickItem *next = nullptr;
        ASSERT_EVENTUALLY((next = findVisibleItem(view.item.get(), QStringLiteral("welcome-next"))));
        EXPECT_TRUE(inView(next)) << "下一步 without scrolling";
        model->setUser(QStringLiteral("阿明"));
        ASSERT_EVENTUALLY(next->isEnabled());
        QTest::mouseClick(&view.window, Qt::LeftButton, {}, next->mapToScene(QPointF(next->width() / 2, next->height() / 2)).toPoint());
        ASSERT_EVENTUALLY(model->step() == 3);

        EXPECT_TRUE(model->needsModelService());
        QQuickItem *service = nullptr;
        ASSERT_EVENTUALLY((service = findVisibleItem(view.item.get(), QStringLiteral("welcome-go-model"))));
        EXPECT_TRUE(inView(findVisibleItem(view.item.get(), QStringLiteral("welcome-start"))));
        EXPECT_TRUE(pressAccessibly(service));
        EXPECT_TRUE(rig.settings.onboarded());
        EXPECT_EQ(rig.routes, QList<Route>{Route::make(Route::Case::model)});
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}
