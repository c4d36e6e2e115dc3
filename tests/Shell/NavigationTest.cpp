/*
 * Drives the shell's navigation objects directly from C++, without loading any QML. A Navigator
 * decides on tabs, the chat and the hand-off of cards, and reports through callbacks that a
 * Recorder counts. A SidebarNavigation keeps one selected entry and a path for each entry, and
 * once attached it follows the Navigator's routes and tabs. The later checks cover the sidebar's
 * rows and pictures, and the rules by which RootLayout shares the window's width between sidebar,
 * detail and chat.
 */
#include "TestClock.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "IconSystem.h"
#include "SidebarNavigation.h"
#include "SymbolImage.h"
#include "Navigator.h"
#include "RootLayout.h"
#include "TestEnvironment.h"

#include "DataStore.h"
#include "Records.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <cmath>

namespace {

// Collects what the Navigator sends out. The callbacks hold it by reference, so it has to outlive
// the Navigator; the tests declare it first for that reason.
struct Recorder
{
    int asks = 0;
    std::optional<QString> lastPrompt;
    bool lastVoice = false;
    QList<IntentCards::Intent> intents;
};

// Builds dependencies whose callbacks write into r. The store stays null unless a test needs
// records to look up, and the returned struct keeps the store as a plain pointer, so the caller
// goes on owning it.
NavigatorDeps recordingEnvironment(Recorder &r, DataStore *store = nullptr)
{
    NavigatorDeps env;
    env.store = store;
    // The first argument is dropped on purpose: the tests look at how often the chat was asked,
    // with which prompt and whether by voice.
    env.ask = [&r](std::optional<qint64>, std::optional<QString> prompt, bool voice) {
        ++r.asks;
        r.lastPrompt = prompt;
        r.lastVoice = voice;
    };
    env.sendIntent = [&r](const IntentCards::Intent &intent) { r.intents << intent; };
    // Static because env keeps only the clock's address, which must stay valid after this function
    // returns. The fixed day also makes day counts exact.
    static const TestClock clock(Day{2024, 8, 1});
    env.clock = &clock;
    return env;
}

// Two routes with different owners in the sidebar: the person route belongs to people, the
// document route to vault. The sidebar tests rely on that difference.
const Route personRoute = Route::numbered(Route::Case::person, 4);
const Route docRoute = Route::numbered(Route::Case::doc, 7);

} // namespace

class NavigatorTest : public OndravaTest
{
};

// The chat lies over the current tab instead of being one. Choosing the chat tab therefore asks
// for the chat and leaves tab() alone, and moving to another tab does not close a chat that is
// shown.
TEST_F(NavigatorTest, SwitchTabRules)
{
    Recorder r;
    Navigator nav(recordingEnvironment(r));
    nav.switchTab(AppTab::me);
    nav.switchTab(AppTab::me);
    EXPECT_EQ(nav.tab(), AppTab::me);

    nav.openChat();
    nav.switchTab(AppTab::inbox);
    EXPECT_TRUE(nav.chatPresented());
    nav.switchTab(AppTab::chat);
    EXPECT_EQ(nav.tab(), AppTab::inbox);
    // One ask comes from openChat() and one from switchTab(chat). The two switches to me and the
    // one to inbox add none.
    EXPECT_EQ(r.asks, 2);

    QSignalSpy tabSpy(&nav, &Navigator::tabChanged);
    // Setting the tab that is already current must be silent, otherwise bound views would update
    // for nothing.
    nav.setTab(AppTab::inbox);
    EXPECT_EQ(tabSpy.count(), 0);
}

TEST_F(NavigatorTest, OpenChat)
{
    Recorder r;
    Navigator nav(recordingEnvironment(r));
    // The prompt and the voice flag have to reach the ask callback unchanged, and the same call
    // also presents the chat.
    nav.showChat(QStringLiteral("你好"), true);
    EXPECT_EQ(r.lastPrompt, QStringLiteral("你好"));
    EXPECT_TRUE(r.lastVoice);
    EXPECT_TRUE(nav.chatPresented());
}

