#include "TestClock.h"
#include "DataStore.h"
#include "DeviceStores.h"
#include "NativeTools.h"
#include "Person.h"
#include "TestEnvironment.h"
#include "ToolTestSupport.h"
#include "TestAddressOpener.h"

#include <QDir>
#include <QFile>

namespace {

// The search ignores both the query and the limit, so a test decides the exact hits. Dropping hits
// without a number, as RecipientResolution expects, is therefore the work of resolveRecipient and
// not of this fake.
class FakeContacts : public ContactsLookup
{
public:
    bool on = true;
    QList<ContactMatch> matches;
    bool usable() override { return on; }
    QList<ContactMatch> search(const QString &, int) override { return matches; }
};

// The tools are built from the addresses of contacts and clock and a reference to the store, all
// held here. tools is declared last and so destroyed first, before the objects it was given; keep
// that order when adding members.
class NativeToolsTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        store = DataStore::inMemory();
        NativeToolDeps environment;
        environment.opener = opener;
        environment.clock = &clock;
        // A callback supplies the folder. CalendarEventsGoToTheFolder reads the same path back to
        // find the written files.
        environment.calendarFolder = [this] { return env.path("calendar"); };
        // Stands in for the system alarm. It returns a reference and the answer text; the number
        // is taken after the append, so the first alarm is A1. Because the text is formatted from
        // the moment received, a test sees which time the tool worked out, for example 3月6日 09:30.
        // The parameters are taken by value so that the coroutine owns its copies.
        environment.setAlarm = [this](QString label, QDateTime moment) -> QCoro::Task<std::pair<QString, QString>> {
            alarms.append({label, moment});
            co_return std::make_pair(QStringLiteral("A%1").arg(alarms.size()), QStringLiteral("闹钟已设置：") + moment.toString(QStringLiteral("M月d日 HH:mm")));
        };
        tools = nativeTools(*store, &contacts, environment);
    }

    // The phone is stored exactly as given, hyphens included. Relation and real name stay blank,
    // so a person made here can be found by name only.
    void addPerson(const QString &name, const QString &phone)
    {
        auto person = std::make_shared<Person>(++lastId, name, QString(), std::nullopt, std::nullopt, std::nullopt, phone, QString(),
                                               QDateTime::currentDateTime(), QString(), QString(), QString(), QString(), false,
                                               QString());
        store->context().insert(person);
        store->save();
    }

    ToolOutcome run(const QString &name, const JSONObject &args) { return runTool(findTool(tools, name), args); }

    qint64 lastId = 0;
    QList<std::pair<QString, QDateTime>> alarms;
    std::unique_ptr<DataStore> store;
    std::shared_ptr<TestAddressOpener> opener = [] {
        auto made = std::make_shared<TestAddressOpener>();
        // These are the address schemes the pretend device can open. NothingOpensWithoutAHandler
        // replaces the list to take that ability away.
        made->schemes = QStringList{"sms", "mailto", "tel", "https", "http", "maps"};
        return made;
    }();
    FakeContacts contacts;
    // The alarm cases depend on this moment: 9:30 has already passed today, while 10:30 is still
    // ahead.
    TestClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 0))};
    QDateTime &now = clock.at;
    ToolList tools;
};

} // namespace

// Characters that would split a query are escaped, and a space becomes %20 rather than a plus. The
// tilde and slash stay as they are. Other text is escaped byte by byte in UTF-8, so 药 gives three
// escapes.
TEST(UrlQueryEncodeTest, EncodesQuerySeparators)
{
    EXPECT_EQ(urlQueryEncode("a&b=c?d+e f"), QStringLiteral("a%26b%3Dc%3Fd%2Be%20f"));
    EXPECT_EQ(urlQueryEncode("~/x"), QStringLiteral("~/x"));
    EXPECT_EQ(urlQueryEncode(QStringLiteral("药")), QStringLiteral("%E8%8D%AF"));
}

