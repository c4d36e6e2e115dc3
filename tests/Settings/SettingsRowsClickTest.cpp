#include "AppLanguage.h"
#include "Eventually.h"
#include "QmlTestHelpers.h"
#include "SettingsFixture.h"
#include "SettingsScreens.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SettingsRowsClickTest : public OndravaTest
{
};

} // namespace

// 地区 opens its choices wherever the row is clicked, not only on the label at its end.
TEST_F(SettingsRowsClickTest, TheWholeRegionRowOpensItsChoices)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    WarningCollector warnings;
    {
        SettingsRig rig;
        SettingsScreens screens(rig.environment());
        SettingsView view(QStringLiteral("SettingsHomeScreen {}"),
                          {{"model", QVariant::fromValue<QObject *>(screens.home())},
                           {"settings", QVariant::fromValue<QObject *>(&rig.settings)}});
        ASSERT_TRUE(view.item) << view.errors.toStdString();
        auto *row = qobject_cast<QQuickItem *>(view.find(QStringLiteral("region-row")));
        ASSERT_TRUE(row);
        QObject *menu = view.findAnywhere(QStringLiteral("region-menu-items"));
        ASSERT_TRUE(menu);
        EXPECT_FALSE(menu->property("opened").toBool());
        // On the title, far from the label at the row's end.
        QTest::mouseClick(&view.window, Qt::LeftButton, {}, row->mapToScene(QPointF(40, row->height() / 2)).toPoint());
        ASSERT_EVENTUALLY(menu->property("opened").toBool());
        QMetaObject::invokeMethod(menu, "close");
        QTest::qWait(50);
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}
