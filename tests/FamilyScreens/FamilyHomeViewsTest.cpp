/*
 * Loads the family screens' QML into offscreen scenes over the fakes in `HomeFixture` and checks
 * what a user would see and what the screens ask of the engine. A test fills the fixture's store
 * and engine first, then builds a scene on `f.services`, lets it settle, and looks items up by
 * object name. Later changes reach the screen by an engine signal or a store save, again followed
 * by a settle. The roster tests measure geometry instead: which rows exist, where they lie, and
 * what is drawn behind and between them. In each test the scene lives in a block inside the
 * warning collector's lifetime, so warnings from loading, running and tearing down are all
 * counted.
 */
#include "FamilyHomeFakes.h"

#include "AppLanguage.h"
#include "Eventually.h"
#include "FamilyScene.h"
#include "QmlTestHelpers.h"
#include "RowSeparatorLines.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The joined family's screen filling a 520 × 900 window, settled, and the view it scrolls in.
struct RosterScene : FamilyScene
{
    explicit RosterScene(FamilyHomeScreens *services)
        : FamilyScene("JoinedFamilyScreen { objectName: \"view\"; width: 520; height: 900; services: parent.services }",
                      services, QSize(520, 900))
    {
        // The scroll proxy is looked up only after the first settle. `flick` stays null if the
        // view was not found or names no item there, so the tests assert it, or check `errors`,
        // before relying on it.
        settle(60);
        if (QQuickItem *view = find(QStringLiteral("view")))
            flick = view->property("detailScrollProxy").value<QQuickItem *>();
    }
    // The largest `contentY` that still fills the view: content 5000 high in a view 900 high ends
    // at 4100. It is computed anew on each call because the content height can change as rows are
    // made, and it needs a non-null `flick`.
    qreal end() const { return flick->property("contentHeight").toReal() - flick->height(); }
    void scrollTo(qreal y)
    {
        // Writing `contentY` jumps there at once without a flick animation, and a Flickable does
        // not hold a written value within its bounds, so callers pass positions inside the
        // content. The settle gives the list time to make the rows for the new place.
        flick->setProperty("contentY", y);
        settle(60);
    }
    void scrollToEnd()
    {
        scrollTo(end());
        scrollTo(end()); // the list's length estimate settles once the last rows exist
    }

    QQuickItem *flick = nullptr;
};

} // namespace

// Googletest builds a new fixture for each test, so store, engine and recorded routes start fresh.
// The language override is declared before `f`, so Chinese is in force when the fixture is built
// and still is when it is destroyed.
class FamilyHomeViewsTest : public OndravaTest
{
protected:
    LanguageOverride chinese{QStringLiteral("zh")};
    HomeFixture f;

