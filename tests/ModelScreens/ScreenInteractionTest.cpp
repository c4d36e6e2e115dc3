/*
 * Loads the real QML screens in a window and works them through their items, to check that the
 * controls are wired to the view models and settings. Each test wraps a screen with scene(),
 * passes the fixture's services in as a property, finds items by name and then types, sets
 * properties or invokes their signals and methods. settle() lets bindings and layout catch up
 * before anything is read back. A WarningCollector set up ahead of the scene also catches warnings
 * from loading, and a test passes only if none were raised.
 */
#include "ScreensFixture.h"

#include "Eventually.h"
#include "QmlTestHelpers.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Wraps the body in an Item that declares services as a required property, so the caller must
// supply it with the scene or creation fails. The body's top item reaches it as parent.services.
QByteArray scene(const QByteArray &body)
{
    return "import QtQuick\nimport Ondrava.Kit\nimport Ondrava.ModelScreens\nItem {\n"
           "required property var services\n" + body + "\n}\n";
}

} // namespace

class ScreenInteractionTest : public ScreensTest
{
};

// The key is typed into a hidden entry, shown only on request, and reaches the form.
TEST_F(ScreenInteractionTest, KeyIsEnteredHiddenAndSavedThroughTheForm)
{
    WarningCollector warnings;
    ScreenScene s(scene("ProviderScreen { objectName: \"view\"; anchors.fill: parent; services: parent.services; providerId: \"new\" }"),
                  {{u"services"_qs, QVariant::fromValue(services.get())}});
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QQuickItem *key = s.find(u"field-API Key"_qs);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->property("echoMode").toInt(), 2); // TextInput.Password
    // Key events sent to the window go to the item with focus, so the field must have it before
    // typing starts. The key is plain ASCII, which lets toLatin1() pass each character unchanged.
    key->forceActiveFocus();
    for (const QChar c : u"sk-typed-000111"_qs)
        QTest::keyClick(s.window.get(), c.toLatin1());
    s.settle();
    EXPECT_EQ(key->property("text").toString(), u"sk-typed-000111");

    QQuickItem *eye = s.find(u"key-visibility"_qs);
    ASSERT_TRUE(eye);
    // Showing the key switches the echo mode from 2 to 0, TextInput.Normal. The text must survive
    // the switch.
    QMetaObject::invokeMethod(eye, "clicked");
    s.settle();
    EXPECT_EQ(key->property("echoMode").toInt(), 0);
    EXPECT_EQ(key->property("text").toString(), u"sk-typed-000111");

    // The kit names a field's box; the field itself holds the text.
    QQuickItem *name = s.find(u"field-名称"_qs)->parentItem();
    QQuickItem *base = s.find(u"field-Base URL"_qs)->parentItem();
    ASSERT_TRUE(name && base);
    name->setProperty("text", u"本地"_qs);
    base->setProperty("text", server.baseURL());
    s.settle();
    QQuickItem *save = s.find(u"provider-save"_qs);
    ASSERT_TRUE(save);
    // A service that has not been saved yet offers no connection test, so the button exists but
    // stays hidden.
    EXPECT_FALSE(s.find(u"provider-test"_qs)->isVisible());
    QMetaObject::invokeMethod(save, "press");
    // The key goes to the keyring first; the new service opens once it is there.
    ASSERT_EVENTUALLY_EQ(opened, QStringList{u"custom_1"_qs});
    EXPECT_EQ(storedKey(u"custom_1"_qs), u"sk-typed-000111");
    EXPECT_TRUE(key->property("text").toString().isEmpty());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// Model choices that turn up while the form is filled in take a place kept for them: the
// fields below stay where the pointer is.
TEST_F(ScreenInteractionTest, ModelChoicesDoNotPushTheFieldsBelowThem)
{
    WarningCollector warnings;
    ScreenScene s(scene("ProviderScreen { objectName: \"view\"; anchors.fill: parent; services: parent.services; providerId: \"new\" }"),
                  {{u"services"_qs, QVariant::fromValue(services.get())}});
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QQuickItem *base = s.find(u"field-Base URL"_qs)->parentItem();
    QQuickItem *key = s.find(u"field-API Key"_qs);
    QQuickItem *model = s.find(u"field-模型名称"_qs);
    ASSERT_TRUE(base && key && model);
    base->setProperty("text", server.baseURL());
    s.settle();
    // Positions are taken in scene coordinates before any choice is shown, so a shift of any
    // enclosing item would count as well.
    const qreal keyY = key->mapToScene(QPointF()).y();
    const qreal modelY = model->mapToScene(QPointF()).y();
    EXPECT_EQ(s.find(u"option-可选模型-m-a"_qs), nullptr);

    // The current model is itself one of the choices, so entering a name brings up its chip
    // without any reply from the server. The two fields must keep exactly their earlier positions.
    model->parentItem()->setProperty("text", u"m-a"_qs);
    s.settle();
    QQuickItem *chip = s.find(u"option-可选模型-m-a"_qs);
    ASSERT_TRUE(chip);
    EXPECT_TRUE(chip->isVisible());
    EXPECT_EQ(key->mapToScene(QPointF()).y(), keyY);
    EXPECT_EQ(model->mapToScene(QPointF()).y(), modelY);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

TEST_F(ScreenInteractionTest, ServicesScreenOpensServicesAndRevokesConsent)
{
    // Consent is given before the scene is built, so the revoke button is there to be pressed.
    preferences->setAiConsent(true);
    WarningCollector warnings;
    ScreenScene s(scene("ModelServicesScreen { objectName: \"view\"; anchors.fill: parent; services: parent.services }"),
                  {{u"services"_qs, QVariant::fromValue(services.get())}});
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();

    QQuickItem *row = s.find(u"provider-row-deepseek"_qs);
    ASSERT_TRUE(row);
    QMetaObject::invokeMethod(row, "tap");
    // The add row opens the same kind of screen under the id new, and the fixture records both ids
    // in the order of the taps.
    QMetaObject::invokeMethod(s.find(u"provider-add"_qs), "tap");
    EXPECT_EQ(opened, (QStringList{u"deepseek"_qs, u"new"_qs}));

    QQuickItem *revoke = s.find(u"consent-revoke"_qs);
    ASSERT_TRUE(revoke && revoke->isVisible());
    // Pressing it clears the stored consent, and the screen follows by itself: the button hides
    // and the status text changes without a reload.
    QMetaObject::invokeMethod(revoke, "press");
    s.settle();
    EXPECT_FALSE(preferences->aiConsent());
    EXPECT_FALSE(revoke->isVisible());
    EXPECT_EQ(s.find(u"consent-status"_qs)->property("text").toString(), u"未同意：开始第一次对话时会征求你的同意");

    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}
