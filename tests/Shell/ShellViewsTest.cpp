/*
 * Loads the shell's real QML screens over a small in-memory store and checks both what they show
 * and what they do to the models behind them. ShellFixture builds the store first and then the
 * navigator, sidebar and screen models on top of it; Scene puts one QML type into a window of its
 * own with those models as initial properties. Input reaches the screens as accessible presses,
 * invoked signals or model calls, and the results are read from the models or from items found by
 * name. A warning collector covers each scene, so an error in a binding fails the test even when
 * the picture looks right.
 */
#include "AccessiblePress.h"
#include "FindItem.h"
#include "GoalsScreenModel.h"
#include "HomeScreenModel.h"
#include "SidebarNavigation.h"
#include "DesktopPermissions.h"
#include "Navigator.h"
#include "QmlTestHelpers.h"
#include "RootLayout.h"
#include "TestEnvironment.h"
#include "Toaster.h"

#include "DataStore.h"
#include "Records.h"
#include "Eventually.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// The screens over a store filled with a small fixture of records.
struct ShellFixture
{
    // Declared first and so destroyed last: the navigator and both screen models are given its raw
    // pointer.
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    std::unique_ptr<Navigator> nav;
    SidebarNavigation mac;
    SidebarModel sidebar;
    RootLayout layout;
    std::unique_ptr<HomeScreenModel> home;
    std::unique_ptr<GoalsScreenModel> goals;

    ShellFixture()
    {
        // The dates are offsets from the real current day, so the records stay upcoming whenever
        // the tests run: the reminder is 1 day away, the birthday 5 and the passport's date 20.
        const Day today = Day::fromLocal(QDateTime::currentDateTime());
        const QDateTime now = QDateTime::currentDateTime();
        auto &c = store->context();
        c.insert(std::make_shared<Document>(1, "passport", "护照", "E1234567", "", std::nullopt,
                                            today.adding(20).dayNumber(), "", std::nullopt, now, now, std::nullopt));
        c.insert(std::make_shared<Person>(2, "某甲", "妈妈", today.adding(5).month, today.adding(5).day, 1960, "", "",
                                          now, "", "", "", "", false, ""));
        c.insert(std::make_shared<Reminder>(3, "交房租", "", today.adding(1).dayNumber(), "MONTHLY", false, 540, now));
        c.insert(std::make_shared<UserCard>("documents", 0));
        c.insert(std::make_shared<UserCard>("birthdays", 1));
        // A card key without a meaning of its own. It still counts as a card, so cards() has one
        // more than the two known keys.
        c.insert(std::make_shared<UserCard>("unknown", 2));
        c.insert(std::make_shared<Goal>(4, "跑完半马", "", "active", std::nullopt, now));
        // The goal's single step is open, which makes its progress read 0/1.
        c.insert(std::make_shared<GoalStep>(5, 4, 0, "每周跑三次", "", std::nullopt, false));
        // Dated today, so Home starts with a briefing; a later test removes it to reach the other
        // state.
        c.insert(std::make_shared<BriefingRecord>(today, R"({"headline":"今天有两件事","items":[{"title":"交房租","detail":"明天","prompt":"提醒我"}]})"));
        store->save();
        NavigatorDeps env;
        env.store = store.get();
        // Does nothing, but has to be set: without it the navigator would write conversations into
        // the store the screens are reading.
        env.sendIntent = [](const IntentCards::Intent &) {};
        nav = std::make_unique<Navigator>(env);
        // Attached before any screen exists, so the first navigation already reaches the sidebar.
        mac.attach(nav.get());
        QStringList routes;
        // Built from the number of cases, so a new route is made available here without further
        // edits.
        for (int i = 0; i < Route::caseCount; ++i)
            routes << Route::caseName(Route::Case(i));
        nav->setAvailableRoutes(routes);
        HomeDeps homeEnv;
        homeEnv.userName = [] { return QStringLiteral("小林"); };
        // Without a key Home reports the "setup" state as soon as there is no briefing.
        homeEnv.hasApiKey = [] { return false; };
        home = std::make_unique<HomeScreenModel>(store.get(), nav.get(), homeEnv);
        goals = std::make_unique<GoalsScreenModel>(store.get(), nav.get());
    }
};