// The list is compared whole, so adding, dropping or reordering a tool fails here. prepare_call is
// the one tool rated Write: it only leaves a card and opens nothing, as
// PrepareCallKeepsEightPoints checks.
TEST_F(NativeToolsTest, ToolListOrderAndRisks)
{
    QStringList names;
    for (const auto &tool : tools) {
        names << tool.name;
        EXPECT_EQ(tool.risk, tool.name == QLatin1String("prepare_call") ? Risk::Write : Risk::External) << tool.name.toStdString();
    }
    EXPECT_EQ(names, (QStringList{"add_calendar_event", "set_alarm", "compose_sms", "compose_email", "make_call",
                                  "prepare_call", "open_map", "open_url"}));
}

TEST_F(NativeToolsTest, RecipientResolution)
{
    addPerson(QStringLiteral("妈妈"), QStringLiteral("139-1111-2222"));
    // This person has no phone, so finding the name in the store is not enough and the lookup goes
    // on to the contacts.
    addPerson(QStringLiteral("小满"), QString());
    struct Case { QString to; bool contactsOn; QList<ContactMatch> matches; QString name; QString phone; QString error; };
    const ContactMatch one{QStringLiteral("小满"), QStringLiteral("13700000000"), QStringLiteral("小满 · 电话：13700000000")};
    const ContactMatch two{QStringLiteral("小满 王"), QStringLiteral("13600000000"), QStringLiteral("小满 王 · 电话：13600000000")};
    // A hit without a phone does not count as a candidate. With {one, none} a single usable hit
    // remains and is taken; with {one, two, none} the question names just the two that have
    // numbers; with {none} alone nothing is found.
    const ContactMatch none{QStringLiteral("小满 李"), std::nullopt, QStringLiteral("小满 李")};
    // Text that reads as a phone number is used directly, with spaces, brackets and hyphens
    // removed and a leading plus kept: "+86 (138) 0000-0000" gives +8613800000000. Full-width
    // digits become ASCII ones. The name keeps the user's spelling, and a stored phone comes back
    // unchanged.
    const Case cases[] = {
        {"138 0000 0000", false, {}, "138 0000 0000", "13800000000", {}},
        {"+86 (138) 0000-0000", false, {}, "+86 (138) 0000-0000", "+8613800000000", {}},
        {QStringLiteral("１３８０００００"), false, {}, QStringLiteral("１３８０００００"), "13800000", {}},
        {QStringLiteral("妈妈"), false, {}, QStringLiteral("妈妈"), "139-1111-2222", {}},
        // Chinese numerals never make a number: looked up as a name.
        {QStringLiteral("王三四五"), false, {}, {}, {},
         QStringLiteral("没有找到 王三四五 的电话（开启 我的 → 分身 → 连接器 → 通讯录 后可以从通讯录查找），请直接给出号码")},
        {QStringLiteral("小满"), true, {one, none}, QStringLiteral("小满"), "13700000000", {}},
        {QStringLiteral("小满"), true, {one, two, none}, {}, {},
         QStringLiteral("通讯录里有好几个「小满」：小满 · 电话：13700000000；小满 王 · 电话：13600000000。请问用户是哪一个，或直接给出号码")},
        {QStringLiteral("小满"), true, {none}, {}, {}, QStringLiteral("亲友档案和通讯录里都没有找到 小满 的电话，请直接给出号码")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.to.toStdString());
        contacts.on = c.contactsOn;
        contacts.matches = c.matches;
        // Both outcomes are checked in one loop. A case that should fail but resolves is caught by
        // its non-empty error text, and an unexpected throw is caught because its message is
        // compared with an empty string.
        try {
            const Recipient recipient = resolveRecipient(c.to, *store, &contacts);
            EXPECT_TRUE(c.error.isEmpty());
            EXPECT_EQ(recipient.name, c.name);
            EXPECT_EQ(recipient.phone, c.phone);
        } catch (const ToolError &error) {
            EXPECT_EQ(error.message(), c.error);
        }
    }
}

