/*
 * Loads the module's views one at a time in an offscreen window, once per theme, and fails if a
 * load reports an error or a warning is logged. A helper wraps a view's QML in a root item that
 * receives the services built by the fixture. The test then creates the scene, lets it settle,
 * destroys it and inspects the warnings gathered on the way.
 */
#include "ScreensFixture.h"

#include "QmlTestHelpers.h"

#include <gtest/gtest.h>

namespace {

// The root item declares `services` as required, so the scene has to pass it among its initial
// properties or creation fails. A body reaches it as `parent.services`.
QByteArray screenScene(const QByteArray &body)
{
    return "import QtQuick\nimport Ondrava.Kit\nimport Ondrava.ModelScreens\nItem {\n"
           "required property var services\nproperty string providerId: \"\"\n"
           + body + "\n}\n";
}

} // namespace

class ScreenViewsTest : public ScreensTest
{
};

// Every view of the module loads offscreen, in light and dark, without a warning.
TEST_F(ScreenViewsTest, EveryViewLoadsWithoutWarnings)
{
    // The returned id is written into the QML of the custom provider case, so the service must
    // exist before the table is built.
    const QString custom = addFakeService();
    putKey(custom, u"sk-local-000000"_qs);
    putKey(u"deepseek"_qs, u"sk-deepseek-000"_qs);
    const QList<QPair<QString, QByteArray>> views = {
        {u"ModelServicesScreen"_qs, "ModelServicesScreen { objectName: \"view\"; anchors.fill: parent; services: parent.services }"},
        {u"ProviderScreen new"_qs, "ProviderScreen { objectName: \"view\"; anchors.fill: parent; services: parent.services; providerId: \"new\" }"},
        {u"ProviderScreen catalogue"_qs, "ProviderScreen { objectName: \"view\"; anchors.fill: parent; services: parent.services; providerId: \"deepseek\" }"},
        {u"ProviderScreen custom"_qs, "ProviderScreen { objectName: \"view\"; anchors.fill: parent; services: parent.services; providerId: \"" + custom.toUtf8() + "\" }"},
        {u"ProviderScreen unknown"_qs, "ProviderScreen { objectName: \"view\"; anchors.fill: parent; services: parent.services; providerId: \"nobody\" }"},
        {u"VisionFallbackSheet"_qs, "VisionFallbackSheet { objectName: \"view\"; width: 460; services: parent.services }"},
        {u"SearchFallbackSheet"_qs, "SearchFallbackSheet { objectName: \"view\"; width: 460; services: parent.services }"},
        {u"ModelPickerSheet"_qs, "ModelPickerSheet { objectName: \"view\"; ids: [\"a\", \"b\"]; selected: \"a\" }"},
        {u"ProviderPickerList"_qs, "ProviderPickerList { objectName: \"view\"; width: 400; noneLabel: \"none\" }"},
        {u"MoreModelsRow"_qs, "MoreModelsRow { objectName: \"view\"; width: 400; count: 13 }"},
        {u"PickerRow"_qs, "PickerRow { objectName: \"view\"; width: 400; title: \"t\"; hint: \"h\"; selected: true }"},
        {u"ProviderSearchBox"_qs, "ProviderSearchBox { objectName: \"view\"; width: 400; query: \"x\" }"},
        {u"FallbackServicePicker"_qs, "FallbackServicePicker { objectName: \"view\"; width: 400 }"},
        {u"ProviderSetupFields"_qs, "ProviderSetupFields { objectName: \"view\"; width: 400; services: parent.services }"},
    };
    for (const auto &[name, body] : views) {
        // 14 views in two themes make 28 scenes; the trace names the view and theme that failed.
        for (const bool dark : {false, true}) {
            SCOPED_TRACE((name + (dark ? u" dark"_qs : u" light"_qs)).toStdString());
            // Declared outside the inner block so that it outlives the scene: warnings logged
            // while the view is being destroyed count as well.
            WarningCollector warnings;
            {
                ScreenScene s(screenScene(QByteArray("Component.onCompleted: Theme.dark = ") + (dark ? "true" : "false")
                                    + "\n" + body),
                              {{u"services"_qs, QVariant::fromValue(services.get())}});
                // A fatal failure returns from the whole test body, so the views after this one
                // are not tried.
                ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
                ASSERT_TRUE(s.find(u"view"_qs));
                s.settle(40);
            }
            // Qt's HTTP reply reports a second error of its own when the test server's answer and
            // the screen's teardown cross on a busy machine; that is not a warning of the view.
            QStringList found = warnings.warnings();
            // Matches by the start of the text, so a warning with another beginning still fails
            // the test.
            found.removeIf([](const QString &warning) {
                return warning.startsWith(u"QNetworkReplyImplPrivate::error: Internal problem"_qs);
            });
            EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
        }
    }
}
