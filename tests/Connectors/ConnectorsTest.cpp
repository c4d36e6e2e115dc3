/*
 * Exercises the contacts and reminders connectors in two ways: through a registry built over fakes
 * whose fields the tests set, and through single connectors over real vCard and iCalendar folders
 * in the test's data directory. A switch kept in the app defaults and an access status together
 * decide whether a connector is enabled, and a tool of a connector that is switched off answers
 * with a hint instead of data. Tests prepare the fakes or files first, turn the switch on, then
 * run a tool by its name and compare the exact text that comes back.
 */
#include "Connectors.h"

#include "AddressBook.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "ReminderTriggers.h"
#include "TaskLists.h"
#include "TestCalendarStore.h"
#include "TestEnvironment.h"
#include "TestTaskLists.h"
#include "../Tools/ToolTestSupport.h"

#include <QDir>
#include <QFile>

namespace {

// The fakes are held by shared pointers handed to the registry, so a test can go on changing what
// an already built registry sees.
class ConnectorsTest : public OndravaTest
{
protected:
    // Replaces the registry, which ends the life of the previous one: references taken from an
    // earlier call must not be used afterwards. The fakes and the app defaults stay, so a second
    // call behaves like a restart with the same stored settings.
    Connectors &make()
    {
        connectors = std::make_unique<Connectors>(book, lists, appDefaults(), chooser);
        return *connectors;
    }
    QString dataPath(const QString &path) const { return QDir(env.dataDirectory()).filePath(path); }
    // QFile does not create folders, so the parent path is made first. The body is on disk when
    // this returns, because the file closes as it leaves scope. A failed assertion ends this
    // helper, not the calling test.
    void writeFile(const QString &path, const QByteArray &body)
    {
        QDir().mkpath(QFileInfo(dataPath(path)).path());
        QFile file(dataPath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
    }

    std::shared_ptr<TestAddressBook> book = std::make_shared<TestAddressBook>();
    std::shared_ptr<TestTaskLists> lists = std::make_shared<TestTaskLists>();
    std::shared_ptr<TestFolderChooser> chooser = std::make_shared<TestFolderChooser>();
    std::unique_ptr<Connectors> connectors;
};

// Keeps the order of the list, so comparisons with it also check the order in which tools are
// offered.
QStringList names(const ToolList &tools)
{
    QStringList out;
    for (const auto &tool : tools)
        out << tool.name;
    return out;
}

} // namespace

TEST_F(ConnectorsTest, ToolsReachTheModelOnlyWhileTheirConnectorWorks)
{
    // Both connectors are still off here, yet tools() lists all four tools; isToolEnabled is the
    // call that tells them apart.
    Connectors &registry = make();
    EXPECT_EQ(names(registry.tools()), (QStringList{"search_contacts", "list_apple_reminders", "add_apple_reminder",
                                                    "complete_apple_reminder"}));
    EXPECT_EQ(registry.availableConnectors().size(), 2);
    EXPECT_FALSE(registry.isToolEnabled(QStringLiteral("search_contacts")));
    // Names that belong to neither connector count as enabled, so the check does not hold back the
    // other tools.
    EXPECT_TRUE(registry.isToolEnabled(QStringLiteral("remember")));
    EXPECT_TRUE(registry.isToolEnabled(QStringLiteral("web_search")));

    struct Case
    {
        bool on;
        int status;
        bool enabled;
        bool needsPermission;
    };
    // Status 3 is the one value here that enables a switched-on connector. On with 2, 4 or 0 means
    // permission is needed; off with 3 means neither enabled nor in need of permission.
    for (const Case &c : {Case{false, 3, false, false}, Case{true, 3, true, false}, Case{true, 2, false, true},
                          Case{true, 4, false, true}, Case{true, 0, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.on << ' ' << c.status);
        book->access = c.status;
        // Runs after the fake's access has changed, so that the checks below judge the new status.
        registry.contacts()->refreshStatus();
        registry.contacts()->setSwitchOn(c.on);
        EXPECT_EQ(registry.contacts()->enabled(), c.enabled);
        EXPECT_EQ(registry.contacts()->needsPermission(), c.needsPermission);
        EXPECT_EQ(registry.isToolEnabled(QStringLiteral("search_contacts")), c.enabled);
        // Turning contacts on must leave the reminders tool off: each connector has its own
        // switch.
        EXPECT_FALSE(registry.isToolEnabled(QStringLiteral("list_apple_reminders")));
    }
    // The switch belongs to this device's defaults and survives a restart.
    EXPECT_TRUE(appDefaults().boolean(QStringLiteral("conn.contacts")));
    // The last case left the switch on. This call destroys the registry that the reference above
    // points to, hence the use of the fixture's pointer on the next line.
    EXPECT_TRUE(make().contacts()->switchOn());
    EXPECT_FALSE(connectors->reminders()->switchOn());
}

TEST_F(ConnectorsTest, TurningOnAsksForTheFolderUnlessItCanBeUsed)
{
    // Set before the registry is built, so the connector starts without access.
    lists->access = FolderAccess::notDetermined;
    RemindersConnector &reminders = *make().reminders();

    // Refused: switched on, waiting for access.
    EXPECT_FALSE(QCoro::waitFor(reminders.turnOn()));
    EXPECT_TRUE(reminders.needsPermission());
    // The folder offered first is "reminders" inside the data directory, as nothing has been
    // chosen yet.
    EXPECT_EQ(chooser->lastPreset, QDir(env.dataDirectory()).filePath(QStringLiteral("reminders")));

    chooser->answer = env.path("tasks");
    // Access changes as part of choosing, so turnOn succeeds only if it looks at the status again
    // after the chooser has answered.
    chooser->onChoose = [this] { lists->access = FolderAccess::granted; };
    EXPECT_TRUE(QCoro::waitFor(reminders.turnOn()));
    EXPECT_TRUE(reminders.enabled());
    // The chosen folder is stored in the defaults, where a later start can find it.
    EXPECT_EQ(appDefaults().string(QStringLiteral("reminders.folder")), env.path("tasks"));

    // Already usable: nobody is asked again. Off keeps the access.
    EXPECT_TRUE(QCoro::waitFor(reminders.turnOn()));
    // Two questions for three calls: one refused, one answered, and none for the call made while
    // access was already granted.
    EXPECT_EQ(chooser->asked, 2);
    reminders.turnOff();
    EXPECT_FALSE(reminders.enabled());
    EXPECT_EQ(reminders.status(), FolderAccess::granted);
    // The tool can still be called while its connector is off; it then returns a text that tells
    // the user where to turn it on.
    EXPECT_EQ(runTool(findTool(connectors->tools(), "list_apple_reminders"), {}).text,
              QStringLiteral("用户没有开启提醒事项连接器，可以引导去 我的 → 分身 → 连接器 开启"));
}

TEST_F(ConnectorsTest, TheRemindersConnectorIsNamedApartFromOneReminder)
{
    const RemindersConnector &reminders = *make().reminders();
    const ReminderInfo one{1, u"交房租"_qs, Day{2025, 3, 1}, Repeat::None};
    // Builds the triggers of a single day from this one reminder and takes the body of the first.
    // value(0) yields an empty trigger if none was built, so that failure shows up as a wrong text
    // and not as a crash.
    const auto labelOfOne = [&](const QString &language) {
        return buildTriggers({2025, 3, 1}, {}, {}, {one}, 60, language).value(0).body;
    };
    EXPECT_EQ(reminders.name(), u"提醒事项");
    EXPECT_EQ(labelOfOne(u"zh"_qs), u"提醒事项");
    // The trigger text gets its language as an argument, while name() follows the app's language
    // and needs this override. The same connector object then answers with another name, so the
    // name is worked out at each call.
    LanguageOverride english(QStringLiteral("en"));
    EXPECT_EQ(reminders.name(), u"Reminders");
    EXPECT_EQ(labelOfOne(u"en"_qs), u"Reminder");
}

TEST_F(ConnectorsTest, ContactsFromVcardFolders)
{
    // The first card labels a phone through the item1 group and another by its TYPE. The second
    // has no FN, so its name must come from N, and its phone is a tel: URI whose prefix must not
    // show in the results.
    writeFile("contacts/friends/a.vcf",
              "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张伟\r\nN:张;伟;;;\r\nORG:宏图公司\r\n"
              "item1.TEL:+86 10 1234\r\nitem1.X-ABLabel:_$!<Main>!$_\r\nTEL;TYPE=CELL:138 0000 0000\r\n"
              "EMAIL;TYPE=INTERNET:zw@example.org\r\nBDAY:1990-03-07\r\nEND:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:4.0\r\nN:李;娜;;;\r\nNICKNAME:娜娜\r\nTEL;VALUE=uri:tel:+86-139\r\n"
              "BDAY:--0307\r\nEND:VCARD\r\n");
    // The year 1604 is a leap year, so 29 February is a real date there even before the year is
    // left out. 30 February 1990 does not exist in any reading.
    writeFile("contacts/friends/b.vcf",
              "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:宏图公司\r\nORG:宏图公司\r\nTEL;TYPE=WORK:010-8888\r\n"
              "BDAY;X-APPLE-OMIT-YEAR=1604:1604-02-29\r\nEND:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;John;;;\r\nBDAY:1990-02-30\r\nEND:VCARD\r\n");
    // The byte E9 followed by a space is not valid UTF-8, while the last three bytes are valid
    // UTF-8 for 张. The search for José further down expects no match from this file.
    writeFile("contacts/friends/latin1.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jos\xe9 \xe5\xbc\xa0\r\nEND:VCARD\r\n");
    QFile::link(dataPath("contacts/friends/a.vcf"), dataPath("contacts/friends/link.vcf"));

    // The address book receives a function for its folder, not a fixed path. With no folder
    // stored, it leads to "contacts" in the data directory, where the files above were written.
    auto vcards = std::make_shared<VcardAddressBook>([] { return ContactsConnector::folderIn(appDefaults()); });
    ContactsConnector contacts(vcards, appDefaults(), chooser);
    ASSERT_EQ(contacts.status(), FolderAccess::granted);
    const Tool tool = contacts.tools().front();
    const QString off = QStringLiteral("用户没有开启通讯录连接器，可以引导去 我的 → 分身 → 连接器 开启");
    EXPECT_EQ(runTool(tool, {{"query", "张"}}).text, off);
    // The switch also guards the search itself, not just the tool's text.
    EXPECT_TRUE(contacts.search(QStringLiteral("张"), 10).isEmpty());
    contacts.setSwitchOn(true);

    // The label Main is shown as 主要 and CELL as 手机, phones keep the order of the card, and the
    // company follows the name in brackets.
    EXPECT_EQ(runTool(tool, {{"query", "张伟"}}).text,
              QStringLiteral("张伟（宏图公司） · 电话：主要 +86 10 1234、手机 138 0000 0000 · 邮箱：zw@example.org · 生日：1990-03-07"));
    // Called on a const connector, search gives matches with primaryPhone(); the lookup interface
    // used at the end gives entries with preferredPhone.
    const auto zhang = std::as_const(contacts).search(QStringLiteral("张伟"), 10);
    ASSERT_EQ(zhang.size(), 1);
    // The mobile number wins although the number labelled 主要 comes first in the card.
    EXPECT_EQ(zhang[0].primaryPhone(), QStringLiteral("138 0000 0000"));
    // Name from N without a space, found by nickname; a year-less birthday.
    EXPECT_EQ(runTool(tool, {{"query", "娜娜"}}).text, QStringLiteral("李娜 · 电话：+86-139 · 生日：03-07"));
    // A company card: no brackets; an omitted year keeps 29 February.
    EXPECT_EQ(runTool(tool, {{"query", "宏图"}}).text.split(u'\n').last(),
              QStringLiteral("宏图公司 · 电话：工作 010-8888 · 生日：02-29"));
    // Case-insensitive; an impossible birthday reads as none.
    EXPECT_EQ(runTool(tool, {{"query", "SMITH"}}).text, QStringLiteral("John Smith"));
    EXPECT_EQ(runTool(tool, {{"query", "José"}}).text, QStringLiteral("通讯录里没有找到「José」"));
    // A query of blanks is treated like a missing one and marked as failed. Finding nobody is an
    // ordinary answer.
    EXPECT_EQ(runTool(tool, {{"query", "  "}}).text, QStringLiteral("缺少参数 query"));
    EXPECT_TRUE(runTool(tool, {{"query", "  "}}).failed);
    // The symbolic link is not followed: 张伟 is found once.
    EXPECT_EQ(std::as_const(contacts).search(QStringLiteral("宏图"), 10).size(), 2);

    // The device tools' lookup.
    ContactsLookup &lookup = contacts;
    // 李娜 has one phone without a label, and that one is what the lookup passes on.
    const auto found = lookup.search(QStringLiteral("李娜"), 10);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].preferredPhone, QStringLiteral("+86-139"));
}