    // 400 family people and the user as the one member.
    void fillLongRoster()
    {
        // Numbers are padded to three digits, so 7 gives 人007 and the last is 人400. The tests look
        // for rows by these exact titles.
        for (int i = 1; i <= 400; ++i)
            f.addPerson(i, QStringLiteral("人%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("family"));
        // A failing ASSERT leaves only this helper, not the test that called it, which is why the
        // callers wrap `fillLongRoster` in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(f.store->save());
        f.engine.memberList = {f.member(QStringLiteral("m-self"), QStringLiteral("我"))};
    }

    // Gives the joined family one of each case the screens tell apart: two people of the same
    // name, one family and one personal; a member tied to a person by uid; and a member tied to
    // none. With the pair and the error set here, `JoinedFamilyDialogs` expects a merge card and
    // the last error on the screen.
    void fillFamily()
    {
        auto mom = f.addPerson(1, QStringLiteral("妈妈"), QStringLiteral("family"), QStringLiteral("妈妈"));
        f.addPerson(2, QStringLiteral("妈妈"), QStringLiteral("personal"), QStringLiteral("妈妈"));
        f.addPerson(3, QStringLiteral("老王"));
        f.addDocument(1, 1);
        f.store->setProfile(QStringLiteral("self_real_name"), QStringLiteral("熊小明"));
        ASSERT_TRUE(f.store->save());
        f.engine.memberList = {f.member(QStringLiteral("m-self"), QStringLiteral("我")),
                               f.member(QStringLiteral("m-mom"), QStringLiteral("李梅"), mom->uid()),
                               f.member(QStringLiteral("m-new"), QStringLiteral("阿姨"))};
        f.engine.deviceList = {f.device(QStringLiteral("m-mom"), QStringLiteral("aa11"))};
        f.engine.pairs = {{QStringLiteral("u2"), QStringLiteral("u1")}};
        f.engine.error = QStringLiteral("网络错误");
        f.engine.peerList = {homePeer(QStringLiteral("p1"), QStringLiteral("ios"), QStringLiteral("1.0"), QStringLiteral("旧手机"))};
    }
};

// Every view loads offscreen, light and dark, without a warning.
TEST_F(FamilyHomeViewsTest, EveryViewLoadsWithoutWarnings)
{
    fillFamily();
    // Each entry is a label for the failure trace and the QML to load. Every body gives an object
    // the name "view", because the loop looks for it to know that the view was really made. Views
    // with several states appear more than once, such as the member screen with a known uid and
    // with "x", which no member has. The "sheets" entry opens its three dialogs from a timer, so
    // they appear over a loaded screen.
    const QList<QPair<QString, QByteArray>> views = {
        {u"FamilyHomeScreen"_qs, "FamilyHomeScreen { objectName: \"view\"; width: 520; height: 1200; services: parent.services }"},
        {u"FamilySignInGate"_qs, "FamilySignInGate { id: gate; objectName: \"view\"; width: 520; height: 900; services: parent.services;"
                                 " content: Component { CreateFamilyScreen { services: gate.services } } }"},
        {u"NoFamilyScreen"_qs, "NoFamilyScreen { objectName: \"view\"; width: 520; height: 600; services: parent.services }"},
        {u"JoinedFamilyScreen"_qs, "JoinedFamilyScreen { objectName: \"view\"; width: 520; height: 1200; services: parent.services }"},
        {u"CreateFamilyScreen"_qs, "CreateFamilyScreen { objectName: \"view\"; width: 520; height: 900; services: parent.services }"},
        {u"FamilyMemberScreen"_qs, "FamilyMemberScreen { objectName: \"view\"; width: 520; height: 600; services: parent.services; uid: \"m-new\" }"},
        {u"FamilyMemberScreen missing"_qs, "FamilyMemberScreen { objectName: \"view\"; width: 520; height: 600; services: parent.services; uid: \"x\" }"},
        {u"RenameFamilySheet"_qs, "RenameFamilySheet { objectName: \"view\"; width: 400; model: parent.services.rename() }"},
        {u"FamilyAddSheet"_qs, "FamilyAddSheet { objectName: \"view\"; services: parent.services }"},
        {u"FamilyAddSheet picking"_qs, "FamilyAddSheet { objectName: \"view\"; services: parent.services; Component.onCompleted: model.pick() }"},
        {u"JoinedFamilyScreen sheets"_qs, "JoinedFamilyScreen { id: v; objectName: \"view\"; width: 520; height: 1200; services: parent.services }"
                                          " Timer { running: true; interval: 1; onTriggered: { v.renaming = true; v.adding = true; v.leaving = true } }"},
        {u"PersonFamilyMenu"_qs, "PersonFamilyMenu { objectName: \"view\"; services: parent.services; personId: 3 }"},
        {u"MoveInSheet"_qs, "MoveInSheet { objectName: \"view\"; width: 440; model: parent.services.personMenu(3) }"},
        {u"OldDevicesNotice"_qs, "OldDevicesNotice { objectName: \"view\"; width: 400; old: parent.services.oldDevices() }"},
        {u"FamilyMergeCard"_qs, "FamilyMergeCard { objectName: \"view\"; width: 400; pair: ({question: \"你的『A』和家庭里的『A』是同一个人吗？\"}) }"},
        {u"FamilyPersonRow"_qs, "FamilyPersonRow { objectName: \"view\"; width: 400; row: ({title: \"我\", subtitle: \"\", tile: IconSystem.spec(\"person.crop.circle.fill\", \"green\"), badge: false, isSelf: true}) }"},
        {u"MemberRow"_qs, "MemberRow { objectName: \"view\"; width: 400; member: ({uid: \"m\", title: \"A\", subtitle: \"1 台设备\", tile: IconSystem.forPerson(\"\", \"\", false), isSelf: false}) }"},
        {u"PickRow"_qs, "PickRow { objectName: \"view\"; width: 400; title: \"A\"; checked: true; me: true }"},
        {u"MeTag"_qs, "MeTag { objectName: \"view\" }"},
        {u"ChoiceSheet"_qs, "Item { objectName: \"view\"; width: 400; height: 400; ChoiceSheet { isPresented: true; title: \"T\"; message: \"M\"; buttons: [{text: \"A\", role: \"destructive\"}, {text: \"B\", role: \"cancel\"}] } }"},
    };
    // Twenty entries in two themes make forty scenes. An ASSERT that fails inside ends the whole
    // test, so the views after a broken one are not tried, while a mere warning lets the loop go
    // on.
    for (const auto &[name, body] : views) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE((name + (dark ? u" dark"_qs : u" light"_qs)).toStdString());
            WarningCollector warnings;
            {
                // The light pass writes `false` explicitly, so it does not depend on the value
                // `Theme.dark` had before it.
                FamilyScene s("Component.onCompleted: Theme.dark = " + QByteArray(dark ? "true" : "false") + "\n" + body,
                              &f.services);
                ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
                ASSERT_TRUE(s.findObject(u"view"_qs));
                s.settle(60);
            }
            EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
        }
    }
}

