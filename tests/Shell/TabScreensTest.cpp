/*
 * Exercises the explore, goals, inbox and me tabs at two levels: the screen models called
 * directly, and the QML screens built offscreen over those models. Most tests make a recorder that
 * pairs an in-memory store with a navigator whose chats, intents and routes are appended to lists,
 * insert records, save, and then compare what a model or view reports. The models hold plain
 * pointers to that store and navigator, so the recorder is declared before them and outlives them.
 * View updates may take a turn of the event loop or an animation, which is why checks after a
 * change wait or poll. The view tests also collect warnings and expect none at the end.
 */
#include "TestSelfPerson.h"
#include "AccessiblePress.h"
#include "AppLanguage.h"
#include "TestSettings.h"
#include "TestToasts.h"
#include "DataStore.h"
#include "Eventually.h"
#include "ExploreScreenModel.h"
#include "FindItem.h"
#include "GoalsScreenModel.h"
#include "HomeScreenModel.h"
#include "InboxScreenModel.h"
#include "MeScreenModel.h"
#include "Navigator.h"
#include "QmlTestHelpers.h"
#include "Records.h"
#include "TestEnvironment.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

// Casts 0 to caseCount - 1 back to the enum, so a new route is picked up without an edit here as
// long as the cases stay numbered from zero without gaps.
QStringList everyRoute()
{
    QStringList names;
    for (int i = 0; i < Route::caseCount; ++i)
        names << Route::caseName(Route::Case(i));
    return names;
}

// A local time on the whole hour, counted back from today: at(3) is ten o'clock three days ago,
// and at(0, 9) is nine o'clock today. A larger first argument means an older record, which is what
// the ordering checks build on. The minute is fixed, so two calls with the same arguments on one
// day are equal.
QDateTime at(int daysAgo, int hour = 10)
{
    return QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(hour, 0));
}

// A navigator whose chat and routes are recorded instead of shown.
struct TabRecorder
{
    // Declared before the navigator, which gets the raw pointer: members are destroyed in reverse
    // order, so the store is still there while the navigator goes away.
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    std::unique_ptr<Navigator> nav;
    QList<Route> routes;
    // One request to open a chat. A conversation without a prompt is an existing chat, a prompt
    // without a conversation a new chat that starts with that text. The callback's third argument,
    // a bool, is not kept.
    struct Ask
    {
        std::optional<qint64> conversation;
        std::optional<QString> prompt;
    };
    QList<Ask> asks;
    QList<IntentCards::Intent> intents;

    // The callbacks capture this, so a recorder has to stay at the address where it was built;
    // moving one would leave them appending to the old object's lists.
    TabRecorder()
    {
        NavigatorDeps env;
        env.store = store.get();
        env.ask = [this](std::optional<qint64> conversation, std::optional<QString> prompt, bool) {
            asks.append({conversation, prompt});
        };
        env.sendIntent = [this](const IntentCards::Intent &intent) { intents.append(intent); };
        nav = std::make_unique<Navigator>(env);
        // No context object is passed, so the connection lasts as long as the navigator. It only
        // notes the route; no screen is opened.
        QObject::connect(nav.get(), &Navigator::goRequested, [this](const Route &route) { routes.append(route); });
        // Starts with every route on offer. Tests about hidden entries replace this list, with an
        // empty one or a short one.
        nav->setAvailableRoutes(everyRoute());
    }
    DataStore &s() { return *store; }
    // Only puts the record in the context. The tests call save() afterwards, one save for a whole
    // batch, before they read what a model made of it.
    void insert(const std::shared_ptr<PersistentRecord> &record) { store->context().insert(record); }
};

// An index past the end gives an empty map, because QVariantList::value returns an invalid variant
// there. A list that is too short therefore shows up as failed comparisons and not as a crash.
QVariantMap row(const QVariantList &rows, int index)
{
    return rows.value(index).toMap();
}

// One string per row, with an empty one where the key is missing, so a single comparison checks
// the number of rows, their order and their values.
QStringList column(const QVariantList &rows, const char *key)
{
    QStringList out;
    for (const QVariant &r : rows)
        out << r.toMap().value(key).toString();
    return out;
}

// One view offscreen over its model.
struct TabView : ThemedView
{
    // The type name is pasted into a two-line QML source and the model is handed over as the
    // property "model". The height of 1600 matters to the paging tests: a view this tall can ask
    // for a second page by itself, so tests that need exactly the first page build a ThemedView
    // with a smaller size.
    TabView(const QString &type, QObject *model)
        : ThemedView(("import Ondrava.Shell\n" + type + " {}").toUtf8(), {{"model", QVariant::fromValue(model)}},
                     QSize(760, 1600))
    {
    }
};

} // namespace

// Adds no state of its own. Recorders and models are locals of the tests, so no record passes from
// one test to the next.
class TabScreensTest : public OndravaTest
{
};

// ---- explore

TEST_F(TabScreensTest, ExploreGoalsShowProgressAndNextStep)
{
    TabRecorder r;
    ExploreScreenModel model(r.store.get(), r.nav.get());
    EXPECT_TRUE(model.goals().isEmpty());
    r.insert(std::make_shared<Goal>(1, "旧目标", "", "archived", std::nullopt, at(9)));
    r.s().save();
    EXPECT_TRUE(model.goals().isEmpty()) << "an archived goal alone leaves the empty state";

    // The last argument decides the order expected below, newest first: at(1), at(2), at(3) give
    // goals 4, 3, 2, the reverse of the order they are inserted in.
    r.insert(std::make_shared<Goal>(2, "读完十本书", "", "active", std::nullopt, at(3)));
    r.insert(std::make_shared<Goal>(3, "学游泳", "", "done", std::nullopt, at(2)));
    r.insert(std::make_shared<Goal>(4, "半马", "", "active", std::nullopt, at(1)));
    // The steps go in out of order on purpose. Goal 2 has position 2 done (id 10) and positions 0
    // and 1 open (ids 11 and 12), so the progress is 1/3 and the next step is the open one with
    // the lowest position, id 11, not the one with the lowest id.
    r.insert(std::make_shared<GoalStep>(10, 2, 2, "第三步", "", std::nullopt, true));
    r.insert(std::make_shared<GoalStep>(11, 2, 0, "第一步", "", std::nullopt, false));
    r.insert(std::make_shared<GoalStep>(12, 2, 1, "第二步", "", std::nullopt, false));
    // An open step under a goal that is marked done: the progress must then be the word for done
    // and not 0/1, while the open step is still reported as next.
    r.insert(std::make_shared<GoalStep>(13, 3, 0, "还没做", "", std::nullopt, false));
    r.s().save();

    const auto goals = model.goals();
    ASSERT_EQ(column(goals, "title"), (QStringList{"半马", "学游泳", "读完十本书"}));
    // A goal without steps must give 0/0 with a fraction of exactly 0, so the division by the
    // number of steps may not be carried out for it.
    EXPECT_EQ(row(goals, 0).value("progress").toString(), QStringLiteral("0/0"));
    EXPECT_EQ(row(goals, 0).value("fraction").toDouble(), 0.0);
    EXPECT_EQ(row(goals, 0).value("next").toString(), QString());
    EXPECT_EQ(row(goals, 1).value("progress").toString(), QStringLiteral("已完成"));
    EXPECT_EQ(row(goals, 1).value("next").toString(), QStringLiteral("还没做"));
    EXPECT_EQ(row(goals, 2).value("progress").toString(), QStringLiteral("1/3"));
    EXPECT_NEAR(row(goals, 2).value("fraction").toDouble(), 1.0 / 3.0, 1e-9);
    EXPECT_EQ(row(goals, 2).value("next").toString(), QStringLiteral("第一步"));

    // Starting a goal and opening one share a route: number 0 stands for a new goal, any other
    // number is the goal's id. A card's key is not its route's name: "documents" leads to vault
    // and "birthdays" to people.
    model.newGoal();
    model.openGoal(2);
    model.openCard(QStringLiteral("documents"));
    model.openCard(QStringLiteral("birthdays"));
    EXPECT_EQ(r.routes, (QList<Route>{Route::numbered(Route::Case::goal, 0), Route::numbered(Route::Case::goal, 2),
                                      Route::make(Route::Case::vault), Route::make(Route::Case::people)}));
}