TEST_F(ConnectorsTest, ContactSearchLimitAndPrimaryPhone)
{
    // Eleven contacts match, one more than the tool returns, so the missing last line shows the
    // limit of ten.
    for (int i = 0; i < 11; ++i)
        book->list << AddressCard{QStringLiteral("王%1").arg(i), {}, {}, {}, {}, {}, {}, 0, 0, 0};
    ContactsConnector &contacts = *make().contacts();
    contacts.setSwitchOn(true);
    const QStringList lines = runTool(findTool(connectors->tools(), "search_contacts"), {{"query", "王"}}).text.split(u'\n');
    EXPECT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.first(), QStringLiteral("王0"));

    // Without phones there is no primary number.
    ContactsConnector::Match match;
    EXPECT_FALSE(match.primaryPhone());
    // The order of preference is iPhone, then 主要, then the first phone listed. Each removal below
    // takes away the current winner, so the answers run 3, 2, 1.
    match.phones = {{QString(), QStringLiteral("1")}, {QStringLiteral("主要"), QStringLiteral("2")},
                    {QStringLiteral("iPhone"), QStringLiteral("3")}};
    EXPECT_EQ(match.primaryPhone(), QStringLiteral("3"));
    match.phones.removeLast();
    EXPECT_EQ(match.primaryPhone(), QStringLiteral("2"));
    match.phones.removeLast();
    EXPECT_EQ(match.primaryPhone(), QStringLiteral("1"));
}

