/*
 * Turns a JSON table of China's holiday arrangements into a lookup by day, and computes United
 * States federal holidays and Chinese festivals by rule, without any table. Bytes from the cache,
 * the shipped resource or the network all pass through decode, which accepts a table whole or not
 * at all. The store starts with the newer of cache and resource. A refresh downloads another table
 * and hands it to apply, which writes the cache and then swaps table and index together. Views
 * follow through indexChanged.
 */
#include "HolidayStore.h"

#include "AppDefaults.h"
#include "LunarCalendar.h"
#include "SignedDigits.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMutex>
#include <QPointer>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Holidays {

namespace {

using json = nlohmann::json;

// A member that must be there with the given type; throws otherwise.
const json &member(const json &object, const char *key)
{
    // at() throws when the key is missing or the value is not an object; decode catches that, as
    // it does the errors thrown by the two helpers below.
    return object.at(key);
}

QString stringMember(const json &object, const char *key)
{
    const json &value = member(object, key);
    if (!value.is_string())
        throw std::runtime_error(key);
    return QString::fromStdString(value.get<std::string>());
}

const json &typedMember(const json &object, const char *key, json::value_t type)
{
    const json &value = member(object, key);
    if (value.type() != type)
        throw std::runtime_error(key);
    return value;
}

std::optional<qint64> yearOfKey(const QString &key)
{
    if (!isSignedDigits(key))
        return std::nullopt;
    bool ok = false;
    const qint64 year = key.toLongLong(&ok);
    // Years far from any published arrangement come only from a damaged or hostile file.
    if (!ok || year < 1900 || year > 2200)
        return std::nullopt;
    return year;
}

// The longest arrangement on record is eight days; a range over a year is a damaged file.
constexpr qint64 MaxRangeDays = 366;
// A year lists a handful of holidays and make-up days; longer lists come only from a damaged or
// hostile file, and indexing costs the product of the two.
constexpr std::size_t MaxListedDays = 366;

} // namespace

