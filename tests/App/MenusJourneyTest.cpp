// Texts of the English interface, which are the longest, where they have the least room: a menu
// as wide as its labels, hotkeys included, ending inside the window and scrolling to its last
// entry; the region menu's automatic choice naming an American desktop's region whole; the
// chat's placeholder whole in its narrowest column.
#include "EnglishInterface.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "AppScreens.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "Region.h"
#include "RootLayout.h"

#include <QProcess>
#include <QQuickWindow>

using namespace Journey;
using namespace Qt::StringLiterals;

namespace {

// The suite name is repeated as text in the filter of the test that starts a child process, so
// renaming this class means changing that filter too.
class MenusJourneyTest : public MainWindowJourney
{
};

} // namespace

TEST_F(MenusJourneyTest, TheGoMenuShowsWholeLabelsAndReachesItsLastEntryInsideTheWindow)
{
    // Declared before the window opens and alive until the test ends, so the labels are in English
    // for both sizes.
    EnglishInterface english;
    open(onboarded(inMemoryContainer()));
    ASSERT_NE(window, nullptr);
    for (const QSize size : {QSize(1280, 820), QSize(760, 620)}) {
        // A failure inside the loop is reported with 820 or 620, which tells the two passes apart.
        SCOPED_TRACE(size.height());
        window->resize(size);
        ASSERT_EVENTUALLY(window->size() == size);
        QQuickItem *title = shownBelow(window->contentItem(), [](QQuickItem *at) {
            return at->inherits("QQuickMenuBarItem") && at->property("text").toString() == u"Go"_s;
        });
        ASSERT_TRUE(click(window, title));
        QObject *menu = window->findChild<QObject *>(u"menu-go"_s);
        ASSERT_NE(menu, nullptr);
        ASSERT_EVENTUALLY(menu->property("opened").toBool());
        auto *list = menu->property("contentItem").value<QQuickItem *>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(settled(window, list));
        const int count = menu->property("count").toInt();
        // A menu that came up empty or barely filled would pass the loop below without proving
        // much, so a minimum number of entries is required first.
        ASSERT_GT(count, 20);
        QQuickItem *last = nullptr;
        for (int i = 0; i < count; ++i) {
            QQuickItem *row = nullptr;
            // The menu is held as a plain QObject, so itemAt goes through the meta-object; row
            // keeps its null if the call fails, and the next check stops the test before it is
            // dereferenced.
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
            ASSERT_NE(row, nullptr);
            auto *label = row->property("contentItem").value<QQuickItem *>();
            if (label && label->property("truncated").isValid()) {
                EXPECT_FALSE(label->property("truncated").toBool()) << label->property("text").toString().toStdString();
                last = row;
            }
        }
        ASSERT_NE(last, nullptr);
        EXPECT_TRUE(last->property("text").toString().startsWith(u"Form autofill"_s)) << last->property("text").toString().toStdString();
        // Taken in scene coordinates, so it compares directly with the window's height. Scrolling
        // moves the content and not the list, so this box still holds after contentY changes.
        const QRectF box = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        EXPECT_LE(box.bottom(), window->height());
        EXPECT_GE(box.top(), 0);
        // Scrolled to its end, the last entry lies inside the menu.
        list->setProperty("contentY", std::max<qreal>(0, list->property("contentHeight").toReal() - list->height()));
        ASSERT_TRUE(settled(window, last));
        const QRectF lastBox = last->mapRectToScene(QRectF(0, 0, last->width(), last->height()));
        // One unit of slack on each side absorbs fractional positions: a row ending at 600.4
        // passes in a list ending at 600, one ending at 602 does not.
        EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(lastBox)) << lastBox.bottom() << " " << box.bottom();
        QMetaObject::invokeMethod(menu, "close");
        ASSERT_EVENTUALLY(!menu->property("visible").toBool());
    }
}

