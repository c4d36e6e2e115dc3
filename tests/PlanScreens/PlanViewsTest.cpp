#include "PlanScreensFixture.h"

#include "PlanDetailModel.h"
#include "PlanEditorModel.h"
#include "RepaymentsScreenModel.h"

#include <QQmlProperty>

#include <gtest/gtest.h>

namespace {

QByteArray scene(const QByteArray &body)
{
    return "import QtQuick\nimport Ondrava.Kit\nimport Ondrava.Plans\nItem {\n"
           "required property PlanScreenServices services\n"
           + body + "\n}\n";
}

struct ViewScene : OffscreenScene
{
    ViewScene(const QByteArray &body, PlanScreenServices *services)
        : OffscreenScene(scene(body), QUrl(QStringLiteral("qrc:/plan-screens-test/Scene.qml")),
                         {{QStringLiteral("services"), QVariant::fromValue(services)}}, QSize(720, 1000))
    {
    }
};

} // namespace

class PlanViewsTest : public PlanScreensTest
{
protected:
    // Loads a view in light and dark, runs `poke` on it, and fails on any warning.
    void loadClean(const QString &name, const QByteArray &body, const std::function<void(ViewScene &)> &poke = {})
    {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE((name + (dark ? u" dark"_qs : u" light"_qs)).toStdString());
            WarningCollector warnings;
            {
                ViewScene s(QByteArray("Component.onCompleted: Theme.dark = ") + (dark ? "true" : "false") + "\n" + body,
                            services.get());
                ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
                ASSERT_TRUE(s.find(u"view"_qs));
                if (poke)
                    poke(s);
                s.settle(40);
            }
            EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
        }
    }
};

TEST_F(PlanViewsTest, RepaymentsScreenLoadsEmptyFullAndWithItsPicker)
{
    loadClean(u"empty"_qs, "RepaymentsScreen { objectName: \"view\"; anchors.fill: parent; services: parent.services }");
    addPlan(u"loan"_qs, kLoan12, u"房贷"_qs);
    addPlan(u"iou"_qs, uR"({"direction":"lend","principal":50000,"startDate":"2024-01-01","v":1})"_qs, u"借给小王"_qs);
    addPlan(u"mystery"_qs, u"{}"_qs, u"新东西"_qs, std::nullopt, u"closed"_qs);
    loadClean(u"picker"_qs, "RepaymentsScreen { objectName: \"view\"; anchors.fill: parent; services: parent.services }",
              [](ViewScene &s) {
                  s.find(u"view"_qs)->setProperty("picking", true);
                  s.settle(40);
                  ASSERT_TRUE(s.find(u"kind-card"_qs));
              });
}