std::optional<Table> decode(const QByteArray &bytes)
{
    // Exactly MaxFileBytes still passes. readTable reads up to one byte more, so that a longer
    // file is refused here and not decoded from a cut-off part.
    if (bytes.size() > MaxFileBytes)
        return std::nullopt;
    try {
        const json root = json::parse(bytes.constBegin(), bytes.constEnd());
        if (!root.is_object())
            return std::nullopt;
        Table table;
        const json &version = member(root, "version");
        // A float such as 3.0 is refused too. An unsigned value above INT64_MAX has to be caught
        // before the conversion below, which would turn it into a negative version.
        if (!version.is_number_integer()
            || (version.is_number_unsigned() && version.get<std::uint64_t>() > std::uint64_t(INT64_MAX)))
            return std::nullopt;
        table.version = version.get<std::int64_t>();
        table.updated = stringMember(root, "updated");
        const json &cn = typedMember(root, "cn", json::value_t::object);
        // One malformed year rejects the whole table, so callers never get a partly filled one.
        for (const auto &[key, entry] : cn.items()) {
            if (!entry.is_object())
                return std::nullopt;
            Year year;
            year.doc = stringMember(entry, "doc");
            year.source = stringMember(entry, "source");
            const json &holidays = typedMember(entry, "holidays", json::value_t::array);
            const json &workdays = typedMember(entry, "workdays", json::value_t::array);
            if (holidays.size() > MaxListedDays || workdays.size() > MaxListedDays)
                return std::nullopt;
            for (const json &range : holidays) {
                if (!range.is_object())
                    return std::nullopt;
                year.holidays.append({stringMember(range, "name"), stringMember(range, "start"), stringMember(range, "end")});
            }
            for (const json &day : workdays) {
                if (!day.is_string())
                    return std::nullopt;
                year.workdays.append(QString::fromStdString(day.get<std::string>()));
            }
            // The only optional member: when it is absent or of another type it is ignored, and
            // entries that are not text are skipped, while a fault in the required members rejects
            // the table.
            if (const auto names = entry.find("workdayNames"); names != entry.end() && names->is_object()) {
                for (const auto &[day, name] : names->items()) {
                    if (name.is_string())
                        year.workdayNames.insert(QString::fromStdString(day), QString::fromStdString(name.get<std::string>()));
                }
            }
            table.cn[QString::fromStdString(key)] = std::move(year);
        }
        return table;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<Day> parseDay(const QString &text)
{
    QList<qint64> numbers;
    for (const QString &piece : text.split(u'-', Qt::SkipEmptyParts)) {
        // Twelve digits always fit a qint64, so the conversion below cannot overflow.
        if (piece.size() > 12 || !std::all_of(piece.begin(), piece.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            continue;
        numbers.append(piece.toLongLong());
    }
    // Checked before the narrowing to int, where 4294967297 would become month 1. Zero and dates
    // such as 30 February pass this line and are left to Day::make.
    if (numbers.size() != 3 || numbers[1] > 12 || numbers[2] > 31)
        return std::nullopt;
    return Day::make(numbers[0], int(numbers[1]), int(numbers[2]));
}

CNIndex CNIndex::build(const Table &table)
{
    // The pointers refer into `table` and are used only during this call; the index itself holds
    // copies.
    QList<QPair<qint64, const Year *>> entries;
    for (const auto &[key, year] : table.cn) {
        if (const auto number = yearOfKey(key))
            entries.append({*number, &year});
    }
    // Ascending, so that a day named by two years' entries always ends up the same way.
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    CNIndex index;
    for (const auto &[number, year] : entries) {
        index.years.insert(number);
        index.sources.insert(number, {year->doc, year->source});
        QList<std::optional<Day>> starts;
        starts.reserve(year->holidays.size());
        for (const Range &range : year->holidays) {
            const auto start = parseDay(range.start);
            // Appended even when unreadable, so that starts[i] keeps belonging to holidays[i] in
            // the search below. A range skipped for a bad end still counts there by its start.
            starts.append(start);
            const auto end = parseDay(range.end);
            if (!start || !end || *end < *start || end->dayNumber() - start->dayNumber() > MaxRangeDays)
                continue;
            // Both ends are included: 2025-01-28 to 2025-02-04 marks eight days. A later insert
            // replaces an earlier one, so make-up days, which follow, win over the holidays of the
            // same year, and later years win over earlier ones.
            for (Day day = *start; day <= *end; day = day.adding(1))
                index.days.insert(day, {CNDay::Kind::off, range.name});
        }
        for (const QString &text : year->workdays) {
            const auto day = parseDay(text);
            if (!day)
                continue;
            QString name;
            qint64 best = 0;
            bool first = true;
            for (qsizetype i = 0; i < starts.size(); ++i) {
                const auto &start = starts[i];
                // An unreadable start counts as 999 days away. Equal distances keep the holiday
                // listed first: with starts on 1 and 31 May, the 16th is 15 days from both and
                // takes the first, while the 17th is 16 and 14 days away and takes the second.
                const qint64 distance = start ? std::llabs(start->dayNumber() - day->dayNumber()) : 999;
                if (first || distance < best) {
                    name = year->holidays[i].name;
                    best = distance;
                    first = false;
                }
            }
            // workdayNames is looked up by the text as written, not by the parsed day: "2026-9-20"
            // does not find the key "2026-09-20". The nearest holiday's name is the fallback,
            // empty when the year lists no holidays.
            index.days.insert(*day, {CNDay::Kind::work, year->workdayNames.value(text, name)});
        }
    }
    return index;
}

// None means either an ordinary day or a year without an arrangement; `years` tells the two apart.
std::optional<CNDay> CNIndex::entry(const Day &day) const
{
    const auto found = days.constFind(day);
    if (found == days.constEnd())
        return std::nullopt;
    return *found;
}

namespace {

int isoWeekday(const Day &day)
{
    return day.weekdayIndex() + 1;
}

} // namespace

Day nthWeekday(int n, int weekday, int month, qint64 year)
{
    const Day first{year, month, 1};
    // The added 7 keeps the remainder from being negative. Fourth Thursday of November 2025: the
    // 1st is a Saturday (6), (4 - 6 + 7) % 7 = 5 leads to the 6th, and 21 more days to the 27th.
    // For n up to 4 the result is at most 27 days after the first, so it stays in the month.
    return first.adding((weekday - isoWeekday(first) + 7) % 7 + 7 * (n - 1));
}

Day lastWeekday(int weekday, int month, qint64 year)
{
    const Day first{year, month, 1};
    const Day last{year, month, first.daysInMonth()};
    // Steps back from the month's end. Last Monday of May 2025: the 31st is a Saturday, (6 - 1 +
    // 7) % 7 = 5, which gives the 26th.
    return last.adding(-((isoWeekday(last) - weekday + 7) % 7));
}

QList<QPair<Day, QString>> usFederal(qint64 year)
{
    // Leaves room on both sides, because the code below builds days in the year before and the
    // year after.
    if (year < Day::minYear + 1 || year > Day::maxYear - 1)
        return {};
    struct Fixed
    {
        int month;
        int day;
        const char *name;
    };
    static const Fixed fixed[] = {{1, 1, "元旦"}, {6, 19, "六月节"}, {7, 4, "独立日"}, {11, 11, "退伍军人节"}, {12, 25, "圣诞节"}};
    const QString observed = QStringLiteral("（补休）");

    QList<QPair<Day, QString>> list;
    for (const Fixed &holiday : fixed) {
        const Day day{year, holiday.month, holiday.day};
        const QString name = QString::fromUtf8(holiday.name);
        list.append({day, name});
        // A Saturday holiday is observed on the Friday before, a Sunday one on the Monday after,
        // and the day itself stays listed: for 2026, 4 July is a Saturday, so 3 July is added.
        if (isoWeekday(day) == 6)
            list.append({day.adding(-1), name + observed});
        else if (isoWeekday(day) == 7)
            list.append({day.adding(1), name + observed});
    }
    list.append({nthWeekday(3, 1, 1, year), QStringLiteral("马丁·路德·金纪念日")});
    list.append({nthWeekday(3, 1, 2, year), QStringLiteral("总统日")});
    list.append({lastWeekday(1, 5, year), QStringLiteral("阵亡将士纪念日")});
    list.append({nthWeekday(1, 1, 9, year), QStringLiteral("劳动节")});
    list.append({nthWeekday(2, 1, 10, year), QStringLiteral("哥伦布日")});
    list.append({nthWeekday(4, 4, 11, year), QStringLiteral("感恩节")});
    // New Year's Day of the next year can be observed in this one: 1 January 2022 was a Saturday,
    // so the list of 2021 ends with 31 December.
    if (isoWeekday(Day{year + 1, 1, 1}) == 6)
        list.append({Day{year, 12, 31}, QStringLiteral("元旦") + observed});

    // Drops the counterpart: when 1 January is a Saturday, the loop above has added 31 December of
    // the year before, which belongs to that year's list.
    list.erase(std::remove_if(list.begin(), list.end(), [year](const auto &entry) { return entry.first.year != year; }),
               list.end());
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return list;
}

// Builds the whole year's list on every call. Observed days match as well, so 3 July 2026 returns
// a name.
QStringList usNames(qint64 year, int month, int day)
{
    QStringList names;
    const Day wanted{year, month, day};
    for (const auto &[date, name] : usFederal(year)) {
        if (date == wanted)
            names.append(name);
    }
    return names;
}

std::optional<QString> cnFestival(const Day &day)
{
    struct Festival
    {
        int month;
        int day;
        const char *name;
    };
    static const Festival fixed[] = {{1, 1, QT_TRANSLATE_NOOP("Ondrava", "元旦")},
                                     {5, 1, QT_TRANSLATE_NOOP("Ondrava", "劳动节")},
                                     {10, 1, QT_TRANSLATE_NOOP("Ondrava", "国庆节")}};
    static const Festival lunar[] = {{1, 1, QT_TRANSLATE_NOOP("Ondrava", "春节")},
                                     {1, 15, QT_TRANSLATE_NOOP("Ondrava", "元宵节")},
                                     {5, 5, QT_TRANSLATE_NOOP("Ondrava", "端午节")},
                                     {7, 7, QT_TRANSLATE_NOOP("Ondrava", "七夕")},
                                     {8, 15, QT_TRANSLATE_NOOP("Ondrava", "中秋节")},
                                     {9, 9, QT_TRANSLATE_NOOP("Ondrava", "重阳节")},
                                     {12, 8, QT_TRANSLATE_NOOP("Ondrava", "腊八节")}};
    // Fixed dates come first and win when both calendars match: 1 October 2020 was also the 15th
    // of the eighth lunar month and returns 国庆节.
    for (const Festival &festival : fixed) {
        if (day.month == festival.month && day.day == festival.day)
            return QString::fromUtf8(festival.name);
    }
    const auto date = solarToLunar(day);
    // A leap month repeats the number of the month before it; without this check a leap fifth
    // month would bring a second 端午节.
    if (!date || date->leap)
        return std::nullopt;
    for (const Festival &festival : lunar) {
        if (date->month == festival.month && date->day == festival.day)
            return QString::fromUtf8(festival.name);
    }
    // The twelfth month has 29 or 30 days: the eve is the day before the new year.
    if (date->month == 12 && date->day >= 29) {
        // Day 29 alone does not decide it: in a month of 30 days the next day is the 30th of the
        // twelfth month, and the eve is one day later.
        const auto next = solarToLunar(day.adding(1));
        if (next && next->month == 1 && next->day == 1 && !next->leap)
            return QString::fromUtf8(QT_TRANSLATE_NOOP("Ondrava", "除夕"));
    }
    return std::nullopt;
}

} // namespace Holidays

namespace {

std::optional<Holidays::Table> readTable(const QString &path)
{
    QFile file(path);
    // A missing file has size 0 and then fails to open, so it reads as none.
    if (file.size() > Holidays::MaxFileBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A buffer of the file's size, not of the limit; a file that grows meanwhile reads cut
    // short and fails to decode.
    return Holidays::decode(file.read(std::min(file.size(), Holidays::MaxFileBytes) + 1));
}

// The shipped table is read once per process.
std::optional<Holidays::Table> resourceTable(const QString &path)
{
    static QMutex mutex;
    static QHash<QString, std::optional<Holidays::Table>> tables;
    QMutexLocker lock(&mutex);
    // A failed read is remembered too, as an empty entry, and is not tried again in this process.
    // The lock is held during the read, so two threads cannot both load the same path.
    const auto found = tables.constFind(path);
    if (found != tables.constEnd())
        return *found;
    auto table = readTable(path);
    tables.insert(path, table);
    return table;
}

} // namespace

HolidayStore::HolidayStore(HolidayDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
    if (!m_deps.now)
        m_deps.now = [] { return QDateTime::currentMSecsSinceEpoch() / 1000.0; };
    const auto cached = m_deps.cacheFile.isEmpty() ? std::nullopt : readTable(m_deps.cacheFile);
    const auto shipped = resourceTable(m_deps.resourceFile);
    // The cache wins only with a higher version; at equal versions the shipped table is used. A
    // shipped table newer than an old download therefore takes over by itself.
    if (cached && shipped)
        use(cached->version > shipped->version ? cached : shipped);
    else
        use(cached ? cached : shipped);
}

// Table and index change together before the signal, so a slot sees a matching pair. Without a
// table the index is empty. The constructor also comes through here, before anyone can be
// connected.
void HolidayStore::use(std::optional<Holidays::Table> table)
{
    m_table = std::move(table);
    m_index = m_table ? Holidays::CNIndex::build(*m_table) : Holidays::CNIndex{};
    emit indexChanged();
}

QUrl HolidayStore::endpoint() const
{
    if (!m_deps.defaults)
        return {};
    const QUrl url = serviceEndpoint(*m_deps.defaults, BaseKey, QStringLiteral("/holidays.json"));
    if (url.isEmpty())
        return {};
    // Plain http only to this machine: anything on the way could rewrite the table.
    if (url.scheme() == QLatin1String("http")) {
        const QHostAddress address(url.host());
        if (url.host() != QLatin1String("localhost") && !address.isLoopback())
            return {};
    }
    return url;
}

QCoro::Task<void> HolidayStore::refresh()
{
    if (!m_deps.defaults || !m_deps.http.send)
        co_return;
    const QUrl url = endpoint();
    if (url.isEmpty())
        co_return;
    const double now = m_deps.now();
    double last = m_deps.defaults->value(QString::fromLatin1(LastCheckKey)).toDouble();
    // A check stamped in the future (a clock once set wrong) would stop every later one.
    if (!std::isfinite(last) || last > now)
        last = 0;
    // A missing stamp reads as 0, so the first check is due at once. At exactly 604800 seconds the
    // wait is not over yet.
    if (now - last <= RefreshInterval)
        co_return;
    // Stamped before the request: a failed download also counts as this week's check, and a second
    // call made while the first one waits returns above.
    m_deps.defaults->setValue(QString::fromLatin1(LastCheckKey), now);

    QPointer<HolidayStore> self(this);
    UpdateHTTP::Request request;
    request.url = url;
    const auto response = co_await m_deps.http.send(request);
    // The store may have been destroyed during the wait, so `self` is tested before any member is
    // used again.
    if (!self || !response || response->status != 200)
        co_return;
    const auto table = Holidays::decode(response->body);
    if (!table)
        co_return;
    apply(*table, response->body);
}

void HolidayStore::apply(const Holidays::Table &table, const QByteArray &bytes)
{
    // A table with the same version but other content is refused. An identical one passes, so that
    // its bytes reach the cache even when the table in use came from the resource.
    if (m_table && !(table.version > m_table->version || table == *m_table))
        return;
    if (!m_deps.cacheFile.isEmpty()) {
        QDir().mkpath(QFileInfo(m_deps.cacheFile).absolutePath());
        // QSaveFile replaces the target only on commit, so an interrupted or failed write leaves
        // the earlier cache file as it was.
        QSaveFile file(m_deps.cacheFile);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
            file.commit();
        else
            file.cancelWriting();
    }
    // Reached even when the cache could not be written; the new table then serves this store but
    // is not there at the next start.
    use(table);
}