TEST_F(NavigatorTest, OpenInChatFindsRecordsOrFallsBack)
{
    auto store = DataStore::inMemory();
    // The birthday is 11 August and the recording clock stands at 1 August 2024, which gives the
    // 10 days expected in the line below.
    auto person = std::make_shared<Person>(3, QStringLiteral("某甲"), QStringLiteral("妈妈"), 8, 11, 1960,
                                           QString(), QString(), QDateTime::currentDateTime(), QString(), QString(),
                                           QString(), QString(), false, QString());
    store->context().insert(person);
    store->save();

    Recorder r;
    Navigator nav(recordingEnvironment(r, store.get()));
    nav.switchTab(AppTab::me);
    // Id 3 is found, so the text is built from the stored record and the passed title "x" does not
    // appear in it. The last argument names the place the user came from and ends up in the
    // brackets.
    nav.openInChat(QStringLiteral("birthday"), 3, QStringLiteral("x"), {}, {}, QStringLiteral("首页"));
    // An assertion rather than an expectation, because the next lines index into the list.
    ASSERT_EQ(r.intents.size(), 1);
    EXPECT_EQ(r.intents[0].line, QStringLiteral("[用户从首页点开] 某甲的生日还有 10 天"));
    EXPECT_EQ(r.intents[0].card.type, QStringLiteral("person"));
    EXPECT_TRUE(nav.chatPresented());
    // The hand-off shows the chat over the tab the user was on and does not move them away from
    // it.
    EXPECT_EQ(nav.tab(), AppTab::me);

    // A missing record, the own birthday (-1) and a kind that differs only in case fall back.
    nav.openInChat(QStringLiteral("person"), 99, QStringLiteral("老王"), QStringLiteral("生日"), {}, QStringLiteral("通知"));
    nav.openInChat(QStringLiteral("birthday"), -1, QStringLiteral("我的生日"), {}, {}, QStringLiteral("首页"));
    nav.openInChat(QStringLiteral("Document"), 3, QStringLiteral("某甲的事"), {}, QStringLiteral("帮我想想"),
                   QStringLiteral("消息"));
    // One hand-off from above plus three here: a failed lookup still sends a card and is not
    // dropped.
    ASSERT_EQ(r.intents.size(), 4);
    EXPECT_EQ(r.intents[1].card.type, QStringLiteral("note"));
    // The fallback note is made from the caller's own title and detail. No prompt was passed, so
    // the offered action is the default one.
    EXPECT_EQ(r.intents[1].summary, QStringLiteral("[栖语展示了卡片] 「老王」：生日。可选操作：帮我看看"));
    EXPECT_EQ(r.intents[2].card.type, QStringLiteral("note"));
    // The title names the person, so the person's card comes with the caller's prompt added.
    EXPECT_EQ(r.intents[3].card.type, QStringLiteral("person"));
    EXPECT_EQ(r.intents[3].card.suggestions.back().prompt, QStringLiteral("帮我想想"));
}

TEST_F(NavigatorTest, StoredIntentConversation)
{
    auto store = DataStore::inMemory();
    // No sendIntent is set here, and the Navigator then writes the conversation into the store
    // itself instead of handing the intent on.
    NavigatorDeps env;
    env.store = store.get();
    Navigator nav(env);
    nav.openInChat(QStringLiteral("note"), 0, QStringLiteral("周末整理"), {}, {}, QStringLiteral("首页"));
    const auto conversations = store->all<Conversation>();
    ASSERT_EQ(conversations.size(), 1);
    EXPECT_EQ(conversations[0]->title(), QStringLiteral("周末整理"));
    const auto messages = store->messages(conversations[0]->id());
    // The order matters: the intent line comes first, followed by the card it introduces, and only
    // the card message is checked for JSON.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].role, QStringLiteral("intent"));
    EXPECT_EQ(messages[1].role, QStringLiteral("card"));
    EXPECT_TRUE(messages[1].cardJSON.has_value());
}

TEST(RouteTest, EqualityAndCardKeys)
{
    EXPECT_EQ(Route::numbered(Route::Case::doc, 2), Route::numbered(Route::Case::doc, 2));
    EXPECT_NE(Route::texted(Route::Case::modelProvider, "a"), Route::texted(Route::Case::modelProvider, "b"));
    // Equal routes must hash alike, or a hashed container would miss a route that it holds.
    EXPECT_EQ(qHash(Route::numbered(Route::Case::doc, 2)), qHash(Route::numbered(Route::Case::doc, 2)));
    // Keys match exactly. The empty key and "Documents" with a capital are both unknown and fall
    // back to reminders, so a card with an odd key still leads to a screen.
    const QList<QPair<QString, Route::Case>> table = {
        {"documents", Route::Case::vault}, {"birthdays", Route::Case::people}, {"reminders", Route::Case::reminders},
        {"", Route::Case::reminders}, {"Documents", Route::Case::reminders}, {"assets", Route::Case::assets}};
    for (const auto &[key, kind] : table)
        EXPECT_EQ(Route::forCardKey(key).kind, kind) << key.toStdString();
}