TEST_F(ConnectorsTest, ReminderListingSortsCutsAndClamps)
{
    // Two lists differ in case alone, which lets the filter test below show that both are matched.
    lists->titles = {QStringLiteral("Work"), QStringLiteral("work"), QStringLiteral("家务")};
    // The tool is run without a date of its own, so the due days are laid out relative to the real
    // current day.
    const QDate today = QDate::currentDate();
    // The id doubles as the title, so a printed line can be traced back to its task.
    auto task = [](QString id, QString list, std::optional<QDate> day, std::optional<QTime> time = {}) {
        return TaskItem{id, id, {}, list, day, time, false};
    };
    lists->items = {task("undated", "家务", {}), task("overdue", "Work", today.addDays(-3)),
                    task("in6", "work", today.addDays(6), QTime(23, 59)), task("in7", "家务", today.addDays(7)),
                    task("in400", "家务", today.addDays(400))};
    lists->items.last().notes = QString(150, u'记');
    RemindersConnector &reminders = *make().reminders();
    reminders.setSwitchOn(true);
    const Tool &list = findTool(connectors->tools(), "list_apple_reminders");

    // Cuts the id out of each printed line: "[overdue] overdue" up to the first bracket end is
    // "[overdue", and without its first character "overdue".
    auto ids = [&](const JSONObject &args) {
        QStringList out;
        for (const QString &line : runTool(list, args).text.split(u'\n'))
            out << line.section(u']', 0, 0).mid(1);
        return out;
    };
    // By default a task six days ahead is included even at 23:59, and one seven days ahead is not.
    // Overdue tasks come first and undated ones last.
    EXPECT_EQ(ids({}), (QStringList{"overdue", "in6", "undated"}));
    // Zero days leaves out what lies ahead but keeps the overdue and undated tasks.
    EXPECT_EQ(ids({{"days", JSON::number(0)}}), (QStringList{"overdue", "undated"}));
    // A request for 1000 days is cut down: the task in 7 days appears, the one in 400 does not.
    EXPECT_EQ(ids({{"days", JSON::number(1000)}}), (QStringList{"overdue", "in6", "in7", "undated"}));
    // The list name is trimmed and compared without regard to case, so tasks of both "Work" and
    // "work" appear.
    EXPECT_EQ(ids({{"list", " WORK "}}), (QStringList{"overdue", "in6"}));
    EXPECT_EQ(runTool(list, {{"list", "旅行"}}).text, QStringLiteral("没有叫「旅行」的列表。现有列表：Work、work、家务"));

    // Moving this task to today puts it ahead of the undated one in the same list. Its note of 150
    // characters is printed with 100.
    lists->items.last().dueDay = today;
    const QString line = runTool(list, {{"list", "家务"}}).text.split(u'\n').first();
    EXPECT_EQ(line, QStringLiteral("[in400] in400 · 截止 %1 · 列表「家务」 · 备注：%2")
                        .arg(today.toString(QStringLiteral("yyyy-MM-dd")), QString(100, u'记')));

    lists->items.clear();
    // Stored in reverse: t79 is due today and t0 79 days ago. Cutting to 60 before sorting would
    // keep t79 to t20 and lose t0, which must come first.
    for (int i = 0; i < 80; ++i)
        lists->items << task(QStringLiteral("t%1").arg(79 - i), "家务", today.addDays(-i));
    const QStringList sixty = ids({});
    EXPECT_EQ(sixty.size(), 60);
    EXPECT_EQ(sixty.first(), QStringLiteral("t0"));
    lists->items = {};
    EXPECT_EQ(runTool(list, {}).text, QStringLiteral("没有未完成的提醒"));
}