// One QML type shown in its own window. If the type fails to load, item stays null and errors
// holds the reason, so callers assert on item before they use the scene.
struct Scene
{
    // Declared before the window so that it is destroyed after it.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
    QQuickItem *item = nullptr;
    QObject *theme = nullptr;
    QString errors;

    Scene(const QString &type, const QVariantMap &properties, QSize size = QSize(1280, 820))
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        std::unique_ptr<QObject> holder;
        theme = kitTheme(engine, &holder);
        QQmlComponent component(&engine);
        // The type name becomes the root of a tiny document that imports the shell's module, so a
        // screen is loaded just as other QML would load it.
        component.setData(("import Ondrava.Shell\n" + type + " {}").toUtf8(), {});
        // Qt 6.4 crashes creating a component that failed to compile instead of reporting it.
        if (component.isError()) {
            errors = component.errorString();
            return;
        }
        // The properties are set before the bindings are first evaluated. Setting them after
        // creation would let bindings run against missing models and produce warnings.
        QObject *object = component.createWithInitialProperties(properties);
        errors = component.errorString();
        item = qobject_cast<QQuickItem *>(object);
        window->resize(size);
        if (item) {
            // This sets the visual parent only, not the QObject owner, which is why the destructor
            // deletes the item.
            item->setParentItem(window->contentItem());
            item->setSize(size);
        }
        window->show();
        settle(50);
    }
    ~Scene()
    {
        // The destructor's body runs before the members are destroyed, so the item goes while its
        // window and engine still exist.
        delete item;
        if (theme)
            theme->setProperty("dark", false);
    }
    // Runs the event loop while waiting, so that pending bindings, timers and frames are worked
    // off; plain sleeping would not do that.
    void settle(int ms)
    {
        QTest::qWait(ms);
    }
};

// Tells a rendered screen from a blank one. Every seventh pixel in both directions is sampled, for
// 1280 by 820 a grid of 183 by 118, and more than 8 different colours are required. An empty
// window has just its background.
bool hasContent(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size() > 8;
}

} // namespace

class ShellViewsTest : public OndravaTest
{
};