TEST_F(NativeToolsTest, MessagesAndMailAreEncodedAndChecked)
{
    // The name resolves, but its phone holds no digits, so both compose_sms and make_call must
    // refuse before anything is opened.
    addPerson(QStringLiteral("坏号码"), QStringLiteral("一三八"));
    struct Case { QString tool; JSONObject args; QString answer; bool failed; QString url; };
    // Typed text must stay inside its own part of the address. In the message body & becomes %26
    // and ? becomes %3F, so neither can start another parameter. A mail recipient containing ? or
    // a comma is refused, which stops it from adding a copy line or a second addressee. A
    // recipient given as a JSON number is refused too.
    const Case cases[] = {
        {"compose_sms", {{"to", "138 0000 0000"}, {"body", "晚上 7 点&见?"}}, QStringLiteral("已在「信息」中打开并填好内容，等待用户发送。"), false,
         "sms:13800000000?body=%E6%99%9A%E4%B8%8A%207%20%E7%82%B9%26%E8%A7%81%3F"},
        {"compose_sms", {{"to", QStringLiteral("坏号码")}, {"body", "hi"}}, QStringLiteral("无法打开「信息」"), true, {}},
        {"compose_sms", {{"to", "138 0000 0000"}}, QStringLiteral("缺少参数 body"), true, {}},
        {"compose_email", {{"to", "a.b@example.org"}, {"subject", "周报 & 计划"}, {"body", "x=1"}},
         QStringLiteral("已打开邮件应用并填好内容，等待用户发送。"), false,
         "mailto:a.b@example.org?subject=%E5%91%A8%E6%8A%A5%20%26%20%E8%AE%A1%E5%88%92&body=x%3D1"},
        {"compose_email", {{"to", "a@example.org?cc=evil@example.com"}, {"subject", "s"}, {"body", "b"}}, QStringLiteral("无法打开邮件应用"), true, {}},
        {"compose_email", {{"to", "a@example.org,b@example.org"}, {"subject", "s"}, {"body", "b"}}, QStringLiteral("无法打开邮件应用"), true, {}},
        {"compose_email", {{"to", JSON::number(5)}, {"subject", "s"}, {"body", "b"}}, QStringLiteral("无法打开邮件应用"), true, {}},
        {"make_call", {{"to", "138 0000 0000"}}, QStringLiteral("已发起拨号，等待用户确认。"), false, "tel://13800000000"},
        {"make_call", {{"to", QStringLiteral("坏号码")}}, QStringLiteral("这台设备不能打电话"), true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.tool + " " + JSON(c.args).encodedString()).toStdString());
        // The opener is shared by all cases, so an address left from an earlier one would break
        // the emptiness and size checks.
        opener->opened.clear();
        const auto outcome = run(c.tool, c.args);
        EXPECT_EQ(outcome.text, c.answer);
        EXPECT_EQ(outcome.failed, c.failed);
        if (c.url.isEmpty()) {
            EXPECT_TRUE(opener->opened.isEmpty());
        } else {
            ASSERT_EQ(opener->opened.size(), 1);
            // The fully encoded form keeps the escapes visible. The default form may decode them
            // and hide a missing one.
            EXPECT_EQ(opener->opened.front().toString(QUrl::FullyEncoded), c.url);
        }
    }
}

TEST_F(NativeToolsTest, NothingOpensWithoutAHandler)
{
    // With no scheme available each tool answers with its own refusal. open_url reports an invalid
    // address even for example.com, which is accepted when https can be opened.
    opener->schemes = QStringList();
    EXPECT_EQ(run("compose_sms", {{"to", "13800000000"}, {"body", "hi"}}).text, QStringLiteral("无法打开「信息」"));
    EXPECT_EQ(run("make_call", {{"to", "13800000000"}}).text, QStringLiteral("这台设备不能打电话"));
    EXPECT_EQ(run("open_map", {{"query", "药店"}}).text, QStringLiteral("无法打开地图"));
    EXPECT_EQ(run("open_url", {{"url", "example.com"}}).text, QStringLiteral("网址无效"));
    EXPECT_TRUE(opener->opened.isEmpty());

    // Nothing has been opened up to here, so the first recorded address below belongs to the map
    // search. Its & and = are escaped and remain part of the search words.
    opener->schemes = QStringList{"maps"};
    const auto map = run("open_map", {{"query", "药店&x=1"}});
    EXPECT_EQ(map.text, QStringLiteral("已在地图中搜索。"));
    EXPECT_EQ(opener->opened.front().toString(QUrl::FullyEncoded), QStringLiteral("maps://?q=%E8%8D%AF%E5%BA%97%26x%3D1"));
}