TEST_F(ConnectorsTest, RemindersAddAndCompleteInVdirFolders)
{
    // A displayname file gives the list its name; the folder "home" has none and goes by its
    // folder name.
    writeFile("reminders/inbox/displayname", "收件箱");
    // X-KEEP is a property the connector has no use for; it is here to show that completing the
    // item leaves it in the file.
    writeFile("reminders/home/existing.ics",
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VTODO\r\nUID:X1\r\nSUMMARY:交电费\r\n"
              "DUE;VALUE=DATE:20250301\r\nX-KEEP:yes\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    // An unreadable item must be passed over without hiding its neighbour: exactly one open
    // reminder is expected below.
    writeFile("reminders/home/broken.ics", "BEGIN:VCALENDAR\r\nnonsense");
    auto vdir = std::make_shared<VdirTaskLists>([] { return RemindersConnector::folderIn(appDefaults()); });
    RemindersConnector reminders(vdir, appDefaults(), chooser);
    ASSERT_EQ(reminders.status(), FolderAccess::granted);
    reminders.setSwitchOn(true);
    const ToolList tools = reminders.tools();
    // A fixed moment makes the window predictable: 1 March is two days after 27 February 2025,
    // well inside seven days.
    const auto now = QDateTime(QDate(2025, 2, 27), QTime(8, 0));

    EXPECT_EQ(vdir->lists(), (QStringList{"home", "收件箱"}));
    const auto open = reminders.open(7, std::nullopt, 60, now);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].line(), QStringLiteral("[X1] 交电费 · 截止 2025-03-01 · 列表「home」"));

    // A timed due rings; a date alone is 09:00; an unknown list takes the default list.
    appDefaults().setValue(QStringLiteral("reminders.defaultList"), QStringLiteral("收件箱"));
    const auto timed = reminders.add(QStringLiteral("开会"), QStringLiteral("2025-03-01 14:30"), QStringLiteral("带电脑"),
                                     QStringLiteral("没有这个"), now);
    EXPECT_EQ(timed.line(), QStringLiteral("[%1] 开会 · 截止 2025-03-01 14:30 · 列表「收件箱」 · 备注：带电脑").arg(timed.id));
    // The new item's file is named after its id and lies in the folder of the default list.
    QFile written(dataPath("reminders/inbox/" + timed.id + ".ics"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_TRUE(text.contains("BEGIN:VALARM"));
    EXPECT_TRUE(text.contains("TRIGGER;VALUE=DATE-TIME:"));
    EXPECT_EQ(reminders.add(QStringLiteral("买菜"), QStringLiteral("2025-03-02"), {}, QStringLiteral("HOME"), now).due,
              QStringLiteral("2025-03-02 09:00"));
    // A due text that is not a date is refused before anything is written: the count on the next
    // line is 3, made of X1 and the two successful additions.
    EXPECT_THROW(reminders.add(QStringLiteral("x"), QStringLiteral("某天"), {}, {}, now), ToolError);
    EXPECT_EQ(reminders.open(7, std::nullopt, 60, now).size(), 3);

    // Completing keeps what else the item holds, and twice succeeds twice.
    const Tool &complete = findTool(tools, "complete_apple_reminder");
    EXPECT_EQ(runTool(complete, {{"id", "X1"}}).text, QStringLiteral("已完成：交电费"));
    EXPECT_EQ(runTool(complete, {{"id", "X1"}}).text, QStringLiteral("已完成：交电费"));
    QFile existing(dataPath("reminders/home/existing.ics"));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    const QByteArray done = existing.readAll();
    // The colon matters in "COMPLETED:": it matches the property with the completion time and not
    // the value in STATUS:COMPLETED.
    for (const char *part : {"STATUS:COMPLETED", "PERCENT-COMPLETE:100", "COMPLETED:", "X-KEEP:yes", "SUMMARY:交电费"})
        EXPECT_TRUE(done.contains(part)) << part;
    // A file does exist at that relative path, but ids are not taken as paths, so nothing is
    // found.
    EXPECT_EQ(runTool(complete, {{"id", "../home/existing"}}).text, QStringLiteral("没有找到这条提醒，可能已经被删除"));
    EXPECT_EQ(runTool(complete, {}).text, QStringLiteral("缺少参数 id"));
    EXPECT_EQ(runTool(findTool(tools, "add_apple_reminder"), {{"due", "2025-03-01"}}).text, QStringLiteral("缺少参数 title"));
    // The three open reminders are down to two, since the completed one no longer counts.
    EXPECT_EQ(reminders.open(7, std::nullopt, 60, now).size(), 2);
}

TEST_F(ConnectorsTest, RemindersWithoutAnyListRefuseToAdd)
{
    // The fake starts without list titles, so there is nowhere to write even with access granted
    // and the switch on.
    RemindersConnector &reminders = *make().reminders();
    reminders.setSwitchOn(true);
    EXPECT_EQ(runTool(findTool(connectors->tools(), "add_apple_reminder"), {{"title", "x"}}).text,
              QStringLiteral("没有可以写入的提醒事项列表"));
    lists->titles = {QStringLiteral("家务")};
    // Now a list exists but writing to it fails, which gives a different message from having no
    // list.
    lists->failWrites = true;
    EXPECT_EQ(runTool(findTool(connectors->tools(), "add_apple_reminder"), {{"title", "x"}}).text, QStringLiteral("写入失败"));
}