// The home and the gate follow the engine's and the account's state as they change.
TEST_F(FamilyHomeViewsTest, HomeAndGateFollowTheState)
{
    WarningCollector warnings;
    {
        // Both flags are set before the scene exists, so the first load already has to read them;
        // no signal is sent for this state.
        f.engine.enabled = false;
        f.engine.signedInFlag = false;
        // The Row stands between the two screens and the item that holds the services, hence
        // `parent.parent` here where the single-view scenes write `parent`.
        FamilyScene s("Row { FamilyHomeScreen { width: 500; height: 900; services: parent.parent.services }"
                      " FamilySignInGate { id: gate; width: 500; height: 900; services: parent.parent.services;"
                      " content: Component { CreateFamilyScreen { objectName: \"create\"; services: gate.services } } } }",
                      &f.services, QSize(1100, 1000));
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        s.settle(60);
        EXPECT_TRUE(s.shown(u"family-need-account"_qs));
        EXPECT_TRUE(s.shown(u"family-sign-in"_qs));
        EXPECT_FALSE(s.shown(u"family-create"_qs));
        // `find` rather than `shown`: while signed out the gate must not have created its content
        // at all, not merely hidden it.
        EXPECT_FALSE(s.find(u"create"_qs));

        f.engine.signedInFlag = true;
        // Setting the flag on the fake tells nobody; the signal is what makes the screens read it
        // again.
        emit f.engine.signedInChanged();
        s.settle(60);
        EXPECT_TRUE(s.shown(u"family-create"_qs));
        EXPECT_TRUE(s.shown(u"family-join"_qs));
        EXPECT_FALSE(s.shown(u"family-need-account"_qs));
        EXPECT_TRUE(s.find(u"create"_qs));
        // Emitting the signal directly runs the button's handler without a mouse event, so the
        // button's position does not matter. `value(0)` gives an empty string if nothing was
        // routed, and the comparison then fails instead of reading past the end.
        QMetaObject::invokeMethod(s.find(u"family-create"_qs), "clicked");
        EXPECT_EQ(f.routes.value(0), u"familyCreate"_qs);

        // In a family but signed out: the home keeps the family, the gate does not.
        f.engine.signedInFlag = false;
        // Only `changed` is emitted for this step, so the sign-out has to reach the gate through
        // it as well. The emptied member list is the state in which the family is known but its
        // members are not yet, which the screen shows as loading.
        f.engine.enabled = true;
        f.engine.memberList.clear();
        emit f.engine.changed();
        s.settle(60);
        EXPECT_TRUE(s.shown(u"leave-family"_qs));
        EXPECT_TRUE(s.shown(u"family-loading"_qs));
        EXPECT_TRUE(s.shown(u"family-invite"_qs));
        EXPECT_TRUE(s.shown(u"family-need-account"_qs));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// The joined family's sections, the leave dialogs, and the remove dialog.
TEST_F(FamilyHomeViewsTest, JoinedFamilyDialogs)
{
    fillFamily();
    WarningCollector warnings;
    {
        FamilyScene s("JoinedFamilyScreen { objectName: \"view\"; width: 520; height: 1300; services: parent.services }",
                      &f.services);
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        s.settle(60);
        EXPECT_TRUE(s.shown(u"family-members"_qs));
        EXPECT_TRUE(s.shown(u"family-people"_qs));
        EXPECT_TRUE(s.shown(u"merge-card"_qs));
        EXPECT_TRUE(s.shown(u"family-last-error"_qs));
        EXPECT_FALSE(s.shown(u"family-claim"_qs));
        EXPECT_FALSE(s.shown(u"family-loading"_qs));
        // The user's own row carries the tag and no menu button, while another member's row has
        // the button, so removal is offered for others only.
        EXPECT_TRUE(s.find(u"member-m-self"_qs)->findChild<QQuickItem *>(u"me-tag"_qs));
        EXPECT_FALSE(s.find(u"member-m-self"_qs)->findChild<QQuickItem *>(u"member-more"_qs));
        EXPECT_TRUE(s.find(u"member-m-mom"_qs)->findChild<QQuickItem *>(u"member-more"_qs));

        // "全部删除" in the first dialog only opens the second.
        QMetaObject::invokeMethod(s.find(u"leave-family"_qs), "clicked");
        s.settle(60);
        ASSERT_TRUE(s.shown(u"leave-wipe"_qs));
        QMetaObject::invokeMethod(s.find(u"leave-wipe"_qs), "clicked");
        s.settle(60);
        // Nothing may have reached the engine yet: one click on the destructive choice must not be
        // enough to delete.
        EXPECT_TRUE(f.engine.calls.isEmpty());
        ASSERT_TRUE(s.shown(u"wipe-confirm"_qs));
        QMetaObject::invokeMethod(s.find(u"wipe-confirm"_qs), "clicked");
        // The calls arrive some time after the click, so the test waits for `familyChanged` and
        // only then looks at which call came first. The leave has to precede it, and the screen
        // has to go back exactly once.
        ASSERT_EVENTUALLY(f.engine.calls.contains(u"familyChanged"_qs));
        EXPECT_EQ(f.engine.calls.first(), u"leave 0"_qs);
        EXPECT_EQ(f.routes, QStringList{u"back"_qs});

        // The member's menu is made when first asked for, and asks for the removal.
        f.engine.calls.clear();
        QQuickItem *mom = s.find(u"member-m-mom"_qs);
        EXPECT_FALSE(s.find(u"member-remove"_qs));
        QQuickItem *more = mom->findChild<QQuickItem *>(u"member-more"_qs);
        // The click goes to the button's first child item, so an empty button has to stop the test
        // here.
        ASSERT_TRUE(more && !more->childItems().isEmpty());
        QMetaObject::invokeMethod(more->childItems().first(), "clicked");
        s.settle(60);
        QQuickItem *removeItem = s.find(u"member-remove"_qs);
        ASSERT_TRUE(removeItem);
        EXPECT_TRUE(removeItem->isVisible());
        QMetaObject::invokeMethod(removeItem, "triggered");
        s.settle(60);
        ASSERT_TRUE(s.shown(u"remove-confirm"_qs));
        QMetaObject::invokeMethod(s.find(u"remove-confirm"_qs), "clicked");
        ASSERT_EVENTUALLY(f.engine.calls.contains(u"familyChanged"_qs));
        EXPECT_EQ(f.engine.calls.first(), u"remove m-mom"_qs);
        s.settle(60);
        // The dialog has to close by itself once the member is removed.
        EXPECT_FALSE(s.shown(u"remove-confirm"_qs));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A long roster makes only the rows near the visible part of the screen; scrolled to the end,
// the last rows are there and in view, and a reload keeps the window where it was.
TEST_F(FamilyHomeViewsTest, ALongRosterMakesOnlyTheRowsInView)
{
    ASSERT_NO_FATAL_FAILURE(fillLongRoster());
    WarningCollector warnings;
    {
        RosterScene s(&f.services);
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        QQuickItem *list = s.find(u"family-people-list"_qs);
        ASSERT_TRUE(list);
        ASSERT_EQ(list->property("count").toInt(), 401) << "400 people and the user";
        // A ListView parents its rows to its content item, so that item's children are the rows
        // that exist now.
        auto *contentItem = list->property("contentItem").value<QQuickItem *>();
        // Lists the titles of the rows made at the moment of the call. Children that are hidden or
        // have no `row` property are left out, so other items in the content do not count as rows.
        const auto made = [&] {
            QStringList titles;
            for (QQuickItem *child : contentItem->childItems())
                if (child->isVisible() && child->property("row").isValid())
                    titles << child->property("row").toMap().value(u"title"_qs).toString();
            return titles;
        };
        // 60 is a loose ceiling: more than the view needs, yet far below the 401 rows a list
        // without a window would make.
        EXPECT_LT(made().size(), 60);
        EXPECT_TRUE(made().contains(u"人001"_qs));

        QQuickItem *flick = s.flick;
        ASSERT_TRUE(flick);
        s.scrollToEnd();
        const QStringList atEnd = made();
        EXPECT_LT(atEnd.size(), 60);
        ASSERT_TRUE(atEnd.contains(u"人400"_qs)) << atEnd.join(u' ').toStdString();
        // This pointer is used again at the end of the test, where the same item must show the
        // changed person. That only holds if the row is updated in place rather than made anew.
        QQuickItem *last = nullptr;
        for (QQuickItem *child : contentItem->childItems())
            if (child->isVisible() && child->property("row").toMap().value(u"title"_qs) == u"人400"_qs)
                last = child;
        ASSERT_TRUE(last);
        // Mapped into the scrolling view, 0 is its upper edge, so the two checks together mean the
        // whole row is visible, not just made.
        const qreal y = last->mapToItem(flick, QPointF(0, 0)).y();
        EXPECT_GE(y, 0);
        EXPECT_LE(y + last->height(), flick->height());

        emit f.engine.changed();
        s.settle(60);
        EXPECT_TRUE(made().contains(u"人400"_qs)) << "a reload keeps the scrolled window";

        // A sync that changes one person changes that row where it is.
        const qreal scrolled = flick->property("contentY").toReal();
        for (const auto &person : f.store->all<Person>())
            if (person->name() == u"人400"_qs)
                person->setRelation(u"妈妈"_qs);
        // No engine signal follows this save; the store's change alone has to bring the new
        // subtitle to the row.
        ASSERT_TRUE(f.store->save());
        s.settle(60);
        EXPECT_EQ(flick->property("contentY").toReal(), scrolled);
        EXPECT_EQ(last->property("row").toMap().value(u"subtitle"_qs), u"妈妈"_qs);
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// Rows without a second line first and with one further down: the screen's length is known from the start, so
// scrolling to the end neither moves the end nor re-makes the rows in view.
TEST_F(FamilyHomeViewsTest, AMixedRosterKeepsItsLengthWhileScrolling)
{
    // People 1 to 40 have no relation and so no second line, and 41 to 300 have one. A length
    // guessed from the first rows alone would be wrong for the other 260.
    for (int i = 1; i <= 300; ++i)
        f.addPerson(i, QStringLiteral("人%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("family"),
                    i > 40 ? QStringLiteral("妈妈") : QString());
    ASSERT_TRUE(f.store->save());
    f.engine.memberList = {f.member(QStringLiteral("m-self"), QStringLiteral("我"))};
    WarningCollector warnings;
    {
        RosterScene s(&f.services);
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        QQuickItem *flick = s.flick;
        ASSERT_TRUE(flick);
        // Taken before any scrolling, when only the first rows can have been made.
        const qreal length = flick->property("contentHeight").toReal();
        // One jump on purpose: `scrollToEnd` jumps twice and would hide an end that moves after
        // the first.
        s.scrollTo(length - flick->height());
        EXPECT_EQ(flick->property("contentHeight").toReal(), length);
        EXPECT_EQ(flick->property("contentY").toReal(), length - flick->height());
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// The people's glass panel is drawn only over the part of a long roster in view: it covers
// what the view shows of the panel wherever the screen is scrolled, is never much taller than
// the view, and is rounded where one of the panel's own ends is in it.
TEST_F(FamilyHomeViewsTest, ALongRosterDrawsItsPanelOnlyInView)
{
    ASSERT_NO_FATAL_FAILURE(fillLongRoster());
    WarningCollector warnings;
    {
        RosterScene s(&f.services);
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        QQuickItem *group = s.find(u"family-people"_qs);
        QQuickItem *glass = s.find(u"family-people-glass"_qs);
        QQuickItem *flick = s.flick;
        ASSERT_TRUE(group && glass && flick);
        // Wraps `end()` so the table below can hold it as a function.
        const auto end = [&] { return s.end(); };
        s.scrollToEnd();
        // The panel has to be much longer than the view, or a glass drawn over all of it could
        // pass the height check below.
        ASSERT_GT(group->height(), 10 * flick->height());

        // Positions are functions, not numbers, so each is worked out when its case runs, from the
        // layout at that time. The second case stops 200 above the panel's top, which puts that
        // top 200 below the view's upper edge. `rounded` says whether one of the panel's ends is
        // in view there.
        const struct
        {
            const char *name;
            std::function<qreal()> y;
            bool rounded;
        } cases[] = {
            {"top", [] { return 0.0; }, true},
            {"panel's top just in view", [&] { return group->mapToItem(flick->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y() - 200; }, true},
            {"middle", [&] { return end() / 2; }, false},
            {"end", end, true},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            s.scrollTo(c.y());
            // The part of the panel in view, in the view's coordinates. In a view 900 high, a
            // panel starting at 200 shows from 200 to 900, and one starting at -9000 that reaches
            // past the view shows from 0 to 900.
            const qreal groupTop = group->mapToItem(flick, QPointF(0, 0)).y();
            const qreal shownTop = std::max<qreal>(0, groupTop);
            const qreal shownBottom = std::min(flick->height(), groupTop + group->height());
            ASSERT_LT(shownTop, shownBottom) << "part of the panel is in view";
            const qreal glassTop = glass->mapToItem(flick, QPointF(0, 0)).y();
            // The glass may reach beyond the visible part but must not fall short of it, and the
            // 200 below limits how much longer than the view it may be.
            EXPECT_LE(glassTop, shownTop);
            EXPECT_GE(glassTop + glass->height(), shownBottom);
            EXPECT_LT(glass->height(), flick->height() + 200);
            EXPECT_EQ(glass->property("radius").toReal() > 0, c.rounded);
            // Cut square, the glass is drawn as one part.
            EXPECT_EQ(glass->property("flat").toBool(), !c.rounded);
        }
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// Wherever the screen stops, at the list's strides, just past and just before them, every row
// overlapping the view exists in its place and the separator lines lie on the tops of the rows
// in view, none elsewhere; the same after the roster shrinks while scrolled down.
TEST_F(FamilyHomeViewsTest, EveryRowInViewIsMadeWithItsLineAtAnyScroll)
{
    ASSERT_NO_FATAL_FAILURE(fillLongRoster());
    WarningCollector warnings;
    {
        RosterScene s(&f.services);
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        QQuickItem *list = s.find(u"family-people-list"_qs);
        auto *lines = qobject_cast<RowSeparatorLines *>(s.find(u"family-people-lines"_qs));
        QQuickItem *flick = s.flick;
        ASSERT_TRUE(list && lines && flick);
        // Rows and lines are both measured in the box around the list, where row `i` is expected
        // at `i * rowHeight` however far the screen is scrolled.
        QQuickItem *box = list->parentItem();
        auto *contentItem = list->property("contentItem").value<QQuickItem *>();
        const auto end = [&] { return s.end(); };
        const auto scrollTo = [&](qreal y) { s.scrollTo(std::min(y, end())); };
        s.scrollToEnd();

        // Compares rows and lines with the part of the list in view at the current position. Its
        // ASSERTs leave only the lambda, so each caller wraps it in ASSERT_NO_FATAL_FAILURE.
        const auto check = [&] {
            const qreal rowHeight = list->property("rowHeight").toReal();
            const int count = list->property("count").toInt();
            ASSERT_GT(rowHeight, 0);
            // The view in the box's coordinates, cut to the box, because the screen shows other
            // sections above or below the list.
            const QRectF view = box->mapRectFromItem(flick, QRectF(0, 0, flick->width(), flick->height()))
                                & QRectF(0, 0, box->width(), box->height());
            ASSERT_FALSE(view.isEmpty()) << "the rows are in view";
            QMap<int, qreal> made; // index → top in the box
            for (QQuickItem *child : contentItem->childItems())
                if (child->isVisible() && child->property("index").isValid())
                    made[child->property("index").toInt()] = child->mapToItem(box, QPointF(0, 0)).y();
            // With rows 50 high and a view from 120 to 300, `first` is floor(2.4) = 2 and `last`
            // is ceil(6) - 1 = 5. Row 6 starts exactly at the lower edge and does not overlap the
            // view, so it is not required.
            const int first = int(std::floor(view.top() / rowHeight));
            const int last = std::min(count - 1, int(std::ceil(view.bottom() / rowHeight)) - 1);
            for (int i = first; i <= last; ++i) {
                ASSERT_TRUE(made.contains(i)) << "row " << i;
                EXPECT_NEAR(made[i], i * rowHeight, 0.01) << "row " << i;
            }
            QSet<int> lined;
            // Each line is matched to the nearest row top and must then lie on it. Row 0 has
            // nothing above it to be separated from, so valid lines start at row 1.
            for (const QRectF &line : lines->lines()) {
                const qreal top = lines->mapToItem(box, line.topLeft()).y();
                const int i = qRound(top / rowHeight);
                EXPECT_NEAR(top, i * rowHeight, 0.01);
                EXPECT_TRUE(i >= 1 && i < count) << "line on row " << i;
                lined << i;
            }
            for (int i = std::max(1, first); i <= last; ++i) {
                // A first row cut by the view's upper edge has its top outside, so its line is not
                // demanded: in the example above row 2 starts at 100, above 120, and row 3 at 150
                // is the first that needs one.
                if (i * rowHeight >= view.top()) {
                    EXPECT_TRUE(lined.contains(i)) << "line on row " << i;
                }
            }
        };
        // Stops at several strides into the list. With a stride of 100, `k` = 2 gives 200, 201 and
        // 299 past the list's top: on the stride, just past it, and just before the next. Stops
        // beyond the end are skipped, so the shrunk roster is checked at fewer of them.
        const auto sweep = [&] {
            // The list's top within the scrolled content, read again for each sweep since the
            // layout may have changed in between.
            const qreal at = box->mapToItem(flick->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y();
            const qreal stride = list->property("stride").toReal();
            for (const int k : {0, 1, 2, 7, 40, 95})
                for (const qreal past : {0.0, 1.0, stride - 1}) {
                    const qreal y = at + k * stride + past;
                    if (y > end())
                        continue;
                    SCOPED_TRACE(testing::Message() << "stride " << k << " + " << past);
                    scrollTo(y);
                    ASSERT_NO_FATAL_FAILURE(check());
                }
        };
        ASSERT_NO_FATAL_FAILURE(sweep());

        // Scrolled down, three quarters of the roster go.
        scrollTo(end() / 2);
        // Ids run from 1 to 400, so 100 people stay, and with the user the list must count 101.
        for (const auto &person : f.store->all<Person>())
            if (person->id() > 100)
                f.store->context().remove(person);
        ASSERT_TRUE(f.store->save());
        s.settle(60);
        ASSERT_EQ(list->property("count").toInt(), 101);
        {
            // The screen was left about 200 rows down, past the 101 that remain. The check
            // therefore also requires the screen to have come back to where there are rows, since
            // it fails when none of the list is in view.
            SCOPED_TRACE("shrunk, where the screen was left");
            ASSERT_NO_FATAL_FAILURE(check());
        }
        ASSERT_NO_FATAL_FAILURE(sweep());
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}