class SidebarNavigationTest : public OndravaTest
{
};

TEST_F(SidebarNavigationTest, OpenAndGoFollowOwners)
{
    SidebarNavigation mac;
    // The route is the entry's own root, which is what an empty path already shows, so nothing is
    // pushed.
    mac.open(SidebarItem::vault, Route::make(Route::Case::vault));
    EXPECT_TRUE(mac.path(SidebarItem::vault).isEmpty());
    mac.go(Route::make(Route::Case::vault)); // the root route at the root does nothing
    EXPECT_TRUE(mac.path(SidebarItem::vault).isEmpty());

    mac.open(SidebarItem::home);
    // Home is at its root and does not own the person route, so the selection jumps to the owner
    // and the route is pushed there.
    mac.go(personRoute);
    EXPECT_EQ(mac.selection(), SidebarItem::people);
    EXPECT_EQ(mac.path(SidebarItem::people), QList<Route>{personRoute});
    mac.go(docRoute); // deeper in a stack: pushed here, whoever owns it
    EXPECT_EQ(mac.selection(), SidebarItem::people);
    EXPECT_EQ(mac.path(SidebarItem::people).size(), 2);

    QSignalSpy selection(&mac, &SidebarNavigation::selectionChanged);
    QSignalSpy paths(&mac, &SidebarNavigation::pathsChanged);
    // Opening the entry that is already selected returns it to its root: the path of two routes is
    // emptied with a single signal, and the selection reports nothing.
    mac.open(SidebarItem::people);
    EXPECT_EQ(selection.count(), 0);
    EXPECT_EQ(paths.count(), 1);
    EXPECT_TRUE(mac.path(SidebarItem::people).isEmpty());
    // Going back on an empty path must leave it empty.
    mac.back();
    EXPECT_TRUE(mac.path(SidebarItem::people).isEmpty());

    QSignalSpy inviting(&mac, &SidebarNavigation::invitingFamilyChanged);
    // The invitation is a flag and not a page: it changes neither selection nor path, and asking
    // twice signals once.
    mac.go(Route::make(Route::Case::familyInvite));
    mac.go(Route::make(Route::Case::familyInvite));
    EXPECT_TRUE(mac.invitingFamily());
    EXPECT_EQ(inviting.count(), 1);
    EXPECT_EQ(mac.selection(), SidebarItem::people);
}

TEST_F(SidebarNavigationTest, TheSidebarFollowsTheNavigator)
{
    Recorder r;
    Navigator nav(recordingEnvironment(r));
    SidebarNavigation mac;
    // From here on the Navigator's go() and switchTab() also move the sidebar; nothing below calls
    // the sidebar itself.
    mac.attach(&nav);
    nav.go(personRoute);
    nav.switchTab(AppTab::inbox);
    EXPECT_EQ(mac.selection(), SidebarItem::inbox);
    // The chat has no entry in the sidebar, so the selection stays on inbox while the chat opens.
    nav.switchTab(AppTab::chat);
    EXPECT_EQ(mac.selection(), SidebarItem::inbox);
    EXPECT_TRUE(nav.chatPresented());
    nav.go(docRoute); // with the chat shown the route still goes to the detail column
    EXPECT_EQ(mac.selection(), SidebarItem::vault);
}

