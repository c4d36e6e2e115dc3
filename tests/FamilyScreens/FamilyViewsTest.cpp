/*
 * Loads the family QML views offscreen over a fake engine and drives them by object name, setting
 * properties and invoking clicks as a user would cause them. A test puts the engine or router into
 * a state first, then builds a FamilyScene, then checks what is shown and what the fakes recorded.
 * The scene tests keep their WarningCollector outside the scene's block, so warnings from loading,
 * use and teardown all count. The last test needs no scene: it reads the QML sources from the
 * resources and checks their icon names.
 */
#include "FamilyScreensFakes.h"

#include "AccessiblePress.h"
#include "AppLanguage.h"
#include "AppRouter.h"
#include "Eventually.h"
#include "FamilyInvite.h"
#include "FamilyScene.h"
#include "IconSystem.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

// Holds what the scenes share within one test. A new fixture is made for each test, but not for
// each scene, so a test with several scenes has to reset the state it changed.
class FamilyViewsTest : public OndravaTest
{
protected:
    static constexpr QSize size{560, 1000};

    LanguageOverride chinese{QStringLiteral("zh")};
    AppRouter router;
    // Declared after the router because it is given the router's address: members are destroyed in
    // reverse order, so the services go first.
    FakeInviteScreens fake{&router};
};

// Every view loads offscreen, light and dark, in the states it has, without a warning.
TEST_F(FamilyViewsTest, EveryViewLoadsWithoutWarnings)
{
    // The ids given here come back in the object names looked for below: person p-a as
    // family-claim-p-a, peer d1 as remove-old-d1.
    fake.engine.people = {{u"p-a"_qs, u"妈妈"_qs, u"妈妈"_qs, u"妈妈"_qs, u"female"_qs}};
    fake.engine.ownDocuments = 2;
    SyncPeer old;
    old.id = u"d1"_qs;
    old.info.name = u"旧手机"_qs;
    struct View
    {
        const char *name;
        QByteArray body;
        // Runs before the scene is built, so the view meets this state when it is created.
        std::function<void()> prepare;
        const char *expect;
    };
    // In each body, parent is the scene's root item, which is why parent.services reaches the
    // services. The object in the last column appears only if the view chose the intended state,
    // so a view that loads in the wrong one fails too.
    const QList<View> views = {
        {"InviteFamilyScreen inviting", "InviteFamilyScreen { anchors.fill: parent; services: parent.services }", [] {}, "family-invite-qr"},
        {"FamilyInviteSheet says the owner allows", "FamilyInviteSheet { services: parent.services }", [] {}, "family-invite-approval"},
        {"InviteFamilyScreen not joined", "InviteFamilyScreen { anchors.fill: parent; services: parent.services }",
         [&] { fake.engine.enabled = false; }, "family-invite-not-joined"},
        {"InviteFamilyScreen rotating", "InviteFamilyScreen { anchors.fill: parent; services: parent.services }",
         [&] { fake.engine.settled = false; }, "family-key-loading"},
        {"JoinFamilyScreen form", "JoinFamilyScreen { anchors.fill: parent; services: parent.services }",
         [&] { fake.engine.enabled = false; }, "family-join-form"},
        {"JoinFamilyScreen already", "JoinFamilyScreen { anchors.fill: parent; services: parent.services }", [] {},
         "family-join-already"},
        {"JoinFamilyScreen asks the name", "JoinFamilyScreen { anchors.fill: parent; services: parent.services }",
         [&] {
             fake.engine.enabled = false;
             fake.engine.ownName.clear();
         },
         "family-join-name"},
        {"ClaimSelfScreen", "ClaimSelfScreen { anchors.fill: parent; services: parent.services }", [] {}, "family-claim-p-a"},
        {"ClaimSelfScreen outdated", "ClaimSelfScreen { anchors.fill: parent; services: parent.services }",
         [&] { fake.engine.outdated = {old}; }, "remove-old-d1"},
        {"FamilyInviteSheet", "FamilyInviteSheet { services: parent.services }", [] {}, "family-invite-done"},
        {"FamilyLinkField", "FamilyLinkField { width: 400 }", [] {}, "family-link-open"},
        {"FamilyApprovalSheet", "FamilyApprovalSheet { width: 440; model: parent.services.makeInviteModel() }", [] {}, "pair-approve"},
    };
    for (const View &view : views) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(view.name) + (dark ? " dark" : " light"));
            // The fake outlives each pass, so what an earlier view's prepare changed is put back
            // first. Without this, the enabled = false of "not joined" would still hold for
            // "rotating", which changes only settled.
            fake.engine.enabled = true;
            fake.engine.settled = true;
            fake.engine.outdated.clear();
            fake.engine.ownName = u"小红"_qs;
            view.prepare();
            WarningCollector warnings;
            {
                // Written in both passes, false as well as true, so the light pass does not depend
                // on what a dark one left.
                FamilyScene s("Component.onCompleted: Theme.dark = " + QByteArray(dark ? "true" : "false") + "\n" + view.body,
                              fake.services.get(), size);
                ASSERT_TRUE(s.root) << s.errors.toStdString();
                s.settle(60);
                EXPECT_TRUE(s.shown(QString::fromLatin1(view.expect)));
            }
            // Read after the block has destroyed the scene, so that warnings raised while bindings
            // are torn down are caught as well.
            EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
        }
    }
}