// The automatic region names the desktop's own, and the longest an English desktop shows is
// an American one's: the test runs again in a process whose locale says so.
TEST_F(MenusJourneyTest, TheRegionMenuShowsAnAmericanDesktopsAutomaticChoiceWhole)
{
    QProcess child;
    // The child inherits the whole environment, which it may need to start and show a window; only
    // the three locale variables are replaced, and this has to happen before start.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_s, u"en_US.UTF-8"_s);
    environment.insert(u"LANG"_s, u"en_US.UTF-8"_s);
    environment.insert(u"LANGUAGE"_s, u"en_US"_s);
    child.setProcessEnvironment(environment);
    // Standard error joins standard output, so a failed check below prints everything the child
    // wrote.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same test binary. Both arguments are needed: the filter picks the one test, and
    // without the other flag its DISABLED_ prefix would keep it from running.
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_also_run_disabled_tests"_s,
                 u"--gtest_filter=MenusJourneyTest.DISABLED_RegionMenuUnderAnAmericanDesktop"_s});
    // Waits up to two minutes; a child that fails to start or runs longer gives false here.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // GoogleTest can also exit with 0 when the filter matches nothing, so the summary must say
    // that one test really passed.
    EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s)) << output.toStdString();
}

// The prefix keeps this test out of ordinary runs, where the desktop's region may be any; the test
// above runs it in a child process with an American locale.
TEST_F(MenusJourneyTest, DISABLED_RegionMenuUnderAnAmericanDesktop)
{
    // Proves that the locale took effect before any label is judged. An undetected region becomes
    // an empty string and fails here too.
    ASSERT_EQ(Region::systemRegionCode().value_or(QString()), u"US"_s);
    EnglishInterface english;
    open(onboarded(inMemoryContainer()));
    ASSERT_NE(window, nullptr);
    window->resize(1280, 820);
    ASSERT_EVENTUALLY(window->width() == 1280);
    app->screens().navigator()->goTo(u"settings"_s);
    QQuickItem *row = waitShown(u"region-row"_s);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(settled(window, row));
    ASSERT_TRUE(click(window, row));
    QObject *menu = window->findChild<QObject *>(u"region-menu-items"_s);
    ASSERT_NE(menu, nullptr);
    ASSERT_EVENTUALLY(menu->property("opened").toBool());
    auto *list = menu->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(settled(window, list));
    const QRectF box = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    QStringList labels;
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
        QQuickItem *entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
        ASSERT_NE(entry, nullptr);
        auto *label = entry->property("contentItem").value<QQuickItem *>();
        // Unlike in the Go menu, every entry must have a content item, since each one is measured
        // and its text collected.
        ASSERT_NE(label, nullptr);
        labels << label->property("text").toString();
        EXPECT_FALSE(label->property("truncated").toBool()) << labels.last().toStdString();
        const QRectF at = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
        // Nothing is scrolled here, so each label has to lie within the open list as it first
        // appears, not merely be reachable.
        EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(at)) << labels.last().toStdString();
    }
    // The loop gathers the texts first, so a missing automatic entry is reported together with all
    // the labels that were found.
    EXPECT_TRUE(labels.contains(u"Automatic (United States)"_s)) << labels.join(u", "_s).toStdString();
    EXPECT_LE(box.right(), window->width());
    QMetaObject::invokeMethod(menu, "close");
    ASSERT_EVENTUALLY(!menu->property("visible").toBool());
}

// The chat's placeholder in a column as narrow as it goes: the whole sentence, inside the field.
TEST_F(MenusJourneyTest, TheChatPlaceholderIsShownWholeInANarrowColumn)
{
    EnglishInterface english;
    open(onboarded(inMemoryContainer()));
    ASSERT_NE(window, nullptr);
    // The width is requested before the chat is presented, so the column is laid out narrow from
    // the start.
    app->screens().rootLayout()->setPreferredChatWidth(320);
    app->screens().navigator()->setChatPresented(true);
    const QString sentence = u"Ask anything, or let me do something for you"_s;
    QQuickItem *placeholder = nullptr;
    // The assignment sits inside the polled condition, so placeholder holds the item found by the
    // attempt that succeeded.
    ASSERT_EVENTUALLY((placeholder = shownText(window, sentence)) != nullptr, 3000);
    // The field is looked up by a Chinese string even though the interface is English; the visible
    // English sentence was found separately above.
    QQuickItem *field = waitShown(u"问点什么，或让我帮你做点什么"_s);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(settled(window, field));
    EXPECT_FALSE(placeholder->property("truncated").toBool());
    const QRectF fieldBox = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
    // Uses the height of the laid-out text instead of the item's own: two lines taking 40 in an
    // item 20 high count as 40, so text spilling out of the field is noticed.
    const QRectF textBox = placeholder->mapRectToScene(QRectF(0, 0, placeholder->width(), placeholder->property("contentHeight").toReal()));
    EXPECT_TRUE(fieldBox.adjusted(-1, -1, 1, 1).contains(textBox)) << textBox.bottom() << " " << fieldBox.bottom();
}