TEST(SidebarTest, RawValuesAndOwners)
{
    EXPECT_EQ(Sidebar::fromRaw("home"), SidebarItem::home);
    EXPECT_FALSE(Sidebar::fromRaw("Home"));
    EXPECT_FALSE(Sidebar::fromRaw(""));
    // Walks the cases by their count, so a newly added route is checked as well. Home and calendar
    // own no route; a route owned by home would be pushed onto home's path instead of leaving it.
    for (int i = 0; i < Route::caseCount; ++i) {
        const Route route = Route::make(Route::Case(i));
        const SidebarItem owner = Sidebar::owner(route);
        EXPECT_NE(owner, SidebarItem::home);
        EXPECT_NE(owner, SidebarItem::calendar);
    }
    EXPECT_EQ(Sidebar::owner(Route::make(Route::Case::familyMember)), SidebarItem::me);
    EXPECT_EQ(Sidebar::owner(Route::make(Route::Case::sync)), SidebarItem::settings);
    EXPECT_EQ(Sidebar::title(SidebarItem::repayments), QStringLiteral("还款"));
}

// Every sidebar entry shows a bundled picture of its own, none the fallback page.
TEST(SidebarTest, EveryEntryHasAnIconOfItsOwn)
{
    // Maps a picture's source to the first entry that uses it, so a clash can name both entries.
    QHash<QString, QString> entryOf;
    for (int i = 0; i < Sidebar::itemCount; ++i) {
        const SidebarItem item = SidebarItem(i);
        SCOPED_TRACE(Sidebar::rawValue(item).toStdString());
        const QString symbol = Sidebar::symbol(item);
        EXPECT_TRUE(hasIcon(symbol)) << symbol.toStdString();
        // Compares the resolved pictures and not the symbol names, since two different names may
        // lead to the same picture.
        const QString source = iconSource(symbol);
        EXPECT_FALSE(entryOf.contains(source)) << "shares " << source.toStdString() << " with "
                                               << entryOf.value(source).toStdString();
        entryOf.insert(source, Sidebar::rawValue(item));
    }
}

// Every sidebar entry's picture, drawn in one colour as the sidebar, the tray and a tool's header
// draw it, is a symbol: a picture in full colour tinted flat was a solid block (the calculator's
// grey square).
TEST(SidebarTest, EveryEntryDrawsASymbolInOneColour)
{
    for (int i = 0; i < Sidebar::itemCount; ++i) {
        const SidebarItem item = SidebarItem(i);
        SCOPED_TRACE(Sidebar::rawValue(item).toStdString());
        SymbolImage symbol;
        symbol.setSymbol(Sidebar::symbol(item));
        symbol.setColor(Qt::black);
        symbol.setSize(QSizeF(44, 44));
        QImage image(44, 44, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined memory, and leftover bits would be counted as drawn pixels.
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            symbol.paint(&painter);
        }
        // The share of the drawn area that is solid: a glyph leaves room between its strokes.
        QRect drawn;
        int solid = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128) {
                    // The united rectangle becomes the bounding box of the drawn pixels; joining a
                    // pixel to the empty starting rectangle gives just that pixel.
                    drawn |= QRect(x, y, 1, 1);
                    ++solid;
                }
        // This also keeps the division below from dividing by zero.
        ASSERT_FALSE(drawn.isEmpty());
        // Measured against the bounding box and not the whole 44 by 44 image, so a small solid
        // block is caught too: 400 solid pixels in a 20 by 20 box give 1.0 and fail, 200 give 0.5
        // and pass.
        const double share = double(solid) / (drawn.width() * drawn.height());
        EXPECT_LT(share, 0.9) << Sidebar::symbol(item).toStdString();
    }
}

// Offering screens changes rows one by one in sidebar order, never by a reset, so the
// sidebar keeps the delegates it has made; the rows always read as offered() says.
TEST(SidebarTest, OfferedChangesRowsInPlace)
{
    SidebarModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // The entries shown before anything is offered; they have to remain through every case.
    const QStringList base = model.offered();
    const struct
    {
        QStringList offer;
        QStringList added;
    } cases[] = {
        {{"inbox", "goals"}, {"inbox", "goals"}},
        {{"goals", "calendar", "people"}, {"people", "goals", "calendar"}},
        {{"inbox"}, {"inbox"}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offer.join(u',').toStdString());
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // The model is shared by the cases, so each starts from the rows of the one before. The
        // third case, for example, has to drop people, goals and calendar and bring inbox in.
        model.setOffered(c.offer);
        QStringList expected;
        // The expected rows follow the order of the items, so the order in which a case lists its
        // screens has no influence.
        for (int i = 0; i < Sidebar::itemCount; ++i) {
            const QString raw = Sidebar::rawValue(SidebarItem(i));
            if (base.contains(raw) || c.added.contains(raw))
                expected << raw;
        }
        EXPECT_EQ(model.offered(), expected);
        EXPECT_EQ(model.rowCount(), expected.size());
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.index(row).data(model.roleNames().key("raw", -1)).toString(), expected[row]) << row;
        // An upper bound, because a row kept from the previous case is not inserted again: goals
        // stays from the first case to the second.
        EXPECT_LE(inserted.size(), c.added.size());
    }
    EXPECT_EQ(resets.size(), 0);
}

