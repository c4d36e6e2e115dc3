/*
 * Tests holiday tables from their JSON text up to the store that keeps them current. The first
 * group decodes tables, builds the index that marks days off and make-up workdays, and computes
 * the federal holidays of the United States. The store tests then run HolidayStore against a cache
 * file, a shipped table and a local RelayServer whose served file they rewrite; version numbers
 * decide which table wins. The last test checks the built-in table against selected days.
 */
#include "AppDefaults.h"
#include "HolidayStore.h"
#include "RelayServer.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

using Holidays::CNDay;

// The argument cn is the inside of the JSON object, without its braces, so an empty text gives a
// table with no years. The last two texts are inserted in one step, so a percent sign in one is
// not taken for a placeholder.
QByteArray tableJson(qint64 version, const QString &updated, const QString &cn)
{
    return QStringLiteral(R"({"version":%1,"updated":"%2","cn":{%3}})").arg(version).arg(updated, cn).toUtf8();
}

// 2025's arrangement, abridged: 春节 over a weekend with two make-up days, and 劳动节.
const QString k2025 = QStringLiteral(R"("2025":{"doc":"通知","source":"","holidays":[
  {"name":"春节","start":"2025-01-28","end":"2025-02-04"},
  {"name":"劳动节","start":"2025-05-01","end":"2025-05-05"}],
  "workdays":["2025-01-26","2025-02-08","2025-04-27"]})");

// On a refused table this reports the JSON and returns an empty index, so the caller fails on its
// checks and does not read an empty optional.
Holidays::CNIndex indexOf(const QByteArray &json)
{
    const auto table = Holidays::decode(json);
    EXPECT_TRUE(table) << json.toStdString();
    return table ? Holidays::CNIndex::build(*table) : Holidays::CNIndex{};
}

TEST(HolidaysTest, DateTexts)
{
    // Leading zeros are optional and a doubled dash is tolerated: "2025--1-5" reads as 5 January.
    // A fourth part, another separator, a trailing time or a day that does not exist makes the
    // text unreadable; 29 February passes for 2024, a leap year.
    const struct
    {
        const char *text;
        std::optional<Day> day;
    } cases[] = {
        {"2025-01-05", Day{2025, 1, 5}}, {"2025-1-5", Day{2025, 1, 5}}, {"2025--1-5", Day{2025, 1, 5}},
        {"2025-02-30", std::nullopt},    {"2025/01/05", std::nullopt},  {"2025-01-05T00", std::nullopt},
        {"2024-02-29", Day{2024, 2, 29}}, {"", std::nullopt},          {"2025-01-05-1", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Holidays::parseDay(QString::fromUtf8(c.text)), c.day);
    }
}