TEST_F(NativeToolsTest, OpenUrlTakesOnlyWebAddresses)
{
    struct Case { QString url; QString opened; };
    // Text without a scheme gets https, and an explicit http is kept, with scheme and host
    // lowercased. localhost:8080 looks like a scheme followed by a path but must be read as host
    // and port. An address without a host, or with a space in it, is refused.
    const Case cases[] = {
        {"example.com/a?b=1", "https://example.com/a?b=1"},
        {"HTTP://Example.com", "http://example.com"},
        {"https://gov.example.cn/x", "https://gov.example.cn/x"},
        {"localhost:8080/x", "https://localhost:8080/x"},
        {"javascript:alert(1)", {}},
        {"file:///etc/passwd", {}},
        {"ftp://example.com", {}},
        {"https://", {}},
        {"https://exa mple.com", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        opener->opened.clear();
        const auto outcome = run("open_url", {{"url", c.url}});
        if (c.opened.isEmpty()) {
            EXPECT_EQ(outcome.text, QStringLiteral("网址无效"));
            EXPECT_TRUE(opener->opened.isEmpty());
        } else {
            EXPECT_EQ(outcome.text, QStringLiteral("已在浏览器中打开。"));
            ASSERT_EQ(opener->opened.size(), 1);
            EXPECT_EQ(opener->opened.front().toString(), c.opened);
        }
    }
}

TEST_F(NativeToolsTest, AlarmsMoveForwardOnceAndRefuseThePast)
{
    struct Case { JSONObject args; QString answer; QString date; };
    // A time that has passed is moved forward by one day at most. From 5 March 10:00, 9:30 without
    // a date becomes 6 March, and 11:00 on 4 March becomes 5 March, which is still ahead.
    const Case cases[] = {
        {{{"time", "9:30"}}, QStringLiteral("闹钟已设置：3月6日 09:30"), "2024-03-06"},
        {{{"time", "10:30"}, {"label", "吃药"}}, QStringLiteral("闹钟已设置：3月5日 10:30"), "2024-03-05"},
        {{{"time", "11:00"}, {"date", "2024-03-04"}}, QStringLiteral("闹钟已设置：3月5日 11:00"), "2024-03-05"},
        // Moved one day forward it is still past: refused rather than set where it never rings.
        {{{"time", "08:00"}, {"date", "2024-03-04"}}, QStringLiteral("闹钟日期已经过去，请给出今天以后的日期"), {}},
        {{{"time", "08:00"}, {"date", "2020-01-01"}}, QStringLiteral("闹钟日期已经过去，请给出今天以后的日期"), {}},
        {{{"time", "25:99"}}, QStringLiteral("时间无法识别"), {}},
        {{}, QStringLiteral("缺少参数 time"), {}},
    };
    // Counts successes across the cases, since the alarm list is not cleared between them. A
    // refused run must leave the list's size alone, and each card must carry the reference of the
    // newest alarm.
    int written = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(JSON(c.args).encodedString().toStdString());
        const auto outcome = run("set_alarm", c.args);
        EXPECT_EQ(outcome.text, c.answer);
        if (!outcome.failed)
            ++written;
        EXPECT_EQ(alarms.size(), written);
        if (!c.date.isEmpty()) {
            ASSERT_TRUE(outcome.card);
            EXPECT_EQ(outcome.card->date, c.date);
            EXPECT_EQ(outcome.card->ref, QStringLiteral("A%1").arg(written));
        }
    }
    // The second success is the 10:30 case, the one that gives a label.
    EXPECT_EQ(alarms.at(1).first, QStringLiteral("吃药"));
}