// A long list of goals: the tab makes the cards that fill the window, grows as it is scrolled near their end
// (before the card library below them comes into view), and starts from the top again each
// time it is made, without the rows of the pages read before.
TEST_F(TabScreensTest, ExploreGoalsComeAPageAtATimeFromTheTop)
{
    TabRecorder r;
    // Taken from the model's constants, so the test follows a change of page size. The extra 5
    // leave a last page that is not full: the model grows from the first page by two full pages
    // and then by the remaining 5.
    const int page = ExploreScreenModel::firstGoals;
    const int count = page + 2 * ExploreScreenModel::goalsPerPage + 5;
    // at(i) makes goal 1 the newest, so ids run in row order and goal N is the Nth card. The
    // lookups below by page and by the number of goals depend on this.
    for (int i = 1; i <= count; ++i)
        r.insert(std::make_shared<Goal>(i, QStringLiteral("目标%1").arg(i), "", "active", std::nullopt, at(i)));
    r.s().save();
    ExploreScreenModel model(r.store.get(), r.nav.get());
    EXPECT_EQ(model.goals().size(), page);
    EXPECT_TRUE(model.hasMore());

    WarningCollector warnings;
    // Both visits use the same model. The first one ends with every goal read, so the second shows
    // that making the screen takes the model back to its first page.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        // A window the first page of short cards fills.
        ThemedView v("import Ondrava.Shell\nExploreScreen {}", {{"model", QVariant::fromValue(&model)}}, QSize(760, 600));
        ASSERT_TRUE(v.item) << v.errors.toStdString();
        // Time for an unwanted request for more to arrive; without the wait, the check that the
        // model still holds one page would prove little.
        QTest::qWait(50);
        EXPECT_EQ(model.goals().size(), page);
        ASSERT_TRUE(v.find(QStringLiteral("explore-goal-%1").arg(page)));
        EXPECT_FALSE(v.find(QStringLiteral("explore-goal-%1").arg(page + 1)));
        auto *flick = qobject_cast<QQuickItem *>(v.find(QStringLiteral("tab-scroll")));
        ASSERT_TRUE(flick);
        while (model.hasMore()) {
            // The view's bottom a little above the last goal made: the card library not yet in view.
            const auto *last = qobject_cast<QQuickItem *>(v.find(QStringLiteral("explore-goal-%1").arg(model.goals().size())));
            ASSERT_TRUE(last);
            // Measured against the flickable's content item and not the window, so the value does
            // not change with the current scroll position.
            const qreal lastTop = last->mapToItem(flick->property("contentItem").value<QQuickItem *>(), QPointF()).y();
            const qsizetype before = model.goals().size();
            // Back to 0 first, because setting a property to the value it already has gives no
            // change signal. The target is at least 1 for the same reason. With the last card's
            // top at 1500 and a view 600 high the target is 900, which puts that card's top edge
            // exactly on the view's bottom edge.
            flick->setProperty("contentY", 0);
            flick->setProperty("contentY", std::max<qreal>(1, lastTop - flick->height()));
            // Growth may take a turn of the event loop. If it does not come, the assertion leaves
            // the test, so the loop around it cannot run forever.
            ASSERT_EVENTUALLY(model.goals().size() > before);
        }
        EXPECT_EQ(model.goals().size(), count);
        // The model's count can reach the end before the view has made the card for it, hence a
        // poll and not a direct check.
        ASSERT_EVENTUALLY(v.find(QStringLiteral("explore-goal-%1").arg(count)));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(TabScreensTest, ExploreFollowsOnlyTheSavesOfWhatItShows)
{
    TabRecorder r;
    ExploreScreenModel model(r.store.get(), r.nav.get());
    // Connected before the first save, so that the count of 0 for the mood really covers that
    // save.
    QSignalSpy changed(&model, &ExploreScreenModel::changed);
    r.insert(std::make_shared<MoodRecord>(1, 3, QString(), Day::fromLocal(at(0)), at(0)));
    r.s().save();
    EXPECT_EQ(changed.count(), 0) << "a mood is not on the tab";
    r.insert(std::make_shared<Goal>(2, "读完十本书", "", "active", std::nullopt, at(3)));
    r.s().save();
    // At least one and not exactly one: how many notices a save of something shown gives is left
    // open here, unlike in the inbox tests, where the exact number is checked.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(model.goalRows()->count(), 1);
    // Starts again from 0, so the next check is met by the card's save and not by the goal's.
    changed.clear();
    r.insert(std::make_shared<UserCard>("documents", 0));
    r.s().save();
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(row(model.cards(), 0).value("added").toBool());
}

TEST_F(TabScreensTest, EntriesWhoseScreensDoNotExistStayHidden)
{
    TabRecorder r;
    // Cleared before the models are built, so the first half checks what they offer from the
    // start. The second half changes the routes while the same models live and checks that they
    // follow.
    r.nav->setAvailableRoutes({});
    r.insert(std::make_shared<UserCard>("documents", 0));
    r.insert(std::make_shared<UserCard>("repayments", 1));
    r.insert(std::make_shared<UserCard>("unknown", 2));
    r.insert(std::make_shared<Goal>(2, "读完十本书", "", "active", std::nullopt, at(3)));
    r.s().save();
    HomeScreenModel home(r.store.get(), r.nav.get(), HomeDeps{});
    ExploreScreenModel explore(r.store.get(), r.nav.get());
    GoalsScreenModel goals(r.store.get(), r.nav.get());

    // "documents" and "repayments" are known cards whose routes are missing, so they drop out. The
    // list is therefore not empty although no card is on offer, which is why cardsOffered is
    // checked separately.
    EXPECT_EQ(column(home.cards(), "key"), QStringList{"unknown"}) << "an unknown key keeps its hidden place";
    EXPECT_FALSE(home.cardsOffered());
    EXPECT_FALSE(home.canAddDocument());
    EXPECT_TRUE(explore.cards().isEmpty());
    EXPECT_FALSE(explore.canOpenGoal());
    EXPECT_FALSE(goals.canOpenGoal());
    EXPECT_EQ(goals.goals().size(), 1) << "goals are still listed";
    // Called straight on the models, past the buttons that are hidden: the methods themselves have
    // to refuse when the route is missing, so no route may be recorded.
    home.addDocument();
    home.openCard(QStringLiteral("documents"));
    explore.newGoal();
    explore.openGoal(2);
    explore.openCard(QStringLiteral("repayments"));
    goals.openGoal(0);
    EXPECT_TRUE(r.routes.isEmpty());
    {
        // The block destroys both views before the routes change, so the button looked for at the
        // end belongs to a view made afterwards.
        WarningCollector warnings;
        TabView g(QStringLiteral("GoalsScreen"), &goals);
        ASSERT_TRUE(g.item) << g.errors.toStdString();
        EXPECT_EQ(g.find(QStringLiteral("goals-add")), nullptr);
        TabView e(QStringLiteral("ExploreScreen"), &explore);
        ASSERT_TRUE(e.item) << e.errors.toStdString();
        EXPECT_EQ(e.find(QStringLiteral("explore-card-repayments")), nullptr);
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }

    // A screen that joins the window brings its entries with it.
    QSignalSpy homeChanged(&home, &HomeScreenModel::changed);
    // Only these two come back. "documents" stays out, as its route vault is not in the list, and
    // the home cards keep their stored order: repayments at position 1, unknown at 2.
    r.nav->setAvailableRoutes({QStringLiteral("repayments"), QStringLiteral("goal")});
    EXPECT_GE(homeChanged.count(), 1);
    EXPECT_EQ(column(home.cards(), "key"), (QStringList{"repayments", "unknown"}));
    EXPECT_TRUE(home.cardsOffered());
    EXPECT_EQ(column(explore.cards(), "key"), QStringList{"repayments"});
    EXPECT_TRUE(explore.canOpenGoal());
    explore.openCard(QStringLiteral("repayments"));
    goals.openGoal(0);
    // The earlier refused calls left nothing behind: the list holds just the two calls made after
    // the routes were there.
    EXPECT_EQ(r.routes, (QList<Route>{Route::make(Route::Case::repayments), Route::numbered(Route::Case::goal, 0)}));
    TabView g(QStringLiteral("GoalsScreen"), &goals);
    EXPECT_NE(g.find(QStringLiteral("goals-add")), nullptr);
}

// ---- goals

// A long list of goals opens on the cards that fill the window; a taller view takes the next
// page, and the screen reads more as it is scrolled near its end. Each time the screen is made it
// starts from the first page again.
TEST_F(TabScreensTest, GoalsGrowPageByPageAsTheScreenScrolls)
{
    TabRecorder r;
    const int first = GoalsScreenModel::firstPageRows;
    // The first page, one full page and 10 more. The tall view takes the full page by itself, so
    // one scroll to the end is enough to bring in the last 10.
    const int count = first + GoalsScreenModel::rowsPerPage + 10;
    // One day with rising seconds, so the goal with the highest number is the newest and comes
    // first, and goal 1 ends up in the last row.
    for (int i = 1; i <= count; ++i)
        r.insert(std::make_shared<Goal>(i, QStringLiteral("目标 %1").arg(i), "", "active", std::nullopt,
                                        at(1).addSecs(i)));
    r.s().save();
    GoalsScreenModel goals(r.store.get(), r.nav.get());
    // This model reads its first page when it is built, with no view present. The inbox model
    // differs: it holds no rows until it is made active.
    ASSERT_EQ(goals.rowModel()->count(), first);
    EXPECT_EQ(row(goals.goals(), 0).value("title").toString(), QStringLiteral("目标 %1").arg(count));
    EXPECT_TRUE(goals.hasMore());

    WarningCollector warnings;
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        TabView g(QStringLiteral("GoalsScreen"), &goals);
        ASSERT_TRUE(g.item) << g.errors.toStdString();
        // The screen hands out its flickable through this property, so the test does not need to
        // know where in the item tree it sits.
        auto *flick = g.item->property("detailScrollProxy").value<QQuickItem *>();
        ASSERT_TRUE(flick);
        // 1,600 points are more than the first page fills: the next one follows after a frame,
        // also after a visit that had read every goal.
        ASSERT_EVENTUALLY(flick->property("contentHeight").toReal() > flick->height());
        // The content is now taller than the view, so nothing more should be asked for; the wait
        // gives a wrong extra request time to show.
        QTest::qWait(50);
        EXPECT_EQ(goals.rowModel()->count(), first + GoalsScreenModel::rowsPerPage) << "a filled view asks for no more";
        // The end of the scroll range is the content's height less the view's: content of 2400 in
        // a view of 1600 ends at 800.
        flick->setProperty("contentY", flick->property("contentHeight").toReal() - flick->height());
        ASSERT_EVENTUALLY_EQ(goals.rowModel()->count(), count);
        EXPECT_FALSE(goals.hasMore());
        EXPECT_EQ(row(goals.goals(), count - 1).value("title").toString(), QStringLiteral("目标 1"));
        ASSERT_EVENTUALLY(g.find(QStringLiteral("goal-1")));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A goal card: its title elided before the progress at the line's right end, the bar 10 points
// under the line, the next step 8 under the bar, only where there is one. The empty state is
// there only while there are no goals. A card opens its goal.
TEST_F(TabScreensTest, GoalCardsLayOutTheirLinesAndTheEmptyStateOnlyWithoutGoals)
{
    TabRecorder r;
    GoalsScreenModel goals(r.store.get(), r.nav.get());
    WarningCollector warnings;
    TabView g(QStringLiteral("GoalsScreen"), &goals);
    ASSERT_TRUE(g.item) << g.errors.toStdString();
    // Collects the visible texts depth first, a parent before its children and siblings in child
    // order. The card's texts are later told apart by their place in this list, so the order
    // matters. The class is matched by name, since QQuickText is not part of Qt's public headers.
    // isVisible() is false as well when an ancestor is hidden.
    const auto texts = [](QQuickItem *root) {
        QList<QQuickItem *> out;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->inherits("QQuickText") && item->isVisible())
                out << item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(root);
        return out;
    };
    // Compares whole texts, and only those that are visible, so an empty state that is kept but
    // hidden counts as not shown.
    const auto shows = [&](const QString &text) {
        for (QQuickItem *item : texts(g.item.get()))
            if (item->property("text").toString() == text)
                return true;
        return false;
    };
    ASSERT_EVENTUALLY(shows(QStringLiteral("告诉我一个想达成的目标，我帮你拆成计划并跟进。")));

    // Ninety wide characters are more than one line of the card holds, which forces the title to
    // be elided so that its distance from the progress can be checked.
    r.insert(std::make_shared<Goal>(1, QString(90, QChar(u'跑')), "", "active", std::nullopt, at(2)));
    r.insert(std::make_shared<GoalStep>(2, 1, 0, "第一步", "", std::nullopt, true));
    r.insert(std::make_shared<GoalStep>(3, 1, 1, "第二步", "", std::nullopt, false));
    r.insert(std::make_shared<Goal>(4, "学游泳", "", "active", std::nullopt, at(1)));
    r.s().save();
    // Once the newly added card exists, the short wait after it lets the layout settle before
    // positions are measured.
    ASSERT_EVENTUALLY(g.find(QStringLiteral("goal-4")));
    QTest::qWait(20);
    EXPECT_FALSE(shows(QStringLiteral("告诉我一个想达成的目标，我帮你拆成计划并跟进。")));

    auto *card = qobject_cast<QQuickItem *>(g.find(QStringLiteral("goal-1")));
    auto *plain = qobject_cast<QQuickItem *>(g.find(QStringLiteral("goal-4")));
    ASSERT_TRUE(card && plain);
    const QList<QQuickItem *> lines = texts(card);
    ASSERT_EQ(lines.size(), 3);
    // The order comes from the walk above. The next two checks confirm it by text before any
    // geometry is compared.
    QQuickItem *title = lines[0], *progress = lines[1], *next = lines[2];
    EXPECT_EQ(progress->property("text").toString(), QStringLiteral("1/2"));
    EXPECT_EQ(next->property("text").toString(), QStringLiteral("下一步：第二步"));
    // The texts and the bar may have different parents, so their own x and y cannot be compared;
    // everything is brought into the card's coordinates first.
    const auto inCard = [card](QQuickItem *item) { return item->mapRectToItem(card, QRectF(0, 0, item->width(), item->height())); };
    const QRectF titleBox = inCard(title), progressBox = inCard(progress), nextBox = inCard(next);
    EXPECT_TRUE(title->property("truncated").toBool()) << "a long title is elided";
    // The card's inner margin is 16 on each side: the progress ends 16 before the right edge, and
    // the bar below is the card's width less 32.
    EXPECT_DOUBLE_EQ(progressBox.right(), card->width() - 16);
    EXPECT_DOUBLE_EQ(progressBox.top(), titleBox.top());
    // The title's item spans the whole line and its right padding keeps the text clear of the
    // progress, so the painted width is what counts. With a line of 288 and a progress of 30, the
    // title may paint at most 250.
    EXPECT_LE(title->property("contentWidth").toReal(), titleBox.width() - progressBox.width() - 8) << "clear of the progress";
    // The bar is picked by its class name among the card's items.
    QQuickItem *bar = nullptr;
    for (QQuickItem *item : findItemsTopDown(card, QString()))
        if (item->inherits("ProgressStrip"))
            bar = item;
    ASSERT_TRUE(bar);
    const QRectF barBox = inCard(bar);
    // Measured from the height of the title's text and not of its item, because the item's height
    // already includes the 10 points below the text.
    EXPECT_DOUBLE_EQ(barBox.top() - (titleBox.top() + title->property("contentHeight").toReal()), 10);
    EXPECT_DOUBLE_EQ(barBox.width(), card->width() - 32);
    // The gap of 8 is the next step's own top padding, so it has to be added to the top of its box
    // to find where the text begins. A hidden next step takes the gap away with it.
    EXPECT_DOUBLE_EQ(nextBox.top() + next->property("topPadding").toReal() - barBox.bottom(), 8);
    EXPECT_DOUBLE_EQ(card->height(), nextBox.bottom() + 16);
    ASSERT_EQ(texts(plain).size(), 2) << "no next step, no line";
    // Top margin, title, bar and bottom margin. The 10 points above the bar need no term of their
    // own, being part of the title item's height, and the missing next step leaves no gap behind.
    EXPECT_DOUBLE_EQ(plain->height(), 16 + texts(plain)[0]->height() + bar->height() + 16);
    // Goal 4 is the newer one and sits in the first row, so a card that passed its row instead of
    // its id would give a different route.
    EXPECT_TRUE(pressAccessibly(plain));
    EXPECT_EQ(r.routes, QList<Route>{Route::numbered(Route::Case::goal, 4)}) << "a card opens its own goal";
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A step done changes its goal's card alone, in place: its values per role, the other cards and
// the card's items kept.
TEST_F(TabScreensTest, AGoalsSaveChangesItsOwnCardInPlace)
{
    TabRecorder r;
    r.insert(std::make_shared<Goal>(1, "读完十本书", "", "active", std::nullopt, at(3)));
    r.insert(std::make_shared<Goal>(2, "学游泳", "", "active", std::nullopt, at(2)));
    r.insert(std::make_shared<GoalStep>(10, 1, 0, "第一本", "", std::nullopt, false));
    r.insert(std::make_shared<GoalStep>(11, 1, 1, "第二本", "", std::nullopt, false));
    r.s().save();
    GoalsScreenModel goals(r.store.get(), r.nav.get());
    GoalRowsModel *rows = goals.rowModel();
    // Finds the role's number from its name, the way QML names roles, so the test does not depend
    // on the numbers. A misspelt name would give 0, which is Qt::DisplayRole.
    const auto value = [rows](int row, const char *role) { return rows->data(rows->index(row), rows->roleNames().key(role)); };
    ASSERT_EQ(rows->count(), 2);
    // Goal 1 is the older of the two and therefore in row 1; the rows in the notices checked
    // further down follow from this.
    EXPECT_EQ(value(1, "goalId").toLongLong(), 1);
    EXPECT_EQ(value(1, "progress").toString(), QStringLiteral("0/2"));
    EXPECT_EQ(value(1, "next").toString(), QStringLiteral("第一本"));
    EXPECT_EQ(value(1, "row").toMap().value("next").toString(), QStringLiteral("第一本")) << "the same fields as one map";

    WarningCollector warnings;
    TabView g(QStringLiteral("GoalsScreen"), &goals);
    ASSERT_TRUE(g.item) << g.errors.toStdString();
    // Kept to be compared with the items found after the save: the same pointers mean that the
    // cards were updated and not made again.
    QObject *card = g.find(QStringLiteral("goal-1"));
    QObject *other = g.find(QStringLiteral("goal-2"));
    ASSERT_TRUE(card && other);
    // Attached after the view has loaded, so that only the save below is counted.
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    // The query returns a shared record of this store, so changing it and saving is the same path
    // as an edit made in the program.
    auto step = r.s().first<GoalStep>(GoalStep::q(GoalStep::f_id) == qint64(10));
    ASSERT_TRUE(step);
    step->setDone(true);
    r.s().save();
    ASSERT_EQ(changed.count(), 1);
    // The first two arguments of dataChanged are the corners of the changed range. Both in row 1
    // means that the card in row 0 was not announced as changed.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 1);
    EXPECT_EQ(inserted.count() + removed.count(), 0);
    EXPECT_EQ(g.find(QStringLiteral("goal-1")), card);
    EXPECT_EQ(g.find(QStringLiteral("goal-2")), other);
    // Read from the card's own properties and not from the model, which shows that the new values
    // reached the item: 1 of 2 steps done gives 0.5, and the next step moves on to position 1.
    EXPECT_EQ(card->property("progress").toString(), QStringLiteral("1/2"));
    EXPECT_DOUBLE_EQ(card->property("fraction").toReal(), 0.5);
    EXPECT_EQ(card->property("next").toString(), QStringLiteral("第二本"));
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A goal card draws what a kit glass block of its lines draws, in both schemes: a goal under way
// with a long title and a next step (also under the pointer and pressed), and a finished one.
TEST_F(TabScreensTest, GoalCardLooksLikeAGlassBlockOfItsLines)
{
    // The block as the goals screen made its cards before they were drawn of their own items.
    const auto block = [](int y, const char *title, const char *progress, bool finished, double fraction, bool hasNext) {
        // Gives a reference block and a card with the same lines, 380 points apart. The number y
        // is used as position, object name suffix, text id and goal id, so it must differ between
        // calls. Title, progress and the finished flag are filled in by a single arg call, which
        // does not look for place markers inside the texts it has just put in. The fraction and
        // the last flag then take %5 and %6.
        return QStringLiteral(R"(
    Block { objectName: "block-%1"; x: 400; y: %1; width: 320; padding: 16; tappable: true
        Text { width: parent.width; rightPadding: p%1.width + 8; bottomPadding: 10; elide: Text.ElideRight
            text: "%2"; font: Theme.bodyMedium; color: Theme.ink
            Text { id: p%1; x: parent.width - width; text: "%3"; font: Theme.caption; color: %4 ? Theme.accent : Theme.inkSecondary } }
        ThinProgress { width: parent.width; fraction: %5 }
        Text { width: parent.width; visible: %6; topPadding: 8; elide: Text.ElideRight; text: qsTr("下一步：") + "第二步"
            font: Theme.caption; color: Theme.inkSecondary } }
    GoalCard { objectName: "card-%1"; x: 20; y: %1; width: 320; tappable: true; goalId: %1; title: "%2"; progress: "%3"
        finished: %4; fraction: %5; hasNext: %6; next: "第二步" })")
            .arg(y)
            .arg(QString::fromUtf8(title), QString::fromUtf8(progress), finished ? "true" : "false")
            .arg(fraction)
            .arg(hasNext ? "true" : "false");
    };
    // Forty wide characters do not fit the 288 points left between the margins of a card 320 wide,
    // so the elided end of the title is compared too.
    const QString longTitle(40, QChar(u'跑'));
    const QString qml = "import QtQuick\nimport Ondrava.Kit\nimport Ondrava.Shell\nRectangle { color: \"#7a8a6a\"\n"
                        + block(20, longTitle.toUtf8().constData(), "1/2", false, 0.5, true)
                        + block(200, "学游泳", "已完成", true, 1.0, false) + "\n}\n";
    WarningCollector warnings;
    ThemedView v(qml.toUtf8(), {}, QSize(760, 360));
    ASSERT_TRUE(v.item) << v.errors.toStdString();
    QTest::qWait(400); // the bars' springs
    for (const int y : {20, 200}) {
        SCOPED_TRACE(y);
        auto *card = qobject_cast<QQuickItem *>(v.find(QStringLiteral("card-%1").arg(y)));
        auto *reference = qobject_cast<QQuickItem *>(v.find(QStringLiteral("block-%1").arg(y)));
        ASSERT_TRUE(card && reference);
        // The compared area is sized from the card alone, so a difference in height has to end the
        // test before any picture is compared.
        ASSERT_EQ(card->height(), reference->height());
        // The card with a border of 10 around it, 340 wide, so what is drawn just outside the edge
        // counts as well. For the reference the same area is shifted by 380, the distance between
        // x 20 and x 400.
        const QRect area(10, y - 10, 340, int(card->height()) + 20);
        // Both pictures get a format without transparency, so that only colours are compared. The
        // picture is addressed with item coordinates, which requires one point to be one pixel.
        const auto shot = [&v] { return v.window.grabWindow().convertToFormat(QImage::Format_RGB32); };
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(dark ? "dark" : "light");
            v.theme->setProperty("dark", dark);
            QTest::qWait(30);
            const QImage image = shot();
            // Guards against a comparison of nothing with nothing: x 30 lies inside the card and x
            // 5 on the bare background, so two undrawn cards would fail here instead of matching
            // each other.
            EXPECT_NE(image.pixel(30, y + 40), image.pixel(5, y + 40)) << "the glass shows";
            EXPECT_EQ(image.copy(area), image.copy(area.translated(380, 0)));
        }
        // The pointer checks run in the light scheme, and only for the card under way at y 20, so
        // the finished one skips them.
        v.theme->setProperty("dark", false);
        if (y != 20)
            continue;
        // Under the pointer, then pressed: each of the two in turn, its feedback settled.
        QImage hovered[2], pressed[2];
        // There is one pointer, so the two cannot be hovered at once. Each gets the same movements
        // and waits, and the pictures are compared afterwards.
        for (int i = 0; i < 2; ++i) {
            QQuickItem *item = i == 0 ? card : reference;
            const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
            QTest::mouseMove(&v.window, centre);
            QTest::qWait(300);
            hovered[i] = shot();
            QTest::mousePress(&v.window, Qt::LeftButton, {}, centre);
            // The press shrinks the first child and not the item itself, so that child's scale
            // tells when the feedback has come to rest.
            QQuickItem *body = i == 0 ? card->childItems().value(0) : reference->childItems().value(0);
            ASSERT_TRUE(body);
            // The exact value is reached only once the animation has ended; polling for it, with a
            // further wait, keeps a half-finished press out of the picture.
            ASSERT_EVENTUALLY(body->scale() == 0.97, 3000);
            QTest::qWait(300);
            pressed[i] = shot();
            QTest::mouseRelease(&v.window, Qt::LeftButton, {}, centre);
            // A spot over neither of them: the card ends at x 340, the reference begins at 400,
            // and both start at y 20. The next pass then begins without hover or press.
            QTest::mouseMove(&v.window, QPoint(380, 5));
            ASSERT_EVENTUALLY(body->scale() == 1.0, 3000);
            QTest::qWait(300);
        }
        // The pointer has left by now, so a fresh picture shows the card at rest. If hovering
        // changed nothing, the two comparisons below would pass without telling anything.
        EXPECT_NE(hovered[0].copy(area), shot().copy(area)) << "the brightness shows";
        EXPECT_EQ(hovered[0].copy(area), hovered[1].copy(area.translated(380, 0))) << "under the pointer";
        EXPECT_EQ(pressed[0].copy(area), pressed[1].copy(area.translated(380, 0))) << "pressed";
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A card that can open its goal does so on a click, the space key and a screen reader's press;
// one that cannot takes none of them and is no button.
TEST_F(TabScreensTest, GoalCardTapsOnlyWhenItCanOpenItsGoal)
{
    WarningCollector warnings;
    for (const bool tappable : {true, false}) {
        SCOPED_TRACE(tappable);
        // The taps are counted on the surrounding item, where the card's signal handler adds one
        // for each, so the ways of pressing add up in one number.
        ThemedView v(QStringLiteral("import QtQuick\nimport Ondrava.Shell\nItem {\n"
                                    "property int taps: 0\n"
                                    "GoalCard { objectName: \"card\"; x: 10; y: 10; width: 300; tappable: %1; goalId: 7\n"
                                    "  title: \"学游泳\"; progress: \"0/0\"; finished: false; fraction: 0; hasNext: false; next: \"\"\n"
                                    "  onTap: parent.taps += 1 } }")
                         .arg(tappable ? "true" : "false")
                         .toUtf8(),
                     {}, QSize(320, 200));
        ASSERT_TRUE(v.item) << v.errors.toStdString();
        auto *card = qobject_cast<QQuickItem *>(v.find(QStringLiteral("card")));
        ASSERT_TRUE(card);
        EXPECT_EQ(card->objectName(), QStringLiteral("card"));
        // Coordinates inside the card, mapped to the scene, because the card does not start at the
        // window's corner.
        QTest::mouseClick(&v.window, Qt::LeftButton, {}, card->mapToScene(QPointF(150, 20)).toPoint());
        // A key goes to the item that has focus, so without this the space key would not reach the
        // card.
        card->forceActiveFocus();
        QTest::keyClick(&v.window, Qt::Key_Space);
        const bool offered = pressAccessibly(card);
        // A press must be accepted by a card that can open its goal. For the other one the result
        // is left open, and the unchanged count of taps decides.
        EXPECT_TRUE(offered || !tappable);
        // Three is one each from the click, the space key and the screen reader's press; a way
        // that fails or counts twice changes the sum.
        EXPECT_EQ(v.item->property("taps").toInt(), tappable ? 3 : 0);
        // Switched on for the look at the role and off again below, so the setting, which belongs
        // to the whole process, does not carry over into the next pass.
        QAccessible::setActive(true);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(card);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->role(), tappable ? QAccessible::Button : QAccessible::Grouping);
        QAccessible::setActive(false);
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

TEST_F(TabScreensTest, ExploreCardsAreAddedAtTheEndAndRemoved)
{
    TabRecorder r;
    ExploreScreenModel model(r.store.get(), r.nav.get());
    // Asks the store and not the model, so it shows what was really written. No value means that
    // there is no record for the card, which differs from position 0.
    const auto position = [&](const QString &key) -> std::optional<int> {
        if (auto card = r.s().first<UserCard>(UserCard::q(UserCard::f_key) == key))
            return card->position();
        return std::nullopt;
    };
    model.toggleCard(QStringLiteral("mood"));
    EXPECT_EQ(position(QStringLiteral("mood")), 0) << "the first card goes to position 0";
    model.toggleCard(QStringLiteral("mood"));
    EXPECT_EQ(position(QStringLiteral("mood")), std::nullopt);

    // Positions 0, 1 and 3 leave a hole at 2. The next card must get 4, the largest plus one, and
    // neither 2 from filling the hole nor 3 from counting the cards.
    r.insert(std::make_shared<UserCard>("documents", 0));
    r.insert(std::make_shared<UserCard>("birthdays", 1));
    r.insert(std::make_shared<UserCard>("notes", 3));
    r.s().save();
    QSignalSpy changed(&model, &ExploreScreenModel::changed);
    model.toggleCard(QStringLiteral("finance"));
    EXPECT_EQ(position(QStringLiteral("finance")), 4) << "gaps stay; the new card follows the largest position";
    EXPECT_GE(changed.count(), 1);

    const auto cards = model.cards();
    // The library has an order of its own that ignores the stored positions: "finance" is third
    // here although its position is 4, and "notes" comes later with position 3.
    EXPECT_EQ(column(cards, "key"), (QStringList{"documents", "birthdays", "finance", "repayments", "mood", "health",
                                                 "diet", "notes", "reminders", "assets"}));
    EXPECT_EQ(column(cards, "title").first(), QStringLiteral("证件"));
    EXPECT_EQ(row(cards, 3).value("title").toString(), QStringLiteral("还款"));
    EXPECT_EQ(row(cards, 0).value("desc").toString(), QStringLiteral("证件到期梯度提醒，拍照自动识别"));
    // Gathered in the library's order, so the added cards are listed by their place in the library
    // and not by when they were added.
    QStringList added;
    for (const QVariant &card : cards) {
        if (card.toMap().value("added").toBool())
            added << card.toMap().value("key").toString();
    }
    EXPECT_EQ(added, (QStringList{"documents", "birthdays", "finance", "notes"}));

    model.toggleCard(QStringLiteral("documents"));
    EXPECT_FALSE(row(model.cards(), 0).value("added").toBool());
    EXPECT_EQ(position(QStringLiteral("notes")), 3) << "positions are not renumbered";
    // Removing and adding again does not restore the old place: with 1, 3 and 4 left, "documents"
    // comes back at 5 and not at 0.
    model.toggleCard(QStringLiteral("documents"));
    EXPECT_EQ(position(QStringLiteral("documents")), 5);
}

TEST_F(TabScreensTest, ExploreStarterPromptOpensANewChatWithExactlyThatText)
{
    TabRecorder r;
    ExploreScreenModel model(r.store.get(), r.nav.get());
    const QStringList prompts = model.prompts();
    ASSERT_EQ(prompts.size(), 6);
    EXPECT_EQ(prompts[5], QStringLiteral("房贷 100 万、30 年、3.1%，等额本息和等额本金每月各还多少？"));
    model.askPrompt(prompts[5]);
    ASSERT_EQ(r.asks.size(), 1);
    // No conversation together with a prompt is how a new chat is asked for.
    EXPECT_EQ(r.asks[0].conversation, std::nullopt);
    EXPECT_EQ(r.asks[0].prompt, prompts[5]);
    EXPECT_TRUE(r.nav->chatPresented());
    {
        // The override lasts for this block. The static list is read again inside it, while the
        // first list was taken before, so the two can be compared.
        LanguageOverride english(QStringLiteral("en"));
        EXPECT_NE(ExploreScreenModel::starterPrompts()[0], prompts[0]) << "the prompts follow the interface language";
    }
}

// ---- inbox

TEST_F(TabScreensTest, InboxIcons)
{
    // The kinds are matched with their case: "Document" is not "document" and falls back to the
    // bell, as does a kind the model does not know. A reminder has the same icon as the fallback.
    const QList<std::pair<const char *, const char *>> icons = {
        {"document", "checkmark.shield"}, {"birthday", "gift"}, {"goal", "flag"},          {"plan", "creditcard"},
        {"suggestion", "lightbulb"},      {"care", "heart"},   {"briefing", "sun.max"},   {"family_merge", "person.2"},
        {"reminder", "bell"},             {"Document", "bell"}, {"anything", "bell"}};
    for (const auto &[kind, icon] : icons)
        EXPECT_EQ(InboxScreenModel::icon(kind), QString::fromLatin1(icon)) << kind;

}

TEST_F(TabScreensTest, InboxListsPendingApprovalsAndOpensTheirConversation)
{
    TabRecorder r;
    InboxScreenModel model(r.store.get(), r.nav.get(), {});
    // Needed before anything is checked: the inbox model reads its rows only while its screen
    // counts as shown, and here no view does this for it.
    model.setActive(true);
    // A tool message where only conversation, title and status vary. A call is waiting when its
    // status is "pending"; "done" and no status at all are both left out.
    const auto tool = [](qint64 conversation, const char *title, std::optional<QString> status) {
        StoredMessage m;
        m.conversationId = conversation;
        m.role = QStringLiteral("tool");
        m.toolName = QStringLiteral("delete_memory");
        m.toolTitle = QString::fromUtf8(title);
        m.toolStatus = status;
        return m;
    };
    r.insert(std::make_shared<MessageRecord>(tool(7, "删除记忆", QStringLiteral("pending")), 20));
    r.insert(std::make_shared<MessageRecord>(tool(8, "发短信", QStringLiteral("pending")), 31));
    r.insert(std::make_shared<MessageRecord>(tool(9, "已完成", QStringLiteral("done")), 40));
    r.insert(std::make_shared<MessageRecord>(tool(9, "无状态", std::nullopt), 41));
    r.s().save();

    // The newest call comes first, by message id: 31 before 20.
    EXPECT_EQ(column(model.pending(), "title"), (QStringList{"发短信", "删除记忆"}));
    // The view makes the waiting rows again at each notice of them: only their own changes tell.
    QSignalSpy pendingChanged(&model, &InboxScreenModel::pendingChanged);
    // Two saves in one that both concern the inbox but no waiting call: an item joins the list
    // below, and a finished call is added.
    r.insert(std::make_shared<InboxItem>(1, "k1", "care", "提醒", "", 0, "", false, false, QDateTime::currentDateTime()));
    r.insert(std::make_shared<MessageRecord>(tool(9, "又一个完成的", QStringLiteral("done")), 42));
    r.s().save();
    EXPECT_EQ(model.items()->count(), 1);
    EXPECT_EQ(pendingChanged.count(), 0) << "an item or a message that changes no waiting call";
    // The approved call leaves the list through this save, and that gives exactly one notice.
    r.s().messageRecord(31)->setToolStatus(QStringLiteral("approved"));
    r.s().save();
    ASSERT_EQ(column(model.pending(), "title"), (QStringList{"删除记忆"}));
    EXPECT_EQ(pendingChanged.count(), 1);

    // The row carries the conversation's id, 7, and not the id of the waiting message, 20; the
    // chat has to open by the former.
    model.openPending(row(model.pending(), 0).value("conversationId").toLongLong());
    ASSERT_EQ(r.asks.size(), 1);
    EXPECT_EQ(r.asks[0].conversation, 7);
    EXPECT_EQ(r.asks[0].prompt, std::nullopt);
    EXPECT_TRUE(r.nav->chatPresented());
}

TEST_F(TabScreensTest, InboxReadAndRemoveFlags)
{
    TabRecorder r;
    InboxScreenModel model(r.store.get(), r.nav.get(), {});
    model.setActive(true);
    EXPECT_FALSE(model.hasUnread());
    EXPECT_EQ(model.items()->count(), 0);
    // The two flags are read and dismissed, in that order: item 1 has been read, item 2 is new,
    // item 3 is removed but unread. The third is also the latest, so it would come first if
    // removed items were not left out.
    r.insert(std::make_shared<InboxItem>(1, "k1", "care", "旧的", "", 0, "", true, false, at(3)));
    r.insert(std::make_shared<InboxItem>(2, "k2", "suggestion", "新的", "正文", 0, "", false, false, at(0, 9)));
    r.insert(std::make_shared<InboxItem>(3, "k3", "goal", "移除的", "", 0, "", false, true, at(0, 10)));
    r.s().save();

    ASSERT_EQ(model.items()->count(), 2);
    const InboxRowsModel::Row newest = model.items()->rows().at(0);
    EXPECT_EQ(newest.title, QStringLiteral("新的")) << "newest first, removed ones left out";
    EXPECT_EQ(newest.body, QStringLiteral("正文"));
    EXPECT_EQ(newest.icon, QStringLiteral("lightbulb"));
    EXPECT_FALSE(newest.read);
    // Compared through the model's own formatting, so the check does not depend on the language or
    // clock format of the machine.
    EXPECT_EQ(newest.time, model.timeText(at(0, 9)));
    EXPECT_EQ(model.items()->rows().at(1).title, QStringLiteral("旧的"));
    EXPECT_TRUE(model.items()->rows().at(1).read);
    EXPECT_TRUE(model.hasUnread());
    QSignalSpy changed(&model, &InboxScreenModel::changed);
    // A memory is not shown in the inbox, so its save must cause no notice.
    r.insert(std::make_shared<Memory>(1, "喜欢爬山", "preference", 3, "chat", at(0), at(0)));
    r.s().save();
    EXPECT_EQ(changed.count(), 0) << "saves of other records leave the rows as they are";

    model.dismissItem(2);
    const auto dismissed = r.s().first<InboxItem>(InboxItem::q(InboxItem::f_id) == 2);
    EXPECT_TRUE(dismissed->dismissed());
    EXPECT_FALSE(dismissed->read()) << "removing does not read";
    // What is left in the list is item 1, which is read. Items 2 and 3 are still unread in the
    // store, yet neither may light the unread mark.
    EXPECT_FALSE(model.hasUnread()) << "removed unread items do not count";

    r.insert(std::make_shared<InboxItem>(4, "k4", "birthday", "生日", "", 0, "", false, false, at(1)));
    r.s().save();
    EXPECT_TRUE(model.hasUnread());
    // Has to pass over removed items: item 4 becomes read, item 3 keeps its flag.
    model.markAllRead();
    EXPECT_FALSE(model.hasUnread());
    EXPECT_FALSE(r.s().first<InboxItem>(InboxItem::q(InboxItem::f_id) == 3)->read()) << "removed items stay as they are";

    // Today gives the time of day in the locale's short form, any earlier day the month and day
    // without leading zeros, so the fifth of March reads 3月5日.
    const QDateTime today(QDate::currentDate(), QTime(8, 5));
    EXPECT_EQ(model.timeText(today), QLocale().toString(QTime(8, 5), QLocale::ShortFormat));
    const QDate yesterday = QDate::currentDate().addDays(-1);
    EXPECT_EQ(model.timeText(QDateTime(yesterday, QTime(8, 5))),
              QStringLiteral("%1月%2日").arg(yesterday.month()).arg(yesterday.day()));
}

TEST_F(TabScreensTest, InboxOpensItemsAsChatsOrTheFamilyScreen)
{
    TabRecorder r;
    InboxScreenModel model(r.store.get(), r.nav.get(), {});
    model.setActive(true);
    const Day today = Day::fromLocal(QDateTime::currentDateTime());
    // Item 1 below carries this reminder's id, 5, as its sixth argument, which links the message
    // to the record it is about.
    r.insert(std::make_shared<Reminder>(5, "交房租", "", today.adding(1).dayNumber(), "NONE", false, 540, at(1)));
    r.insert(std::make_shared<InboxItem>(1, "r5", "reminder", "交房租", "明天", 5, "", false, false, at(0)));
    r.insert(std::make_shared<InboxItem>(2, "x", "weather", "下雨了", "带伞", 0, "", false, false, at(0)));
    r.insert(std::make_shared<InboxItem>(3, "family_merge:p|f", "family_merge", "是同一个人吗？", "", 0, "", false,
                                         false, at(0)));
    r.s().save();

    // Both open as chats through an intent: the reminder's line names its kind and title, while
    // the unknown kind "weather" still gets a card, of type "note".
    model.openItem(1);
    model.openItem(2);
    ASSERT_EQ(r.intents.size(), 2);
    EXPECT_TRUE(r.intents[0].line.startsWith(QStringLiteral("[用户从消息点开] 提醒：交房租")))
        << r.intents[0].line.toStdString();
    EXPECT_EQ(r.intents[1].card.type, QStringLiteral("note")) << "an unknown kind gets the generic question";
    EXPECT_TRUE(r.nav->chatPresented());

    // The same-person message is the exception: it leads to the family screen and adds no intent,
    // so the count of intents stays at 2.
    model.openItem(3);
    EXPECT_EQ(r.intents.size(), 2);
    EXPECT_EQ(r.routes, (QList<Route>{Route::make(Route::Case::family)}));
    EXPECT_FALSE(model.hasUnread()) << "opening reads";
}

TEST_F(TabScreensTest, InboxAnswersTheSamePersonQuestion)
{
    TabRecorder r;
    TestToasts toasts;
    QList<MergePair> merged, declined;
    int familyChanged = 0;
    InboxDeps env;
    // The callbacks write into the locals above by reference, so those are declared before the
    // model and outlive it.
    env.answerMerge = [&](const MergePair &pair) { merged << pair; };
    env.decline = [&](const MergePair &pair) { declined << pair; };
    env.familyChanged = [&] { ++familyChanged; };
    env.toasts = &toasts;
    InboxScreenModel model(r.store.get(), r.nav.get(), env);
    model.setActive(true);
    r.insert(std::make_shared<InboxItem>(1, "family_merge:p|f", "family_merge", "是同一个人吗？", "", 0, "", false,
                                         false, at(0)));
    // Three names after the colon do not make a pair. The item stays in the list, but it cannot be
    // merged, and the two answers given to it below must do nothing.
    r.insert(std::make_shared<InboxItem>(2, "family_merge:p|f|g", "family_merge", "坏的", "", 0, "", false, false,
                                         at(1)));
    r.s().save();
    ASSERT_EQ(model.items()->count(), 2);
    EXPECT_TRUE(model.items()->rows().at(0).mergeable);
    EXPECT_FALSE(model.items()->rows().at(1).mergeable) << "a key that names no pair";

    // Both answers are given to item 1 in turn, which works because answering neither reads nor
    // removes it. The pair comes from its key: "family_merge:p|f" gives p and f.
    model.acceptMerge(1);
    model.declineMerge(1);
    model.acceptMerge(2);
    model.declineMerge(2);
    EXPECT_EQ(merged, (QList<MergePair>{{"p", "f"}})) << "merging says itself how it went";
    EXPECT_EQ(declined, (QList<MergePair>{{"p", "f"}}));
    // One toast for two answers: declining confirms itself here, while accepting leaves the
    // message to the merge.
    EXPECT_EQ(toasts.shown, (QStringList{"好的，不再问"}));
    EXPECT_EQ(familyChanged, 1);
    EXPECT_FALSE(r.s().first<InboxItem>(InboxItem::q(InboxItem::f_id) == 1)->read()) << "answering leaves the flags";
}

// A long inbox is read a page at a time while the screen is shown; a save updates the rows it
// holds in place, and leaving the screen lets go of them.
TEST_F(TabScreensTest, InboxPagesItsItemsAndHoldsThemOnlyWhileShown)
{
    TabRecorder r;
    // Rising seconds make item 120 the newest, so the row of an item is 120 less its id: item 60
    // is in row 60 and item 1 in row 119.
    for (int i = 1; i <= 120; ++i)
        r.insert(std::make_shared<InboxItem>(i, QStringLiteral("k%1").arg(i), "care", QStringLiteral("第 %1 条").arg(i), "",
                                             0, "", true, false, at(0).addSecs(i)));
    r.s().save();
    InboxScreenModel model(r.store.get(), r.nav.get(), {});
    EXPECT_EQ(model.items()->count(), 0) << "nothing is read before the screen shows";
    model.setActive(true);
    ASSERT_EQ(model.items()->count(), InboxScreenModel::firstPage) << "what fills the window";
    EXPECT_EQ(model.items()->rows().at(0).title, QStringLiteral("第 120 条"));
    EXPECT_TRUE(model.hasMore());
    // The counts expected after each further page: steps of a full page while they stay below 120,
    // then 120 itself. Were the first page 20 and the others 50, that would be 70 and 120.
    QList<int> counts, expected;
    for (int n = InboxScreenModel::firstPage + InboxScreenModel::pageSize; n < 120; n += InboxScreenModel::pageSize)
        expected << n;
    expected << 120;
    // The limit of ten rounds ends the loop if showMore() brings nothing, so the test fails on the
    // comparison instead of hanging.
    while (model.hasMore() && counts.size() < 10) {
        model.showMore();
        counts << model.items()->count();
    }
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(model.items()->rows().at(119).title, QStringLiteral("第 1 条"));
    EXPECT_FALSE(model.hasMore());

    // Connected once everything is read, so that paging does not count and only the edit below is
    // seen.
    QSignalSpy reset(model.items(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model.items(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changedRows(model.items(), &QAbstractItemModel::dataChanged);
    r.s().first<InboxItem>(InboxItem::q(InboxItem::f_id) == 60)->setTitle(QStringLiteral("改过的"));
    r.s().save();
    EXPECT_EQ(reset.count() + inserted.count(), 0);
    ASSERT_EQ(changedRows.count(), 1) << "only the changed row";
    EXPECT_EQ(changedRows.at(0).at(0).value<QModelIndex>().row(), 60);
    EXPECT_EQ(model.items()->rows().at(60).title, QStringLiteral("改过的"));

    // Leaving lets go of the rows once the page has gone; coming back before then keeps them.
    model.setActive(false);
    // No event is handled between leaving and coming back, so the postponed release has not
    // happened yet.
    model.setActive(true);
    EXPECT_EQ(model.items()->count(), InboxScreenModel::firstPage) << "back to the first page";
    // Lets a release that is still waiting take place. The count after it must stay the same,
    // which shows that coming back called it off.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.items()->count(), InboxScreenModel::firstPage);
    // Connected before leaving, to show that the rows outlast the call itself and go a little
    // later.
    QSignalSpy removed(model.items(), &QAbstractItemModel::rowsRemoved);
    model.setActive(false);
    EXPECT_EQ(removed.count(), 0) << "not while the page that shows them is torn down";
    ASSERT_EVENTUALLY_EQ(model.items()->count(), 0);
    EXPECT_TRUE(model.pending().isEmpty());
    model.setActive(true);
    EXPECT_EQ(model.items()->count(), InboxScreenModel::firstPage);

    // Waiting tool calls, listed above the items, fill some of the window.
    model.setActive(false);
    ASSERT_EVENTUALLY_EQ(model.items()->count(), 0);
    // Saved while the model is inactive and holds no rows, so the calls are picked up when it is
    // made active again.
    for (const qint64 id : {200, 201, 202}) {
        StoredMessage waiting;
        waiting.conversationId = 7;
        waiting.role = QStringLiteral("tool");
        waiting.toolName = QStringLiteral("delete_memory");
        waiting.toolTitle = QStringLiteral("删除记忆");
        waiting.toolStatus = QStringLiteral("pending");
        r.insert(std::make_shared<MessageRecord>(waiting, id));
    }
    r.s().save();
    model.setActive(true);
    EXPECT_EQ(model.pending().size(), 3);
    // Each waiting call takes the place of one item: three of them leave the first page three
    // items shorter, and the rest can still be fetched.
    EXPECT_EQ(model.items()->count(), InboxScreenModel::firstPage - 3);
    EXPECT_TRUE(model.hasMore());
}

namespace {

// The child of `row` that shows `text`.
QQuickItem *textIn(QQuickItem *row, const QString &text)
{
    // Looks at direct children only. The check for a valid property is needed: an item without a
    // text property gives an invalid variant, which turns into an empty string and would match the
    // search for a row's empty body.
    for (QQuickItem *child : row->childItems()) {
        const QVariant shown = child->property("text");
        if (shown.isValid() && shown.toString() == text)
            return child;
    }
    return nullptr;
}

// The dot has no name to look for and is known by its corner radius of 3.5, so a change of that
// size in the QML has to be repeated here.
QQuickItem *unreadDot(QQuickItem *row)
{
    for (QQuickItem *child : row->childItems()) {
        if (child->property("radius").toDouble() == 3.5)
            return child;
    }
    return nullptr;
}

// Known by its shape and place: 1 point high at y -1, in the gap just above its row. That gap is
// why a row begins 1 point below the end of the one before it.
QQuickItem *separator(QQuickItem *row)
{
    for (QQuickItem *child : row->childItems()) {
        if (child->height() == 1 && child->y() == -1)
            return child;
    }
    return nullptr;
}

// In the coordinates of the item's parent, so it may be compared only with positions of items that
// have the same parent.
double bottom(const QQuickItem *item)
{
    return item->y() + item->height();
}

} // namespace

// A row stacks its title, body, the same-person answers and the time 2 points apart, and follows
// its item's changes in place.
TEST_F(TabScreensTest, InboxRowsLayOutTheirTextsAndFollowTheirItems)
{
    WarningCollector warnings;
    TabRecorder r;
    // Three rows, newest first, for three layouts: one with body and answers that is unread, a
    // read one with a title alone, and one with a title too long for a single line.
    r.insert(std::make_shared<InboxItem>(1, "family_merge:p|f", "family_merge", "是同一个人吗？", "正文", 0, "", false,
                                         false, at(0)));
    r.insert(std::make_shared<InboxItem>(2, "k2", "care", "早点休息", "", 0, "", true, false, at(2)));
    r.insert(std::make_shared<InboxItem>(3, "k3", "suggestion", QString(90, QChar(u'长')), "", 0, "", false, false, at(3)));
    r.s().save();
    InboxScreenModel inbox(r.store.get(), r.nav.get(), {});
    // The test makes no call to setActive; the rows appear because the screen makes its model
    // active.
    TabView v(QStringLiteral("InboxScreen"), &inbox);
    ASSERT_TRUE(v.item) << v.errors.toStdString();
    auto *merge = qobject_cast<QQuickItem *>(v.find(QStringLiteral("inbox-item-1")));
    auto *plain = qobject_cast<QQuickItem *>(v.find(QStringLiteral("inbox-item-2")));
    auto *wrapped = qobject_cast<QQuickItem *>(v.find(QStringLiteral("inbox-item-3")));
    ASSERT_TRUE(merge && plain && wrapped);
    const double listWidth = merge->parentItem()->width();
    for (QQuickItem *row : {merge, plain, wrapped})
        EXPECT_EQ(row->width(), listWidth);

    QQuickItem *title = textIn(merge, QStringLiteral("是同一个人吗？"));
    QQuickItem *body = textIn(merge, QStringLiteral("正文"));
    // Reached through one of the two buttons, whose parent is the line that holds both answers.
    QQuickItem *answers = qobject_cast<QQuickItem *>(v.find(QStringLiteral("inbox-merge-no")))->parentItem();
    QQuickItem *time = textIn(merge, inbox.timeText(at(0)));
    ASSERT_TRUE(title && body && answers && time);
    EXPECT_EQ(answers->parentItem(), merge);
    EXPECT_EQ(title->y(), 12);
    EXPECT_FALSE(separator(merge)->isVisible()) << "none above the first row";
    EXPECT_EQ(body->y(), bottom(title) + 2);
    EXPECT_EQ(answers->y(), bottom(body) + 2);
    EXPECT_EQ(time->y(), bottom(answers) + 2);
    // The content runs from 12 to the end of the time, and 24 is the margin of 12 above and below:
    // a time that ends at 90 gives 78 + 24 = 102.
    EXPECT_EQ(merge->height(), bottom(time) - 12 + 24);
    EXPECT_TRUE(unreadDot(merge)->isVisible());
    EXPECT_EQ(title->property("font").value<QFont>().weight(), QFont::Medium);

    // No body and no answers: the time follows the title; a long title wraps and the row grows.
    QQuickItem *plainTitle = textIn(plain, QStringLiteral("早点休息"));
    ASSERT_TRUE(plainTitle);
    EXPECT_EQ(plain->y(), bottom(merge) + 1) << "the separator between";
    EXPECT_TRUE(separator(plain)->isVisible());
    EXPECT_EQ(separator(plain)->width(), listWidth - 54);
    // The empty body and the missing answers leave no gaps, so the time sits 2 below the title and
    // not 2 for each line that is not there.
    EXPECT_EQ(textIn(plain, inbox.timeText(at(2)))->y(), bottom(plainTitle) + 2);
    EXPECT_FALSE(unreadDot(plain)->isVisible());
    EXPECT_FALSE(textIn(plain, QString())->isVisible()) << "an empty body takes no room";
    // More than one and a half times the height of a one-line title means at least two lines,
    // without fixing a line height.
    EXPECT_GT(textIn(wrapped, QString(90, QChar(u'长')))->height(), plainTitle->height() * 1.5);
    EXPECT_GT(wrapped->height(), plain->height());
    EXPECT_EQ(wrapped->y(), bottom(plain) + 1);

    // Reading all updates the rows that were unread, keeping their items.
    inbox.markAllRead();
    QTest::qWait(30);
    // The same item as before, so the row was updated and not made again; the pointers to its
    // title and dot therefore still hold.
    EXPECT_EQ(v.find(QStringLiteral("inbox-item-1")), merge);
    EXPECT_FALSE(unreadDot(merge)->isVisible());
    EXPECT_EQ(title->property("font").value<QFont>().weight(), QFont::Normal);
    // Giving a body to a row that had none checks the way back: the body appears and the time
    // moves down below it.
    r.s().first<InboxItem>(InboxItem::q(InboxItem::f_id) == 2)->setBody(QStringLiteral("早睡早起"));
    r.s().save();
    QTest::qWait(30);
    QQuickItem *newBody = textIn(plain, QStringLiteral("早睡早起"));
    ASSERT_TRUE(newBody);
    EXPECT_TRUE(newBody->isVisible());
    EXPECT_EQ(textIn(plain, inbox.timeText(at(2)))->y(), bottom(newBody) + 2);

    // The remove button shows its hover circle once the pointer is over it; a click slides the
    // row out, and the row below moves up.
    auto *dismiss = qobject_cast<QQuickItem *>(v.find(QStringLiteral("inbox-dismiss-2")));
    ASSERT_TRUE(dismiss);
    EXPECT_EQ(dismiss->x() + dismiss->width(), listWidth - 4);
    const QPoint centre = dismiss->mapToScene(QPointF(dismiss->width() / 2, dismiss->height() / 2)).toPoint();
    // The circle does not exist until it is first needed, so the property is empty and not merely
    // an invisible item.
    EXPECT_FALSE(dismiss->property("highlight").value<QQuickItem *>());
    // Two moves, the first to a point 30 to the left, so that the pointer really enters the button
    // instead of appearing on it.
    QTest::mouseMove(&v.window, centre - QPoint(30, 0));
    QTest::mouseMove(&v.window, centre);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dismiss->property("highlight").value<QQuickItem *>() != nullptr; }, 1000));
    QTest::mouseClick(&v.window, Qt::LeftButton, {}, centre);
    // The row leaves only after it has slid out, so its disappearance is polled for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !v.find(QStringLiteral("inbox-item-2")); }, 2000));
    EXPECT_TRUE(r.s().first<InboxItem>(InboxItem::q(InboxItem::f_id) == 2)->dismissed());
    EXPECT_TRUE(r.routes.isEmpty() && r.intents.isEmpty()) << "removing does not open the item";
    // The row moves up step by step, so its place is polled with a tolerance of half a point. Its
    // goal is 1 below the first row, the room of the separator.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(wrapped->y() - bottom(merge) - 1) < 0.5; }, 3000))
        << wrapped->y() << " " << bottom(merge);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// The screen makes a window's rows with the page, and more as its scrolling nears their end or
// while a taller window is not filled.
TEST_F(TabScreensTest, InboxViewShowsAWindowOfRowsAndMoreAsItScrolls)
{
    WarningCollector warnings;
    TabRecorder r;
    for (int i = 1; i <= 60; ++i)
        r.insert(std::make_shared<InboxItem>(i, QStringLiteral("k%1").arg(i), "care", QStringLiteral("第 %1 条").arg(i),
                                             "正文", 0, "", true, false, at(0).addSecs(i)));
    r.s().save();
    InboxScreenModel inbox(r.store.get(), r.nav.get(), {});
    // Counts the row items that the view has made, by name, and not the model's rows, so it shows
    // how much the screen really builds.
    const auto rowsMade = [](const ThemedView &v) {
        int n = 0;
        for (int id = 1; id <= 60; ++id)
            n += v.find(QStringLiteral("inbox-item-%1").arg(id)) ? 1 : 0;
        return n;
    };
    {
        // Low enough for the first page to fill it, unlike the window of 2400 further down, which
        // has to fetch more without being scrolled.
        ThemedView v("import Ondrava.Shell\nInboxScreen {}", {{"model", QVariant::fromValue(&inbox)}}, QSize(760, 820));
        ASSERT_TRUE(v.item) << v.errors.toStdString();
        QTest::qWait(50);
        EXPECT_EQ(rowsMade(v), InboxScreenModel::firstPage) << "the first page fills the window";
        auto *flick = qobject_cast<QQuickItem *>(v.find(QStringLiteral("tab-scroll")));
        ASSERT_TRUE(flick);
        EXPECT_GT(flick->property("contentHeight").toDouble(), flick->height());
        flick->setProperty("contentY", flick->property("contentHeight").toDouble() - flick->height());
        // Exactly one page more: a single scroll to the end must not bring in the rest.
        EXPECT_TRUE(QTest::qWaitFor([&] { return rowsMade(v) == InboxScreenModel::firstPage + InboxScreenModel::pageSize; }, 2000));
    }
    // The first view is gone, and the model lets go of its rows shortly afterwards. Waiting for
    // that makes the second view start from nothing.
    ASSERT_EVENTUALLY_EQ(inbox.items()->count(), 0);
    {
        ThemedView v("import Ondrava.Shell\nInboxScreen {}", {{"model", QVariant::fromValue(&inbox)}}, QSize(760, 2400));
        ASSERT_TRUE(v.item) << v.errors.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return rowsMade(v) > InboxScreenModel::firstPage; }, 2000))
            << "a taller window is filled";
        QTest::qWait(50);
        auto *flick = qobject_cast<QQuickItem *>(v.find(QStringLiteral("tab-scroll")));
        // Either the window is filled or there is nothing left to fetch. Content of 1800 in a view
        // of 2400 is right only when hasMore() is false.
        EXPECT_TRUE(flick->property("contentHeight").toDouble() >= flick->height() || !inbox.hasMore());
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// ---- me

namespace {
// A me model whose surroundings are plain fields. The callbacks read the fields at the time of the
// call, so a test sets a field and then either asks the model directly or calls refresh() first.
struct MeFixture
{
    TabRecorder r;
    TestSettings made;
    // A reference into the test settings declared just before it, so the order of the two lines
    // matters.
    UserPreferences &settings = made.preferences;
    TestSelfPerson self;
    std::optional<QString> removedFrom;
    std::optional<QString> removedBy;
    bool erased = false;
    bool health = false, calendar = false;
    QStringList connectors;
    // Declared last and therefore destroyed first, while the store, settings and fields that it
    // refers to still exist.
    std::unique_ptr<MeScreenModel> model;

    MeFixture()
    {
        MeDeps env;
        env.selfPerson = &self;
        env.familyRemovedFrom = [this] { return removedFrom; };
        // Acknowledging empties the very field that the notice is made from, so the notice cannot
        // come back with the next refresh.
        env.acknowledgeFamilyRemoval = [this] { removedFrom.reset(); };
        env.syncRemovedBy = [this] { return removedBy; };
        env.syncRemovalErased = [this] { return erased; };
        env.acknowledgeSyncRemoval = [this] { removedBy.reset(); };
        env.healthImport = [this] { return health; };
        env.calendarRead = [this] { return calendar; };
        env.enabledConnectorNames = [this] { return connectors; };
        model = std::make_unique<MeScreenModel>(r.store.get(), &settings, r.nav.get(), env);
        // The me model has a list of routes of its own, apart from the navigator's, and takes
        // names.
        model->setAvailableRoutes({"profile", "people", "family", "vault", "assets", "memories", "persona",
                                   "permissions", "dataSources", "connectors", "audit"});
    }
    // Searches both groups, which are fetched anew for each call, so a row taken earlier does not
    // follow later changes. Without a match the result is an empty map.
    QVariantMap rowTitled(const char *title) const
    {
        for (const auto &rows : {model->recordRows(), model->assistantRows()}) {
            for (const QVariant &r : rows) {
                if (r.toMap().value("title").toString() == QString::fromUtf8(title))
                    return r.toMap();
            }
        }
        return {};
    }
};
} // namespace

TEST_F(TabScreensTest, MeHeaderNamesTheAssistantAndTheOwner)
{
    MeFixture f;
    f.settings.setUserName(QString());
    // Without a user name the line falls back to a form that names nobody.
    EXPECT_EQ(f.model->ownerLine(), QStringLiteral("你的分身"));
    f.settings.setUserName(QStringLiteral("小林"));
    EXPECT_EQ(f.model->ownerLine(), QStringLiteral("小林的分身"));

    // This stored name is not shown as it is: the model puts the program's own name in its place
    // and translates it with the interface. A name such as 小助手 is the user's choice and stays the
    // same in both languages.
    f.settings.setAssistantName(QStringLiteral("栖语"));
    EXPECT_EQ(f.model->assistantName(), QStringLiteral("岚朵"));
    {
        LanguageOverride english(QStringLiteral("en"));
        EXPECT_EQ(f.model->assistantName(), localizedText(QStringLiteral("岚朵"), QStringLiteral("en")));
        EXPECT_NE(f.model->assistantName(), QStringLiteral("栖语"));
        EXPECT_NE(f.model->assistantName(), QStringLiteral("岚朵")) << "the English product name";
        f.settings.setAssistantName(QStringLiteral("小助手"));
        EXPECT_EQ(f.model->assistantName(), QStringLiteral("小助手"));
    }
    EXPECT_EQ(f.model->assistantName(), QStringLiteral("小助手"));

    // The version belongs to the whole process, so it is saved here and put back at the end for
    // the tests that follow.
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(appVersion(), QStringLiteral("v?"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.2"));
    EXPECT_EQ(appVersion(), QStringLiteral("v1.4.2"));
    QCoreApplication::setApplicationVersion(version);
}

TEST_F(TabScreensTest, MeRowsCountRecordsAndSummariseSources)
{
    MeFixture f;
    const QDateTime now = QDateTime::currentDateTime();
    for (qint64 id : {1, 2, 3})
        f.r.insert(std::make_shared<Person>(id, QStringLiteral("人%1").arg(id), "", std::nullopt, std::nullopt,
                                            std::nullopt, "", "", now, "", "", "", "", false, ""));
    f.r.insert(std::make_shared<Memory>(1, "喜欢爬山", "preference", 3, "chat", now, now));
    f.r.insert(std::make_shared<AssetRecord>(1, "邮箱"));
    f.r.s().save();

    EXPECT_EQ(f.rowTitled("亲友").value("trailing").toString(), QStringLiteral("3"));
    // Says which person is the user. No record is saved by this, so refresh() has to tell the
    // model; the count then goes from 3 to 2.
    f.self.person = 2;
    f.model->refresh();
    EXPECT_EQ(f.rowTitled("亲友").value("trailing").toString(), QStringLiteral("2")) << "the user is not a relative";
    EXPECT_EQ(f.rowTitled("档案库").value("trailing").toString(), QStringLiteral("0"));
    EXPECT_EQ(f.rowTitled("数字资产").value("trailing").toString(), QStringLiteral("1"));
    EXPECT_EQ(f.rowTitled("记忆").value("trailing").toString(), QStringLiteral("1"));
    EXPECT_EQ(f.rowTitled("个人").value("trailing").toString(), QString());

    EXPECT_EQ(f.rowTitled("数据来源").value("subtitle").toString(), QStringLiteral("健康、日历，开启后岚朵更了解你的作息"));
    // No refresh is needed here: the line asks the callbacks each time it is read. With nothing
    // enabled it gives a hint instead, and with both sources on it joins their names with a middle
    // dot.
    f.health = true;
    EXPECT_EQ(f.model->dataSourceLine(), QStringLiteral("Apple 健康"));
    f.calendar = true;
    EXPECT_EQ(f.model->dataSourceLine(), QStringLiteral("Apple 健康 · 日历"));
    EXPECT_EQ(f.model->connectorLine(), QStringLiteral("通讯录、提醒事项，让岚朵帮你查信息、办事"));
    f.connectors = {QStringLiteral("通讯录"), QStringLiteral("提醒事项")};
    EXPECT_EQ(f.model->connectorLine(), QStringLiteral("通讯录 · 提醒事项"));
    EXPECT_EQ(f.rowTitled("数据来源").value("objectName").toString(), QStringLiteral("me-data-sources"));
    EXPECT_EQ(f.rowTitled("连接器").value("objectName").toString(), QStringLiteral("me-connectors"));

    // The row's own route name is handed back to the model, as a click would do, which checks that
    // the names in the rows are ones that open() understands.
    f.model->open(f.rowTitled("档案库").value("route").toString());
    f.model->open(QStringLiteral("persona"));
    EXPECT_EQ(f.r.routes, (QList<Route>{Route::make(Route::Case::vault), Route::make(Route::Case::persona)}));
}

TEST_F(TabScreensTest, MeOffersOnlyRowsWhoseScreensExist)
{
    MeFixture f;
    // Both groups are filtered by the same list: "people" survives in the first and "audit" in the
    // second, and the persona entry, which is asked for separately, goes as well.
    f.model->setAvailableRoutes({"people", "audit"});
    EXPECT_EQ(column(f.model->recordRows(), "route"), (QStringList{"people"}));
    EXPECT_EQ(column(f.model->assistantRows(), "route"), (QStringList{"audit"}));
    EXPECT_FALSE(f.model->personaAvailable());
    f.model->setAvailableRoutes({});
    EXPECT_TRUE(f.model->recordRows().isEmpty());
    EXPECT_TRUE(f.model->assistantRows().isEmpty());
}

TEST_F(TabScreensTest, MeRemovalNoticesStayUntilAcknowledged)
{
    MeFixture f;
    EXPECT_EQ(f.model->familyNotice(), QString());
    EXPECT_EQ(f.model->syncNotice(), QString());
    // Setting the fields alone tells the model nothing, so refresh() follows.
    f.removedBy = QStringLiteral("旧 MacBook");
    f.removedFrom = QStringLiteral("林家");
    f.model->refresh();
    EXPECT_EQ(f.model->syncNotice(), QStringLiteral("这台设备已被『旧 MacBook』移出同步"));
    // Erased on another device's order: which one it was is said with it.
    f.erased = true;
    EXPECT_EQ(f.model->syncNotice(), QStringLiteral("这台设备已被『旧 MacBook』移出同步，这里的数据也按它的要求清除了"));
    // Reset so that the acknowledgement below starts from the plain notice.
    f.erased = false;
    EXPECT_EQ(f.model->familyNotice(), QStringLiteral("你已被移出家庭『林家』。家里的档案已作为副本保留在你的档案里。"));
    QSignalSpy changed(f.model.get(), &MeScreenModel::changed);
    f.model->acknowledgeSyncRemoval();
    EXPECT_EQ(f.model->syncNotice(), QString());
    // One notice for one acknowledgement; the spy is connected after the earlier refresh and so
    // does not count it.
    EXPECT_EQ(changed.count(), 1);
    // A name that is also one of the program's own texts is shown as the family wrote it.
    {
        LanguageOverride english(QStringLiteral("en"));
        // The family's name is put into a translated sentence and must not be looked up in the
        // translations itself, although the same word is one of the interface's texts.
        f.removedFrom = QStringLiteral("家庭");
        f.model->refresh();
        EXPECT_TRUE(f.model->familyNotice().contains(QStringLiteral("家庭"))) << f.model->familyNotice().toStdString();
    }
    f.model->acknowledgeFamilyRemoval();
    EXPECT_EQ(f.model->familyNotice(), QString());
}

// ---- views

TEST_F(TabScreensTest, ViewsLoadOffscreenAndFollowTheirModels)
{
    WarningCollector warnings;
    TabRecorder r;
    r.insert(std::make_shared<Goal>(2, "读完十本书", "", "active", std::nullopt, at(3)));
    r.insert(std::make_shared<GoalStep>(11, 2, 0, "第一步", "", std::nullopt, false));
    r.insert(std::make_shared<UserCard>("documents", 0));
    r.insert(std::make_shared<InboxItem>(1, "family_merge:p|f", "family_merge", "是同一个人吗？", "正文", 0, "", false,
                                         false, at(0)));
    r.insert(std::make_shared<InboxItem>(2, "k2", "care", "早点休息", "", 0, "", true, false, at(2)));
    // A waiting call in the same store, so the inbox view has to show a call and items together.
    StoredMessage pendingTool;
    pendingTool.conversationId = 3;
    pendingTool.role = QStringLiteral("tool");
    pendingTool.toolTitle = QStringLiteral("发短信");
    pendingTool.toolStatus = QStringLiteral("pending");
    r.insert(std::make_shared<MessageRecord>(pendingTool, 9));
    r.s().save();

    ExploreScreenModel explore(r.store.get(), r.nav.get());
    {
        TabView v(QStringLiteral("ExploreScreen"), &explore);
        ASSERT_TRUE(v.item) << v.errors.toStdString();
        ASSERT_TRUE(v.find(QStringLiteral("explore-goal-2")));
        QObject *add = v.find(QStringLiteral("explore-card-mood"));
        ASSERT_TRUE(add);
        // Emits the button's signal directly, which tests how the screen is wired to the model
        // without placing a pointer.
        QMetaObject::invokeMethod(add, "clicked");
        QTest::qWait(30);
        // "mood" is the fifth card in the library's order, hence row 4.
        EXPECT_TRUE(row(explore.cards(), 4).value("added").toBool());
        v.bothSchemes();
    }

    QList<MergePair> declined;
    InboxDeps inboxDeps;
    // Only declining is given here, as this view test presses just that answer.
    inboxDeps.decline = [&](const MergePair &pair) { declined << pair; };
    InboxScreenModel inbox(r.store.get(), r.nav.get(), inboxDeps);
    {
        TabView v(QStringLiteral("InboxScreen"), &inbox);
        ASSERT_TRUE(v.item) << v.errors.toStdString();
        EXPECT_TRUE(v.find(QStringLiteral("inbox-pending-9")));
        // Only the same-person question has the two answers, and they reach the model.
        const std::function<int(const QQuickItem *)> answers = [&](const QQuickItem *item) {
            // Counts the visible buttons in the whole tree. A row without the question may hold
            // the button hidden, and that must not count. The function is a std::function because
            // it calls itself.
            int n = item->objectName() == u"inbox-merge-no" && item->isVisible() ? 1 : 0;
            for (const QQuickItem *child : item->childItems())
                n += answers(child);
            return n;
        };
        EXPECT_EQ(answers(v.item.get()), 1);
        ASSERT_TRUE(pressAccessibly(v.find(QStringLiteral("inbox-merge-no"))));
        EXPECT_EQ(declined, (QList<MergePair>{{"p", "f"}}));
        QObject *markAll = v.find(QStringLiteral("inbox-mark-all-read"));
        ASSERT_TRUE(markAll);
        // Shown because item 1 is unread; pressing it leaves nothing unread, and the button hides.
        EXPECT_TRUE(markAll->property("visible").toBool());
        EXPECT_TRUE(pressAccessibly(markAll)) << "a screen reader reads all as a click does";
        QTest::qWait(30);
        EXPECT_FALSE(markAll->property("visible").toBool());
        QObject *dismiss = v.find(QStringLiteral("inbox-dismiss-1"));
        ASSERT_TRUE(dismiss);
        EXPECT_TRUE(pressAccessibly(dismiss)) << "a screen reader removes as a click does";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !v.find(QStringLiteral("inbox-item-1")); }, 2000))
            << "the row goes once it has slid out";
        EXPECT_TRUE(r.s().first<InboxItem>(InboxItem::q(InboxItem::f_id) == 1)->dismissed());
        // Removes the last item, so the view also has to cope with a list that holds just the
        // waiting call.
        inbox.dismissItem(2);
        QTest::qWait(30);
        v.bothSchemes();
    }

    MeFixture me;
    me.removedBy = QStringLiteral("旧 MacBook");
    me.model->refresh();
    {
        TabView v(QStringLiteral("MeScreen"), me.model.get());
        ASSERT_TRUE(v.item) << v.errors.toStdString();
        ASSERT_TRUE(v.find(QStringLiteral("me-data-sources")));
        QObject *notice = v.find(QStringLiteral("me-sync-notice"));
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->property("visible").toBool());
        me.model->acknowledgeSyncRemoval();
        QTest::qWait(30);
        EXPECT_FALSE(notice->property("visible").toBool());
        // Takes the rows away while the screen is showing them, to see that it can lose them
        // without a warning.
        me.model->setAvailableRoutes({});
        QTest::qWait(30);
        v.bothSchemes();
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}
