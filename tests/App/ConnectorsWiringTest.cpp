#include "AppContainer.h"
#include "AppDefaults.h"
#include "ToolGate.h"

#include "CalendarReader.h"
#include "Connectors.h"
#include "ContextLoader.h"
#include "DataSources.h"
#include "TestCalendarStore.h"
#include "InMemoryAppTest.h"
#include "TestTaskLists.h"
#include "Tool.h"

#include <QDir>

namespace {

class ConnectorsWiringTest : public InMemoryAppTest
{
protected:
    std::unique_ptr<AppContainer> make()
    {
        AppContainer::Deps environment;
        environment.addressBook = book;
        environment.taskLists = lists;
        environment.calendars = calendars;
        environment.folderChooser = chooser;
        return inMemoryContainer(environment);
    }
    std::shared_ptr<TestAddressBook> book = std::make_shared<TestAddressBook>();
    std::shared_ptr<TestTaskLists> lists = std::make_shared<TestTaskLists>();
    std::shared_ptr<TestCalendarStore> calendars = std::make_shared<TestCalendarStore>();
    std::shared_ptr<TestFolderChooser> chooser = std::make_shared<TestFolderChooser>();
};

} // namespace

TEST_F(ConnectorsWiringTest, CalendarAndConnectorToolsFollowTheDeviceToolsAndTheirSwitches)
{
    auto container = make();
    ASSERT_TRUE(container);
    QStringList names;
    for (const auto &tool : container->registry().all())
        names << tool.name;
    const qsizetype calendar = names.indexOf(QStringLiteral("get_calendar_events"));
    // A missing tool gives -1 and fails here, and anything above 0 makes the lookup of the tool
    // before it valid.
    ASSERT_GT(calendar, 0);
    EXPECT_EQ(names.value(calendar - 1), QStringLiteral("open_url"));
    // Six names from the calendar tool on: web_search closes the run, so a tool slipped in between
    // would be noticed.
    EXPECT_EQ(names.mid(calendar, 6), (QStringList{"get_calendar_events", "search_contacts", "list_apple_reminders",
                                                   "add_apple_reminder", "complete_apple_reminder", "web_search"}));

    // Nothing has been switched yet, so these are the defaults: contacts start off, the calendar
    // tool starts on.
    EXPECT_FALSE(container->toolGate().enabled(QStringLiteral("search_contacts")));
    EXPECT_TRUE(container->toolGate().enabled(QStringLiteral("get_calendar_events")));
    container->connectors().contacts()->setSwitchOn(true);
    EXPECT_TRUE(container->toolGate().enabled(QStringLiteral("search_contacts")));
    book->access = 2;
    // The contacts switch is left on; the changed access alone takes the tool away once the status
    // is refreshed.
    container->connectors().refreshStatus();
    EXPECT_FALSE(container->toolGate().enabled(QStringLiteral("search_contacts")));
}

TEST_F(ConnectorsWiringTest, TheChatContextReadsThreeDaysOfTwelveLinesWhileCalendarReadingIsOn)
{
    const Day today = Day::fromLocal(QDateTime::currentDateTime());
    // Twenty events today, starting a minute apart from 8:00 to 8:19, enough to go past the limit
    // on lines.
    for (int i = 0; i < 20; ++i)
        calendars->entries << CalendarEntry{QStringLiteral("会%1").arg(i), today.localDate(8 * 60 + i),
                                            today.localDate(9 * 60), false, {}, false};
    auto container = make();
    ASSERT_TRUE(container);
    EXPECT_TRUE(QCoro::waitFor(container->context().scheduleLines(today)).isEmpty());
    // Beyond the empty result, the store was not even asked for a range while reading is off.
    EXPECT_FALSE(calendars->asked.first.isValid());

    container->sources().setCalendarRead(true);
    const QStringList lines = QCoro::waitFor(container->context().scheduleLines(today));
    // The range runs from the start of today to the start of the day three days later: asked on
    // the 1st, it ends at midnight as the 4th begins, which covers the 1st, 2nd and 3rd.
    EXPECT_EQ(calendars->asked, std::make_pair(today.localDate(0), today.adding(3).localDate(0)));
    // Twelve event lines and one closing line make 13, and the closing line counts the rest: 20 -
    // 12 = 8.
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines.last(), QStringLiteral("还有 8 条日程，用 get_calendar_events 查看"));
}

// The data folder, or a folder in it, picked for the calendars, the contacts or the task lists
// is refused with the reason, and the setting keeps what it held; a folder elsewhere is taken.
TEST_F(ConnectorsWiringTest, TheDataFolderIsRefusedForCalendarsContactsAndTaskLists)
{
    // Set before make(), so the container is built while access to the three sources is still
    // undecided.
    calendars->access = FolderAccess::notDetermined;
    book->access = FolderAccess::notDetermined;
    lists->access = FolderAccess::notDetermined;
    auto container = make();
    ASSERT_TRUE(container);
    const QString data = env.dataDirectory();
    const QString mine = env.path(QStringLiteral("mine"));
    ASSERT_TRUE(QDir().mkpath(mine));
    // One source of data: a label for the trace, the setting that holds its folder, and the call
    // that makes the user choose one.
    struct Case
    {
        const char *what;
        const char *key;
        std::function<bool()> choose;
    };
    const Case cases[] = {
        {"calendar", "calendar.readFolder", [&] { return QCoro::waitFor(container->calendarReader().requestAccess()); }},
        {"contacts", "contacts.folder", [&] { return QCoro::waitFor(container->connectors().contacts()->chooseFolder()); }},
        {"task lists", "reminders.folder",
         [&] { return QCoro::waitFor(container->connectors().reminders()->chooseFolder()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both the data folder itself and a path below it are tried, so a plain comparison for
        // equality would not be enough to pass.
        for (const QString &refused : {data, QDir(data).filePath(QStringLiteral("calendars"))}) {
            // Cleared before each attempt, so the size check below counts one refusal and not
            // those of earlier rounds.
            chooser->refusals.clear();
            chooser->answer = refused;
            EXPECT_FALSE(c.choose());
            ASSERT_EQ(chooser->refusals.size(), 1);
            EXPECT_TRUE(chooser->refusals.constFirst().contains(QStringLiteral("数据文件夹")));
            // Still empty because nothing was accepted for this key yet; the accepted folder
            // follows after this loop.
            EXPECT_EQ(appDefaults().string(QString::fromLatin1(c.key)), QString());
        }
        chooser->refusals.clear();
        chooser->answer = mine;
        // The result is judged by the absence of refusals and by the stored setting, not by the
        // return value.
        c.choose();
        EXPECT_TRUE(chooser->refusals.isEmpty());
        EXPECT_EQ(appDefaults().string(QString::fromLatin1(c.key)), mine);
    }
}
