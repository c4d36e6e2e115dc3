// The welcome of a first start in the real window, where no account service is set: the user
// goes on from step 1, names themselves in step 2 and reaches the home screen from step 3 with
// the buttons in view and a model service offered.
#include "AppContainer.h"
#include "AppLanguage.h"
#include "TestSettings.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "AppScreens.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "SettingsScreens.h"
#include "WelcomeScreenModel.h"

#include <QQuickWindow>

using namespace Journey;

namespace {

class WelcomeJourneyTest : public InMemoryAppTest
{
protected:
    // Inside the window and not cut off by any clipping item around it, so no scrolling is needed.
    static bool inView(QQuickItem *item)
    {
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        for (QQuickItem *at = item->parentItem(); at; at = at->parentItem())
            if (at->clip() && !at->mapRectToScene(QRectF(0, 0, at->width(), at->height())).contains(rect))
                return false;
        return QRectF(0, 0, item->window()->width(), item->window()->height()).contains(rect);
    }

    // Waits until the item stays where it is: a step's footer is laid out a frame after it
    // loads, and a click before then lands where the button is not yet.
    static bool settled(QQuickItem *item)
    {
        QRectF last;
        int same = 0;
        return QTest::qWaitFor([&] {
            const QRectF now = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            same = now == last ? same + 1 : 0;
            last = now;
            return same >= 3;
        }, 3000);
    }

    LanguageOverride chinese{QStringLiteral("zh")};
};

} // namespace

TEST_F(WelcomeJourneyTest, WithoutAnAccountServiceTheUserGoesThroughTheThreeSteps)
{
    WarningCollector warnings;
    {
        auto container = inMemoryContainer();
        ASSERT_TRUE(container);
        UserPreferences &preferences = container->preferences();
        ASSERT_FALSE(preferences.onboarded());
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = activeMainWindow(app);
        ASSERT_NE(window, nullptr);

        // Step 1 says there is no account service and goes on; no sign-in that can only fail.
        QQuickItem *go = nullptr;
        ASSERT_EVENTUALLY((go = shown(window, QStringLiteral("welcome-continue")))
                              && shown(window, QStringLiteral("welcome-no-account-service")),
                          3000);
        EXPECT_EQ(shown(window, QStringLiteral("welcome-sign-in")), nullptr);
        // Said as a new user reads it, without servers and their addresses.
        const QString noAccount = shown(window, QStringLiteral("welcome-no-account-service"))->property("text").toString();
        EXPECT_FALSE(noAccount.contains(QStringLiteral("服务")) || noAccount.contains(QStringLiteral("地址")))
            << noAccount.toStdString();
        ASSERT_TRUE(settled(go));
        ASSERT_TRUE(click(window, go));

        // Step 2: 下一步 is in view and takes the user on once they have a name.
        QQuickItem *name = nullptr;
        ASSERT_EVENTUALLY((name = shown(window, QStringLiteral("field-你的昵称"))) != nullptr, 3000);
        QQuickItem *next = nullptr;
        ASSERT_EVENTUALLY((next = shown(window, QStringLiteral("welcome-next"))) != nullptr, 3000);
        ASSERT_TRUE(settled(next));
        EXPECT_TRUE(inView(next)) << "下一步 without scrolling";
        ASSERT_TRUE(settled(name));
        // The introduction shows above 下一步 too, before anything is scrolled.
        QQuickItem *about = shown(window, QStringLiteral("field-一句话介绍自己（可不填）"));
        ASSERT_NE(about, nullptr);
        ASSERT_TRUE(settled(about));
        EXPECT_TRUE(inView(about)) << "the introduction is hidden under 下一步";
        // The nickname has the keyboard; Tab goes on to the introduction, kept in view.
        type(window, QStringLiteral("阿明"));
        ASSERT_EVENTUALLY(fieldText(window, QStringLiteral("你的昵称")) == QStringLiteral("阿明"), 2000);
        QTest::keyClick(window, Qt::Key_Tab);
        ASSERT_TRUE(settled(about));
        EXPECT_TRUE(inView(about));
        type(window, QStringLiteral("在上海做设计"));
        ASSERT_EVENTUALLY(fieldText(window, QStringLiteral("一句话介绍自己（可不填）")) == QStringLiteral("在上海做设计"), 2000);
        ASSERT_EVENTUALLY(next->isEnabled(), 2000);
        ASSERT_TRUE(settled(next));
        ASSERT_TRUE(click(window, next));

        // Step 3 offers a model service and enters the home screen.
        QQuickItem *start = nullptr;
        ASSERT_EVENTUALLY((start = shown(window, QStringLiteral("welcome-start"))) != nullptr, 3000);
        EXPECT_NE(shown(window, QStringLiteral("welcome-go-model")), nullptr);
        ASSERT_TRUE(settled(start));
        EXPECT_TRUE(inView(start)) << "进入首页 without scrolling";
        ASSERT_TRUE(click(window, start));
        ASSERT_EVENTUALLY(preferences.onboarded(), 3000);
        ASSERT_EVENTUALLY(shown(window, QStringLiteral("welcome-screen")) == nullptr, 3000);
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// The chat chosen at the end of the welcome opens on the main window's navigator once the sheet
// has gone.
TEST_F(WelcomeJourneyTest, TheChatChosenAtTheEndOpensAfterTheSheet)
{
    OndravaApplication app(inMemoryContainer(), nullptr);
    Navigator &nav = *app.screens().navigator();
    std::unique_ptr<WelcomeScreenModel> welcome(app.screens().settingsScreens()->welcome());
    welcome->finish(WelcomeScreenModel::Destination::chat);
    EXPECT_FALSE(nav.chatPresented());
    nav.noteWelcomeClosed();
    EXPECT_TRUE(nav.chatPresented());
}