TEST_F(NativeToolsTest, CalendarEventsGoToTheFolder)
{
    // The start has a date but no time, and the event is not all-day, so it is placed at 09:00
    // local time.
    const auto outcome = run("add_calendar_event", {{"title", "复诊"}, {"start", "2024-03-08"}, {"location", "市医院"}});
    EXPECT_EQ(outcome.text, QStringLiteral("用户已保存到日历。"));
    ASSERT_TRUE(outcome.card);
    EXPECT_EQ(outcome.card->type, QStringLiteral("calendar"));
    EXPECT_EQ(outcome.card->date, QStringLiteral("2024-03-08"));
    EXPECT_EQ(outcome.card->time, QStringLiteral("09:00"));
    EXPECT_EQ(outcome.card->note, QStringLiteral("市医院"));
    EXPECT_EQ(outcome.card->startMillis, QDateTime(QDate(2024, 3, 8), QTime(9, 0)).toMSecsSinceEpoch());

    const QStringList files = QDir(env.path("calendar")).entryList({"*.ics"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(QDir(env.path("calendar")).filePath(files.front()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString ics = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(ics.contains(QStringLiteral("SUMMARY:复诊")));
    EXPECT_TRUE(ics.contains(QStringLiteral("LOCATION:市医院")));
    // Removing the four characters of ".ics" leaves the event's identifier, so file name and UID
    // have to agree.
    EXPECT_TRUE(ics.contains(QStringLiteral("UID:") + files.front().chopped(4)));

    const auto allDay = run("add_calendar_event", {{"title", "生日"}, {"start", "2024-03-09"}, {"all_day", JSON::boolean(true)}});
    ASSERT_TRUE(allDay.card);
    // An all-day event leaves the card's time unset instead of showing the 09:00 default.
    EXPECT_FALSE(allDay.card->time);

    EXPECT_EQ(run("add_calendar_event", {{"title", "x"}, {"start", "某天"}}).text, QStringLiteral("开始时间无法识别"));
    EXPECT_EQ(run("add_calendar_event", {{"start", "2024-03-08"}}).text, QStringLiteral("缺少参数 title"));
    // Two files, one for each accepted event: the two refused runs wrote nothing.
    EXPECT_EQ(QDir(env.path("calendar")).entryList({"*.ics"}, QDir::Files).size(), 2);
}

TEST_F(NativeToolsTest, PrepareCallKeepsEightPoints)
{
    // Ten padded points go in; each is trimmed and the first eight are kept, in order.
    JSONArray points;
    for (int i = 1; i <= 10; ++i)
        points.emplace_back(QStringLiteral(" 要点%1 ").arg(i));
    const auto outcome = run("prepare_call", {{"to", "400 800 1234"}, {"purpose", "退款"}, {"points", JSON(points)}});
    EXPECT_EQ(outcome.text, QStringLiteral("已生成通话卡片（400 800 1234 4008001234），用户点「拨打」后自己通话。不要再调用 make_call。"));
    ASSERT_TRUE(outcome.card);
    EXPECT_EQ(outcome.card->note->split(u'\n').size(), 8);
    EXPECT_EQ(outcome.card->note->split(u'\n').front(), QStringLiteral("要点1"));
    EXPECT_EQ(outcome.card->category, QStringLiteral("退款"));

    // Points may also come as one text. It is split at line breaks, each line is trimmed and blank
    // lines are dropped.
    const auto lines = run("prepare_call", {{"to", "4008001234"}, {"purpose", "咨询"}, {"points", "a\n\n b "}});
    EXPECT_EQ(lines.card->note, QStringLiteral("a\nb"));
    EXPECT_TRUE(opener->opened.isEmpty());
}