// The approval sheet opens over the invite screen for a waiting request; the join screen's
// alert shows for the router's invitation.
TEST_F(FamilyViewsTest, SheetsAndAlertsShowTheirQuestions)
{
    WarningCollector warnings;
    {
        // Inside a family the join screen shows its "already" state instead of the form.
        fake.engine.enabled = false;
        router.setFamilyInvite(AppRouter::FamilyInvite{QUuid::createUuid(), QByteArray(32, '\x02'), u"熊家"_qs});
        FamilyScene s("JoinFamilyScreen { anchors.fill: parent; services: parent.services }", fake.services.get(), size);
        ASSERT_TRUE(s.root) << s.errors.toStdString();
        // Looked up as a plain QObject, since a dialog need not be a visual item; its button below
        // is found as an item.
        QObject *dialog = s.root->findChild<QObject *>(u"family-join-confirm"_qs);
        ASSERT_TRUE(dialog);
        ASSERT_EVENTUALLY(dialog->property("visible").toBool());
        ASSERT_EVENTUALLY(s.shown(u"family-join-confirm-join"_qs));
        EXPECT_EQ(dialog->property("title").toString(), u"加入家庭『熊家』？"_qs);
        EXPECT_FALSE(s.shown(u"family-join-confirm-name"_qs)) << "the user's name is known";
        QMetaObject::invokeMethod(s.find(u"family-join-confirm-join"_qs), "clicked");
        ASSERT_EVENTUALLY(!dialog->property("visible").toBool());
        // The link only asks the inviter: nothing is joined by it.
        QTest::qWait(100);
        // The wait before this gives a wrongly started join time to be recorded; checked at once,
        // the empty list would prove little.
        EXPECT_TRUE(fake.engine.calls.filter(u"join"_qs).isEmpty());
        EXPECT_EQ(fake.claims, 0);
    }
    {
        // Without a name of the user's, the alert asks for it: "加入" waits for it.
        fake.engine.ownName.clear();
        router.setFamilyInvite(AppRouter::FamilyInvite{QUuid::createUuid(), QByteArray(32, '\x03'), u"熊家"_qs});
        FamilyScene s("JoinFamilyScreen { anchors.fill: parent; services: parent.services }", fake.services.get(), size);
        ASSERT_TRUE(s.root) << s.errors.toStdString();
        ASSERT_EVENTUALLY(s.shown(u"family-join-confirm-name"_qs));
        QQuickItem *join = s.find(u"family-join-confirm-join"_qs);
        EXPECT_FALSE(join->isEnabled());
        // Setting the text stands for typing. The button must follow at once, as no event loop
        // runs between this and the next check.
        s.find(u"family-join-confirm-name"_qs)->setProperty("text", u"小红"_qs);
        EXPECT_TRUE(join->isEnabled());
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// The link field: blanks keep the button off; a foreign text shows the message, which the
// next keystroke removes; a link with blanks around it is handed over trimmed.
TEST_F(FamilyViewsTest, TheLinkFieldChecksWhatIsPasted)
{
    WarningCollector warnings;
    {
        // The handler stores the signal's argument in a property added to this instance, where the
        // test can read what was handed over.
        FamilyScene s("FamilyLinkField { objectName: \"field\"; width: 400; property string taken; onLink: (text) => taken = text }",
                      fake.services.get(), size);
        ASSERT_TRUE(s.root) << s.errors.toStdString();
        QQuickItem *field = s.find(u"family-link-input"_qs);
        QQuickItem *open = s.find(u"family-link-open"_qs);
        QQuickItem *host = s.find(u"field"_qs);
        ASSERT_TRUE(field && open && host);
        field->setProperty("text", u"  \n "_qs);
        EXPECT_FALSE(open->isEnabled());
        field->setProperty("text", u"熊家"_qs);
        // Any text that is not blank enables the button; whether it is a family link is decided
        // only on the press.
        EXPECT_TRUE(open->isEnabled());
        QMetaObject::invokeMethod(open, "clicked");
        EXPECT_TRUE(s.shown(u"family-link-error"_qs));
        field->setProperty("text", u"熊家x"_qs);
        EXPECT_FALSE(s.shown(u"family-link-error"_qs));
        const QString link = FamilyInviteRoute::link(QByteArray(32, '\x02'), u"熊家"_qs);
        field->setProperty("text", u" \n"_qs + link + u"\n"_qs);
        QMetaObject::invokeMethod(open, "clicked");
        // Equality with the bare link shows that the blank and line breaks on both sides were
        // removed and nothing else was changed.
        EXPECT_EQ(host->property("taken").toString(), link);
        EXPECT_FALSE(s.shown(u"family-link-error"_qs));
        // The field still holds a valid link, so only the disabled parent can turn the button off;
        // isEnabled takes the parents into account.
        host->setProperty("enabled", false);
        EXPECT_FALSE(open->isEnabled());
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// The invitation sheet's 完成 closes it for a screen reader's press too.
TEST_F(FamilyViewsTest, TheInviteSheetsDoneClosesItOnAnAccessiblePress)
{
    WarningCollector warnings;
    {
        // Counts the signal instead of noting it, so a press that dismissed twice would fail as
        // well.
        FamilyScene s("FamilyInviteSheet { objectName: \"sheet\"; services: parent.services; property int dismissed: 0;"
                      " onDismiss: dismissed++ }",
                      fake.services.get(), size);
        ASSERT_TRUE(s.root) << s.errors.toStdString();
        s.settle(60);
        EXPECT_TRUE(pressAccessibly(s.find(u"family-invite-done"_qs)));
        EXPECT_EQ(s.find(u"sheet"_qs)->property("dismissed").toInt(), 1);
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// Every symbol the family views name is in the icon set: an unknown one draws the fallback glyph.
TEST(FamilyViewSymbolsTest, EveryNamedSymbolIsBundled)
{
    // Finds only literal values: icon: "pencil" yields pencil, while a name chosen by an
    // expression, such as icon: open ? "a" : "b", is not matched and so not checked.
    const QRegularExpression named(QStringLiteral(R"re((?:icon|symbol): "([a-z0-9.]+)")re"));
    const QStringList files = QDir(u":/Ondrava/Family"_qs).entryList({u"*.qml"_qs});
    // A wrong resource path gives an empty list, and the loops below would then pass without
    // checking anything.
    ASSERT_GT(files.size(), 10);
    QSet<QString> symbols;
    for (const QString &file : files) {
        QFile qml(u":/Ondrava/Family/"_qs + file);
        ASSERT_TRUE(qml.open(QIODevice::ReadOnly)) << file.toStdString();
        for (const auto &match : named.globalMatch(QString::fromUtf8(qml.readAll())))
            symbols.insert(match.captured(1));
    }
    // Shows that the pattern still matches the way the views write their icons; with no matches
    // the loop below would check nothing.
    EXPECT_TRUE(symbols.contains(u"pencil"_qs));
    for (const QString &symbol : std::as_const(symbols))
        EXPECT_TRUE(hasIcon(symbol)) << symbol.toStdString();
}
