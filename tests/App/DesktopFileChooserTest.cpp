// The file dialogs reach the desktop's chooser through Qt's portal theme, chosen for the
// application only: the user's own theme stands, and started programs keep theirs. A chooser
// that cannot open says so and counts as cancelled.
#include "AppLanguage.h"
#include "DesktopFileChooser.h"
#include "QmlTestHelpers.h"
#include "Toaster.h"
#include "TestEnvironment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

class DesktopFileChooserTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet("QT_QPA_PLATFORMTHEME"))
            saved = qgetenv("QT_QPA_PLATFORMTHEME");
        qunsetenv("QT_QPA_PLATFORMTHEME");
    }
    void TearDown() override
    {
        if (saved)
            qputenv("QT_QPA_PLATFORMTHEME", *saved);
        else
            qunsetenv("QT_QPA_PLATFORMTHEME");
    }
    std::optional<QByteArray> saved;
};

} // namespace

TEST_F(DesktopFileChooserTest, ThePortalThemeIsChosenForTheApplicationOnly)
{
    // scripts/install-deps.sh installs Qt's portal theme.
    ASSERT_TRUE(DesktopFileChooser::portalThemeInstalled());
    DesktopFileChooser::prepare();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORMTHEME"), QByteArray(DesktopFileChooser::themeName));
    DesktopFileChooser::applicationMade();
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORMTHEME"));

    qputenv("QT_QPA_PLATFORMTHEME", "gtk3");
    DesktopFileChooser::prepare();
    DesktopFileChooser::applicationMade();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORMTHEME"), QByteArray("gtk3"));
}

// Outside any window no chooser can open: the user is told, and the caller sees a cancel.
TEST_F(DesktopFileChooserTest, AChooserThatCannotOpenSaysSoAndCancels)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import Ondrava.Kit\nFileChooser {}", QUrl(QStringLiteral("qrc:/FileChooserTest.qml")));
    std::unique_ptr<QObject> chooser(component.create());
    ASSERT_TRUE(chooser) << component.errorString().toStdString();
    QSignalSpy cancelled(chooser.get(), SIGNAL(rejected()));
    QMetaObject::invokeMethod(chooser.get(), "choose");
    EXPECT_TRUE(chooser->property("unavailable").toBool());
    EXPECT_EQ(cancelled.count(), 1);
    const Toaster &toaster = Toaster::of(engine);
    ASSERT_TRUE(toaster.message());
    EXPECT_TRUE(toaster.message()->startsWith(QStringLiteral("无法打开选择文件的窗口")));
}