TEST_F(ShellViewsTest, RootViewNavigatesAndRendersLightAndDark)
{
    // The fixture comes before the scene so that it outlives it: the QML holds pointers to the
    // models in it.
    ShellFixture f;
    // Installed before the scene is made, so warnings raised during loading are caught too.
    WarningCollector warnings;
    Scene s(QStringLiteral("RootView"), {{"navigator", QVariant::fromValue(f.nav.get())},
                                         {"sidebarNavigation", QVariant::fromValue(&f.mac)},
                                         {"sidebarModel", QVariant::fromValue(&f.sidebar)},
                                         {"layout", QVariant::fromValue(&f.layout)},
                                         {"homeModel", QVariant::fromValue(f.home.get())},
                                         {"goalsModel", QVariant::fromValue(f.goals.get())}});
    ASSERT_TRUE(s.item) << s.errors.toStdString();
    ASSERT_TRUE(s.theme);
    // Indexed by the dark flag: 0 is the light picture, 1 the dark one.
    QImage shots[2];
    for (const bool dark : {false, true}) {
        s.theme->setProperty("dark", dark);
        s.settle(80);
        shots[dark] = s.window->grabWindow();
        ASSERT_FALSE(shots[dark].isNull());
        EXPECT_TRUE(hasContent(shots[dark])) << (dark ? "dark" : "light");
    }
    // Proves that the theme reaches the drawing; two equal pictures would mean that switching had
    // no effect.
    EXPECT_NE(shots[0], shots[1]);
    s.theme->setProperty("dark", false);

    // Only entries with a screen are offered; a root screen given by the window adds its entry
    // in sidebar order.
    EXPECT_EQ(f.sidebar.offered(), (QStringList{"home", "goals"}));
    QQmlComponent inbox(&s.engine);
    inbox.setData("import QtQuick\nComponent { Item {} }", {});
    // The document's root is itself a Component, so what is created here is a component and not a
    // visible item. The window makes the screen from it.
    std::unique_ptr<QObject> inboxScreen(inbox.create());
    // The map is assigned as a whole, because the property changes only by being written.
    s.item->setProperty("rootScreens", QVariantMap{{"inbox", QVariant::fromValue(inboxScreen.get())}});
    EXPECT_EQ(f.sidebar.offered(), (QStringList{"home", "inbox", "goals"}));
    // The inbox entry's count is made when it first has one and hides again at zero.
    s.settle(20);
    EXPECT_EQ(findItem(s.item, QStringLiteral("sidebar-badge")), nullptr);
    f.sidebar.setInboxBadge(3);
    QQuickItem *badge = findItem(s.item, QStringLiteral("sidebar-badge"));
    ASSERT_TRUE(badge);
    // Found by name and then kept: the same item is reused below, where a count of zero hides it
    // without destroying it.
    EXPECT_TRUE(badge->isVisible());
    ASSERT_EQ(badge->childItems().size(), 1);
    EXPECT_EQ(badge->childItems()[0]->property("text").toString(), QStringLiteral("3"));
    f.sidebar.setInboxBadge(0);
    EXPECT_FALSE(badge->isVisible());
    // Taken out before the end of the test, since inboxScreen is destroyed ahead of the scene,
    // whose item would otherwise still refer to it.
    s.item->setProperty("rootScreens", QVariantMap{});
    // A screen reader opens an entry by pressing it.
    EXPECT_TRUE(pressAccessibly(findItem(s.item, QStringLiteral("sidebar-goals"))));
    EXPECT_EQ(f.mac.selection(), SidebarItem::goals);
    EXPECT_TRUE(pressAccessibly(findItem(s.item, QStringLiteral("sidebar-home"))));
    EXPECT_EQ(f.mac.selection(), SidebarItem::home);

    // The toolbar: search waits for its palette, the chat button toggles the chat column.
    auto *search = s.item->findChild<QQuickItem *>(QStringLiteral("toolbar-search"));
    auto *chat = s.item->findChild<QQuickItem *>(QStringLiteral("toolbar-chat"));
    ASSERT_TRUE(search && chat);
    EXPECT_FALSE(search->isEnabled());
    // Emits the button's signal directly, so no mouse position is involved.
    QMetaObject::invokeMethod(chat, "clicked");
    EXPECT_TRUE(f.nav->chatPresented());
    QMetaObject::invokeMethod(chat, "clicked");
    EXPECT_FALSE(f.nav->chatPresented());

    // The shared toast floats over the detail column while it has a message.
    auto *toast = s.item->findChild<QQuickItem *>(QStringLiteral("toast"));
    ASSERT_TRUE(toast);
    EXPECT_FALSE(toast->property("showing").toBool());
    // The toaster belongs to the engine, so C++ and the toast item in this window share one
    // message.
    Toaster::of(s.engine).show(QStringLiteral("已保存"));
    EXPECT_TRUE(toast->property("showing").toBool());
    // Clearing the message ends the toast at once, without waiting for it to run out.
    Toaster::of(s.engine).setMessage(std::nullopt);
    EXPECT_FALSE(toast->property("showing").toBool());
    // A screen's header actions stay clear of the toolbar that lies over the detail column.
    f.mac.openItem(QStringLiteral("goals"));
    s.settle(30);
    auto *add = s.item->findChild<QQuickItem *>(QStringLiteral("goals-add"));
    ASSERT_TRUE(add);
    // Both rectangles are taken in scene coordinates, because the buttons have different parents
    // and their own positions cannot be compared.
    const QRectF addRect = add->mapRectToScene(QRectF(0, 0, add->width(), add->height()));
    const QRectF chatRect = chat->mapRectToScene(QRectF(0, 0, chat->width(), chat->height()));
    // A button without width would pass the overlap check below without proving anything.
    EXPECT_GT(addRect.width(), 0);
    EXPECT_FALSE(addRect.intersects(chatRect)) << addRect.x() << " " << chatRect.x();
    EXPECT_LE(addRect.right(), search->mapRectToScene(QRectF(0, 0, search->width(), 1)).left());

    f.nav->switchTab(AppTab::explore);
    f.mac.openItem(QStringLiteral("goals"));
    // Goals is at its root and owns the route, so it is pushed onto that entry's path.
    f.nav->go(Route::numbered(Route::Case::goal, 4));
    EXPECT_EQ(f.mac.path(SidebarItem::goals).size(), 1);
    s.settle(30);
    // The steps from here on check nothing themselves. They open the chat over a pushed page, go
    // back and change the entry, so that warnings raised on the way show up in the last line.
    f.nav->openChat();
    s.settle(30);
    f.mac.back();
    f.mac.openItem(QStringLiteral("home"));
    s.settle(30);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// Home makes the cards in or near its view with the page; the others come as the view is
// scrolled to them, each in the room kept for it, and open their screens.
TEST_F(ShellViewsTest, HomeMakesItsCardsAsTheViewNearsThem)
{
    ShellFixture f;
    const QStringList added{"finance", "repayments", "mood", "health", "diet", "notes", "reminders", "assets"};
    // Positions 0 to 2 are taken by the fixture's cards, so the added ones continue at 3.
    for (int i = 0; i < added.size(); ++i)
        f.store->context().insert(std::make_shared<UserCard>(added[i], 3 + i));
    f.store->save();
    // The keys in page order. The fixture's "unknown" card is left out, which explains the 1 added
    // in the next line: 10 keys here, 11 cards in the model.
    const QStringList every = QStringList{"documents", "birthdays"} + added;
    ASSERT_EVENTUALLY_EQ(f.home->cards().size(), every.size() + 1);
    WarningCollector warnings;
    // Made at its size, as the window's loader makes it: a page made without one makes every card.
    Scene home(QStringLiteral("HomeScreen"), {{"model", QVariant::fromValue(f.home.get())}, {"width", 760}, {"height", 700}},
               QSize(760, 700));
    ASSERT_TRUE(home.item) << home.errors.toStdString();
    auto *flick = qobject_cast<QQuickItem *>(findNamedObject(home.item, QStringLiteral("tab-scroll")));
    ASSERT_TRUE(flick);
    // Lists the cards that exist at this moment, in page order and not in the order they were
    // made.
    const auto made = [&] {
        QStringList out;
        for (const QString &key : every)
            if (findNamedObject(home.item, QStringLiteral("home-card-") + key))
                out << key;
        return out;
    };
    const QStringList first = made();
    ASSERT_FALSE(first.isEmpty()) << "the cards in view are made with the page";
    // Equal to the beginning of the list means that the cards were made from the top down without
    // a gap.
    EXPECT_EQ(first, every.mid(0, first.size()));
    // At least one card must still be missing, or the page would have made them all at once.
    EXPECT_LT(first.size(), every.size());
    const auto *lastMade = qobject_cast<QQuickItem *>(findNamedObject(home.item, QStringLiteral("home-card-") + first.last()));
    // The last card made may start below the visible part, but by less than its own height: with a
    // view 600 high and a card 150 high its top has to lie above 750.
    EXPECT_LT(lastMade->mapToItem(flick, QPointF()).y(), flick->height() + lastMade->height());

    // Read before scrolling and compared afterwards: had the missing cards taken up no room, the
    // page would grow while the user scrolls.
    const qreal contentHeight = flick->property("contentHeight").toReal();
    // Jumps straight to the lowest position; the cards passed over on the way have to be made as
    // well.
    flick->setProperty("contentY", contentHeight - flick->height());
    ASSERT_EVENTUALLY_EQ(made(), every);
    home.settle(30);
    EXPECT_EQ(flick->property("contentHeight").toReal(), contentHeight) << "a card made later takes the room kept for it";

    // The last card of the page, so it exists only because of the scrolling above.
    auto *assets = findNamedObject(home.item, QStringLiteral("home-card-assets"));
    QMetaObject::invokeMethod(assets, "tap");
    EXPECT_EQ(f.mac.selection(), SidebarItem::assets);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

TEST_F(ShellViewsTest, HomeAndGoalsScreensLoadWithoutWarnings)
{
    ShellFixture f;
    WarningCollector warnings;
    {
        Scene home(QStringLiteral("HomeScreen"), {{"model", QVariant::fromValue(f.home.get())}}, QSize(760, 1400));
        ASSERT_TRUE(home.item) << home.errors.toStdString();
        // The three records with a date: the reminder, the birthday and the passport.
        EXPECT_EQ(f.home->upcomingRows().size(), 3);
        EXPECT_EQ(f.home->cards().size(), 3);
        EXPECT_TRUE(f.home->hasBriefing());
        ASSERT_TRUE(home.theme);
        QImage shots[2];
        for (const bool dark : {false, true}) {
            home.theme->setProperty("dark", dark);
            home.settle(60);
            shots[dark] = home.window->grabWindow();
            EXPECT_TRUE(hasContent(shots[dark])) << (dark ? "dark" : "light");
        }
        EXPECT_NE(shots[0], shots[1]);
        // The other briefing states render too.
        f.store->context().remove(f.store->all<BriefingRecord>().first());
        // The model hears of the removal after the save and not necessarily at once, hence the
        // waiting comparison that follows.
        f.store->save();
        ASSERT_EVENTUALLY_EQ(f.home->briefingState(), QStringLiteral("setup"));
        home.settle(30);
    }
    {
        Scene goals(QStringLiteral("GoalsScreen"), {{"model", QVariant::fromValue(f.goals.get())}});
        ASSERT_TRUE(goals.item) << goals.errors.toStdString();
        const auto rows = f.goals->goals();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].toMap().value("progress").toString(), QStringLiteral("0/1"));
        EXPECT_EQ(rows[0].toMap().value("next").toString(), QStringLiteral("每周跑三次"));

        // Newest first; a finished goal keeps its bar and next step; archived goals and their
        // steps stay out; the first open step by position is next even with an empty title.
        const QDateTime now = QDateTime::currentDateTime();
        auto &c = f.store->context();
        // Its time is 60 seconds later than the first goal's, which puts it on top.
        c.insert(std::make_shared<Goal>(6, "读完十本书", "", "done", std::nullopt, now.addSecs(60)));
        // The steps are inserted out of order on purpose. By position they are 8, finished, then
        // 9, open with an empty title, then 7, open.
        c.insert(std::make_shared<GoalStep>(7, 6, 2, "第三本", "", std::nullopt, false));
        c.insert(std::make_shared<GoalStep>(8, 6, 0, "第一本", "", std::nullopt, true));
        c.insert(std::make_shared<GoalStep>(9, 6, 1, "", "", std::nullopt, false));
        // The newest of all, so it would be the first row if archived goals were not left out.
        c.insert(std::make_shared<Goal>(10, "旧目标", "", "archived", std::nullopt, now.addSecs(120)));
        c.insert(std::make_shared<GoalStep>(11, 10, 0, "旧步骤", "", std::nullopt, false));
        f.store->save();
        const auto after = f.goals->goals();
        ASSERT_EQ(after.size(), 2);
        const QVariantMap done = after[0].toMap();
        EXPECT_EQ(done.value("id").toLongLong(), 6);
        EXPECT_EQ(done.value("progress").toString(), QStringLiteral("已完成"));
        // One of three steps is finished. The bar keeps counting steps although the goal itself is
        // done.
        EXPECT_DOUBLE_EQ(done.value("fraction").toDouble(), 1.0 / 3.0);
        // Needed beside the title: an empty "next" alone could not tell an untitled step from no
        // step at all.
        EXPECT_TRUE(done.value("hasNext").toBool());
        EXPECT_EQ(done.value("next").toString(), QString());
        goals.settle(30);
        f.goals->openGoal(0);
        EXPECT_EQ(f.mac.selection(), SidebarItem::goals);
        // The number reaches the route as it was passed. It is not a row index: row 0 is goal 6
        // here, while the path holds 0.
        EXPECT_EQ(f.mac.path(SidebarItem::goals), QList<Route>{Route::numbered(Route::Case::goal, 0)});
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}