TEST(HolidaysTest, IndexMarksDaysOffAndMakeUpDaysByTheNearestHoliday)
{
    // Mixes usable entries with ones that must be skipped without spoiling the rest: a range that
    // runs backwards, one of 396 days, dates in month 13, and odd year keys. 15 March 2026 lies
    // five days from both 甲 and 乙, and 1 January 2026 is listed as holiday and as workday.
    const auto index = indexOf(tableJson(1, "a", k2025 + QStringLiteral(R"(,
      "2026":{"doc":"d","source":"s","holidays":[
        {"name":"元旦","start":"2026-01-01","end":"2026-01-01"},
        {"name":"甲","start":"2026-03-10","end":"2026-03-10"},
        {"name":"乙","start":"2026-03-20","end":"2026-03-20"},
        {"name":"倒","start":"2026-06-05","end":"2026-06-01"},
        {"name":"长","start":"2026-07-01","end":"2027-08-01"},
        {"name":"坏","start":"2026-13-01","end":"2026-13-02"}],
        "workdays":["2026-03-15","2026-01-01","2026-02-31"]},
      "2027":{"doc":"","source":"","holidays":[],"workdays":["2027-01-09"]},
      "2028x":{"doc":"","source":"","holidays":[{"name":"x","start":"2028-01-01","end":"2028-01-02"}],"workdays":[]},
      "3000":{"doc":"","source":"","holidays":[{"name":"x","start":"3000-01-01","end":"3000-01-02"}],"workdays":[]},
      "+2029":{"doc":"","source":"","holidays":[],"workdays":[]},
      "2030\n":{"doc":"","source":"","holidays":[],"workdays":[]},
      " 2031":{"doc":"","source":"","holidays":[],"workdays":[]},
      "２０３２":{"doc":"","source":"","holidays":[],"workdays":[]},
      "2033\n\n":{"doc":"","source":"","holidays":[],"workdays":[]},
      "-":{"doc":"","source":"","holidays":[],"workdays":[]},
      "":{"doc":"","source":"","holidays":[],"workdays":[]})")));

    const CNDay off{CNDay::Kind::off, QStringLiteral("春节")};
    // A make-up day carries the name of the holiday it belongs to. For 27 April 2025 that is 劳动节,
    // whose start is 4 days away, against 89 days for 春节.
    const CNDay work{CNDay::Kind::work, QStringLiteral("春节")};
    const struct
    {
        // An empty entry means the table says nothing about the day, which is not the same as
        // calling it a workday.
        Day day;
        std::optional<CNDay> entry;
    } cases[] = {
        {{2025, 1, 28}, off},
        {{2025, 2, 1}, off}, // a Saturday inside the range is still a day off
        {{2025, 2, 4}, off},
        {{2025, 2, 5}, std::nullopt},
        {{2025, 1, 26}, work}, // Sunday, 2 days before 春节 starts
        {{2025, 2, 8}, work},  // 11 days after 春节's start, 84 before 劳动节's
        {{2025, 4, 27}, CNDay{CNDay::Kind::work, QStringLiteral("劳动节")}},
        {{2025, 3, 1}, std::nullopt}, // a weekend nobody mentions
        {{2026, 1, 1}, CNDay{CNDay::Kind::work, QStringLiteral("元旦")}}, // listed as both: a working day
        {{2026, 3, 15}, CNDay{CNDay::Kind::work, QStringLiteral("甲")}},  // equally near: the first listed
        {{2026, 3, 10}, CNDay{CNDay::Kind::off, QStringLiteral("甲")}},   // a one-day range
        {{2026, 6, 3}, std::nullopt},  // a range that ends before it starts
        {{2026, 7, 2}, std::nullopt},  // a range longer than a year
        {{2027, 1, 9}, CNDay{CNDay::Kind::work, QString()}},
        {{2028, 1, 1}, std::nullopt},  // its year key is not a number
        {{3000, 1, 1}, std::nullopt},  // no arrangement is published for such years
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day.description().toStdString());
        EXPECT_EQ(index.entry(c.day), c.entry);
    }
    // Year keys: an optional sign and digits, a final line end allowed; nothing else.
    EXPECT_EQ(index.years, (QSet<qint64>{2025, 2026, 2027, 2029, 2030}));
    // The document and source texts of a year are kept as a pair beside its days.
    EXPECT_EQ(index.sources.value(2026), qMakePair(QStringLiteral("d"), QStringLiteral("s")));
}

TEST(HolidaysTest, FilesThatAreNotHolidayTablesAreRefused)
{
    // A table without years is still valid, which the store tests rely on for their short tables.
    EXPECT_TRUE(Holidays::decode(tableJson(3, "x", {})));
    // One wrong part refuses the whole table. The cases include missing and mistyped fields, a
    // fractional version, a holiday without an end, a workday given as a number, and a version too
    // large for a signed 64-bit integer.
    const char *bad[] = {
        "", "[]", "not json", R"({"updated":"x","cn":{}})", R"({"version":"3","updated":"x","cn":{}})",
        R"({"version":3.5,"updated":"x","cn":{}})", R"({"version":3,"updated":1,"cn":{}})",
        R"({"version":3,"updated":"x","cn":[]})",
        R"({"version":3,"updated":"x","cn":{"2025":{"doc":"","source":"","holidays":[{"name":"a","start":"2025-01-01"}],"workdays":[]}}})",
        R"({"version":3,"updated":"x","cn":{"2025":{"doc":"","source":"","holidays":[],"workdays":[20250101]}}})",
        R"({"version":18446744073709551615,"updated":"x","cn":{}})",
    };
    for (const char *json : bad) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(Holidays::decode(QByteArray(json)));
    }
    // A year listing more holidays or make-up days than it has days (indexing costs their product).
    const auto year = [](int holidays, int workdays) {
        // The same entry is repeated, so it is the number of entries that counts and not the
        // number of different days.
        QStringList ranges(holidays, QStringLiteral(R"({"name":"a","start":"2025-01-01","end":"2025-01-01"})"));
        QStringList days(workdays, QStringLiteral(R"("2025-01-02")"));
        return tableJson(3, "x", QStringLiteral(R"("2025":{"doc":"","source":"","holidays":[%1],"workdays":[%2]})")
                                     .arg(ranges.join(u','), days.join(u',')));
    };
    // 366 entries of each kind are still accepted; 367 of either kind are refused.
    EXPECT_TRUE(Holidays::decode(year(366, 366)));
    EXPECT_FALSE(Holidays::decode(year(367, 1)));
    EXPECT_FALSE(Holidays::decode(year(1, 367)));
    // Larger than a holiday table ever is.
    QByteArray huge = tableJson(3, QString(Holidays::MaxFileBytes, u'x'), {});
    // The updated text alone has MaxFileBytes characters, so the JSON around it pushes the file
    // over the limit. Its form is otherwise valid.
    EXPECT_FALSE(Holidays::decode(huge));
}