TEST(RootLayoutTest, WidthRule)
{
    RootLayout layout;
    layout.applyWidth(0, true); // before the first measurement nothing happens
    EXPECT_TRUE(layout.sidebarVisible());

    layout.applyWidth(988, true);
    EXPECT_TRUE(layout.sidebarVisible());
    EXPECT_FALSE(layout.chatShown(900, true, true)); // never drawn together under 988
    EXPECT_TRUE(layout.chatShown(900, true, false));

    // One pixel below 988 the sidebar gives way to the chat by itself.
    layout.applyWidth(987, true);
    EXPECT_FALSE(layout.sidebarVisible());
    layout.applyWidth(987, false); // hiding the chat brings the sidebar back
    EXPECT_TRUE(layout.sidebarVisible());

    // A sidebar hidden by the user and one hidden for lack of width are told apart: only the
    // latter returns when there is room.
    layout.setSidebarVisible(false); // hidden by the user: stays hidden when widened
    layout.applyWidth(1400, false);
    EXPECT_FALSE(layout.sidebarVisible());

    layout.applyWidth(900, true);
    EXPECT_TRUE(layout.setSidebarVisible(true, true)); // opening it in a narrow window closes the chat
    // The returned value tells the caller to close the chat. At 1000 both fit, so neither hiding
    // nor showing the sidebar asks for that.
    layout.applyWidth(1000, false);
    EXPECT_FALSE(layout.setSidebarVisible(false, true));
    EXPECT_TRUE(layout.setSidebarVisible(true, true) == false);

    // Wishes are cut to what fits: 600 is held at 520, and 380 shrinks to 340 at width 1000 beside
    // the sidebar but is kept in full without it. At 500 with the sidebar no room is left and the
    // result is 0, not a negative width.
    EXPECT_DOUBLE_EQ(layout.chatWidth(1200, 600, true), 520);
    EXPECT_DOUBLE_EQ(layout.chatWidth(1000, 380, true), 340);
    EXPECT_DOUBLE_EQ(layout.chatWidth(1000, 380, false), 380);
    EXPECT_DOUBLE_EQ(layout.chatWidth(500, 380, true), 0);
}

class RootLayoutDefaultsTest : public OndravaTest
{
};

TEST_F(RootLayoutDefaultsTest, PreferredChatWidthIsKeptInTheUserDefaults)
{
    RootLayout layout;
    EXPECT_DOUBLE_EQ(layout.preferredChatWidth(), 380);
    QSignalSpy changed(&layout, &RootLayout::preferredChatWidthChanged);
    layout.setPreferredChatWidth(450);
    layout.setPreferredChatWidth(450);
    // NaN compares unequal to everything, itself included, so a plain comparison with the old
    // value would let it through and store it.
    layout.setPreferredChatWidth(std::nan(""));
    EXPECT_EQ(changed.count(), 1);
    // A second layout reads the width back, which shows that it was stored and not just
    // remembered.
    EXPECT_DOUBLE_EQ(RootLayout().preferredChatWidth(), 450);
    EXPECT_DOUBLE_EQ(appDefaults().value(QStringLiteral("mac_chat_width")).toDouble(), 450);
}

TEST_F(NavigatorTest, SearchHelpNamesTheKeysOfThisDesktop)
{
    SidebarNavigation mac;
    for (const char *language : {"zh", "en"}) {
        // Bound inside the loop, so each language applies to one pass only.
        LanguageOverride bound{QString::fromLatin1(language)};
        const QString help = mac.searchHelp();
        EXPECT_TRUE(help.contains(QStringLiteral("Ctrl+K"))) << help.toStdString();
        // U+2318 is the Command key sign, which must not show up in the help on a desktop that
        // uses Ctrl.
        EXPECT_FALSE(help.contains(QChar(0x2318))) << help.toStdString();
    }
}