TEST(HolidaysTest, UnitedStatesFederalHolidays)
{
    // Puts the ISO date first, so comparing the texts also compares the dates.
    const auto names = [](qint64 year) {
        QStringList list;
        for (const auto &[day, name] : Holidays::usFederal(year))
            list << day.description() + u' ' + name;
        return list;
    };
    const QStringList y2021 = names(2021);
    // 25 December 2021 and 1 January 2022 were both Saturdays, so their substitute days fall on
    // the Fridays before. The one for New Year therefore belongs to the list of 2021.
    EXPECT_EQ(y2021.mid(y2021.size() - 3), (QStringList{u"2021-12-24 圣诞节（补休）"_qs, u"2021-12-25 圣诞节"_qs,
                                                       u"2021-12-31 元旦（补休）"_qs}));
    EXPECT_TRUE(y2021.contains(u"2021-06-18 六月节（补休）"_qs));
    // 4 July 2021 was a Sunday, so its substitute is the Monday after; a Saturday moves back to
    // Friday, as with 18 June.
    EXPECT_TRUE(y2021.contains(u"2021-07-05 独立日（补休）"_qs));
    // Eleven holidays plus four substitute days: 18 June, 5 July, 24 December and 31 December.
    EXPECT_EQ(y2021.size(), 15);
    EXPECT_FALSE(names(2022).join(u'|').contains(u"元旦（补休）"_qs)); // its 31 December belongs to 2021
    const QStringList y2023 = names(2023);
    // Covers both directions of substitution and holidays set by weekday, such as Thanksgiving on
    // the fourth Thursday of November.
    for (const char *expected : {"2023-01-02 元旦（补休）", "2023-11-10 退伍军人节（补休）", "2023-11-23 感恩节",
                                 "2023-05-29 阵亡将士纪念日", "2023-01-16 马丁·路德·金纪念日", "2023-10-09 哥伦布日"})
        EXPECT_TRUE(y2023.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(std::is_sorted(y2023.begin(), y2023.end()));
    // The date itself keeps its holiday name even though the day off moved to Friday the 10th.
    EXPECT_EQ(Holidays::usNames(2023, 11, 11), QStringList{u"退伍军人节"_qs});
    EXPECT_TRUE(Holidays::usNames(2023, 11, 12).isEmpty());
}

// The store over a test folder and the project's own server, which serves a file the test writes.
class HolidayStoreTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        OndravaTest::SetUp();
        defaults = std::make_unique<AppDefaults>(env.defaultsFile());
        RelayServer::Options options;
        // Port 0 lets the system choose a free port. The real number is known only after the
        // server has started, which is why the base address is stored after that.
        options.port = 0;
        options.database = dir.filePath(QStringLiteral("relay.sqlite"));
        options.holidaysFile = dir.filePath(QStringLiteral("served.json"));
        server = std::make_unique<RelayServer>(options);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        defaults->setValue(QString::fromLatin1(HolidayStore::BaseKey), QStringLiteral("http://127.0.0.1:%1/").arg(server->port()));
        // The shipped table has version 5 and the mark "shipped"; the tests below measure other
        // tables against it.
        resource = writeFile(QStringLiteral("resource-%1.json").arg(++resourceCount), tableJson(5, "shipped", k2025));
    }

    // Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a
    // value.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Writes the file the running server was told to serve, so a new body takes effect without a
    // restart.
    void serve(const QByteArray &bytes) { writeFile(QStringLiteral("served.json"), bytes); }

    // Each call gives a new store over the same cache file and defaults, which is how the tests
    // act out a later launch.
    std::unique_ptr<HolidayStore> makeStore()
    {
        HolidayDeps environment;
        environment.cacheFile = dir.filePath(QStringLiteral("data/holidays.json"));
        environment.resourceFile = resource;
        environment.defaults = defaults.get();
        environment.http = UpdateHTTP::live();
        // Reads the fixture's member at each call, so moving now also moves the time of a store
        // that already exists.
        environment.now = [this] { return now; };
        return std::make_unique<HolidayStore>(std::move(environment));
    }
    // A missing cache file and an empty one both come back as an empty array.
    QByteArray cached() const
    {
        QFile file(dir.filePath(QStringLiteral("data/holidays.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static inline int resourceCount = 0;
    QTemporaryDir dir;
    std::unique_ptr<AppDefaults> defaults;
    std::unique_ptr<RelayServer> server;
    QString resource;
    double now = 1'750'000'000;
};

TEST_F(HolidayStoreTest, StartsWithTheNewerOfCacheAndShippedTable)
{
    const struct
    {
        qint64 cachedVersion;
        QString expected;
    } cases[] = {{5, u"shipped"_qs}, {4, u"shipped"_qs}, {6, u"cached"_qs}};
    // The shipped table has version 5. A cached 6 wins, a cached 4 loses, and with equal versions
    // the shipped one is taken.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cachedVersion);
        writeFile(QStringLiteral("data/holidays.json"), tableJson(c.cachedVersion, "cached", {}));
        const auto store = makeStore();
        ASSERT_TRUE(store->table());
        EXPECT_EQ(store->table()->updated, c.expected);
    }
    // Neither readable: no table, and every year reads as not published.
    resource = dir.filePath(QStringLiteral("missing.json"));
    // The store must come up without a table when one file is missing and the other is broken.
    writeFile(QStringLiteral("data/holidays.json"), "{broken");
    const auto store = makeStore();
    EXPECT_FALSE(store->table());
    EXPECT_TRUE(store->index().years.isEmpty());
}

TEST_F(HolidayStoreTest, RefreshTakesANewerTableOnceAWeek)
{
    const auto store = makeStore();
    QSignalSpy changes(store.get(), &HolidayStore::indexChanged);
    // Version 6 adds an empty 2026, so the year's presence in the index shows that the index was
    // rebuilt along with the table.
    const QByteArray newer = tableJson(6, "server", k2025 + QStringLiteral(R"(,"2026":{"doc":"","source":"","holidays":[],"workdays":[]})"));
    serve(newer);
    QCoro::waitFor(store->refresh());
    ASSERT_TRUE(store->table());
    EXPECT_EQ(store->table()->version, 6);
    EXPECT_TRUE(store->index().years.contains(2026));
    EXPECT_EQ(cached(), newer); // the bytes as received
    // One accepted table sends one signal.
    EXPECT_EQ(changes.size(), 1);
    EXPECT_DOUBLE_EQ(defaults->value(QString::fromLatin1(HolidayStore::LastCheckKey)).toDouble(), now);

    // Within the week nothing is asked, even for a newer file.
    serve(tableJson(7, "later", {}));
    // At exactly the interval the store still does not ask; one second more and it does. The
    // comparison is strict, and these steps pin that edge.
    now += HolidayStore::RefreshInterval;
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(store->table()->version, 6);
    now += 1;
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(store->table()->version, 7);

    // A later launch starts with the cached table.
    EXPECT_EQ(makeStore()->table()->version, 7);
}

TEST_F(HolidayStoreTest, RefreshDropsWhatDoesNotSupersedeTheTable)
{
    // In each case the shipped version 5 must survive. A table with an equal version is dropped
    // even if its content differs, so new content needs a higher number.
    const struct
    {
        const char *name;
        QByteArray body; // empty: the server has no file (404)
        qint64 version;
    } cases[] = {
        {"not found", QByteArray(), 5},
        {"garbage", "<html>oops</html>", 5},
        {"wrong types", R"({"version":"9","updated":"x","cn":{}})", 5},
        {"lower version", tableJson(4, "older", k2025), 5},
        {"same version, changed", tableJson(5, "changed", k2025), 5},
        {"same version, same content", tableJson(5, "shipped", k2025), 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the body of the previous case, so that the empty one really meets a server
        // without a file.
        QFile::remove(dir.filePath(QStringLiteral("served.json")));
        if (!c.body.isEmpty())
            serve(c.body);
        // Without this the check recorded by the previous case would hold back the refresh, and
        // the case would pass without asking the server.
        defaults->remove(QString::fromLatin1(HolidayStore::LastCheckKey));
        const auto store = makeStore();
        QCoro::waitFor(store->refresh());
        EXPECT_EQ(store->table()->version, c.version);
        EXPECT_EQ(store->table()->updated, u"shipped"_qs);
        // The attempt counts: the next one waits a week even though this one failed.
        EXPECT_DOUBLE_EQ(defaults->value(QString::fromLatin1(HolidayStore::LastCheckKey)).toDouble(), now);
    }
    // A refused body must not reach the cache. The one body allowed there is the last one,
    // identical to the shipped table.
    EXPECT_TRUE(cached().isEmpty() || cached() == tableJson(5, "shipped", k2025));
}

TEST_F(HolidayStoreTest, AWrongLastCheckDoesNotStopRefreshesAndNothingGoesOutWithoutAService)
{
    serve(tableJson(8, "server", {}));
    // A time far in the future, and texts that convert to NaN and infinity. With such a value a
    // plain test for elapsed time could stay false for good, so each must still lead to a refresh.
    for (const QVariant &stamp : {QVariant(now + 1e9), QVariant(QStringLiteral("nan")), QVariant(QStringLiteral("inf"))}) {
        SCOPED_TRACE(stamp.toString().toStdString());
        defaults->setValue(QString::fromLatin1(HolidayStore::LastCheckKey), stamp);
        // The previous round cached version 8. Left in place, it would satisfy the check below
        // without a download.
        QFile::remove(dir.filePath(QStringLiteral("data/holidays.json")));
        const auto store = makeStore();
        QCoro::waitFor(store->refresh());
        EXPECT_EQ(store->table()->version, 8);
    }

    // Cleared so that a recent check cannot be the reason why nothing is fetched.
    defaults->remove(QString::fromLatin1(HolidayStore::LastCheckKey));
    // No address, a scheme other than HTTP, and plain HTTP to a remote host all give an empty
    // endpoint. The local server in the other tests is reached over plain HTTP.
    for (const QString &base : {QString(), u"ftp://127.0.0.1/"_qs, u"http://holidays.example.org"_qs}) {
        SCOPED_TRACE(base.toStdString());
        defaults->setValue(QString::fromLatin1(HolidayStore::BaseKey), base);
        QFile::remove(dir.filePath(QStringLiteral("data/holidays.json")));
        const auto store = makeStore();
        EXPECT_TRUE(store->endpoint().isEmpty());
        QCoro::waitFor(store->refresh());
        EXPECT_EQ(store->table()->version, 5);
        // Nothing was attempted, so no check is recorded and an address set later does not have to
        // wait out a week.
        EXPECT_FALSE(defaults->contains(QString::fromLatin1(HolidayStore::LastCheckKey)));
    }
    // HTTPS is accepted for a remote host, and the file name is added after the base path, which
    // is kept.
    defaults->setValue(QString::fromLatin1(HolidayStore::BaseKey), u"https://holidays.example.org/base/"_qs);
    EXPECT_EQ(makeStore()->endpoint(), QUrl(u"https://holidays.example.org/base/holidays.json"_qs));
}

TEST(ShippedHolidayTableTest, CoversThePublishedYears)
{
    // All fields stay at their defaults: with no file named, the store must still find the table
    // that comes with the program.
    HolidayDeps environment;
    HolidayStore store(std::move(environment));
    ASSERT_TRUE(store.table());
    for (qint64 year = 2004; year <= 2026; ++year)
        EXPECT_TRUE(store.index().years.contains(year)) << year;
    const auto &index = store.index();
    // These two days agree with the abridged 2025 table used by the tests above.
    EXPECT_EQ(index.entry({2025, 1, 28}), (CNDay{CNDay::Kind::off, u"春节"_qs}));
    EXPECT_EQ(index.entry({2025, 1, 26}), (CNDay{CNDay::Kind::work, u"春节"_qs}));
    EXPECT_EQ(index.entry({2026, 2, 14}), (CNDay{CNDay::Kind::work, u"春节"_qs}));
    // Nearer to the Mid-Autumn days off, but announced as the National Day's make-up day.
    EXPECT_EQ(index.entry({2026, 9, 20}), (CNDay{CNDay::Kind::work, u"国庆节"_qs}));
    EXPECT_EQ(index.entry({2026, 10, 10}), (CNDay{CNDay::Kind::work, u"国庆节"_qs}));
    // Earlier years where the Mid-Autumn days off start nearer too: each day as announced.
    EXPECT_EQ(index.entry({2010, 9, 19}), (CNDay{CNDay::Kind::work, u"中秋"_qs}));
    EXPECT_EQ(index.entry({2010, 9, 25}), (CNDay{CNDay::Kind::work, u"中秋"_qs}));
    EXPECT_EQ(index.entry({2010, 9, 26}), (CNDay{CNDay::Kind::work, u"国庆节"_qs}));
    EXPECT_EQ(index.entry({2012, 9, 29}), (CNDay{CNDay::Kind::work, u"国庆节"_qs}));
    EXPECT_EQ(index.entry({2008, 9, 28}), (CNDay{CNDay::Kind::work, u"国庆节"_qs}));
    // 7 October 2024 is the last day off of that range, and the day after has no entry.
    EXPECT_EQ(index.entry({2024, 10, 7}), (CNDay{CNDay::Kind::off, u"国庆节"_qs}));
    EXPECT_FALSE(index.entry({2024, 10, 8}));
}

} // namespace
