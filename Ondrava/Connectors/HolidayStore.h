#pragma once

#include "Day.h"
#include "UpdateChecker.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>

class AppDefaults;

// China's official holiday arrangements (data, published year by year) and the United States
// federal holidays (rules).
namespace Holidays {

struct Range
{
    QString name;
    QString start;
    QString end;
    bool operator==(const Range &) const = default;
};

struct Year
{
    QString doc;
    QString source;
    QList<Range> holidays;
    QStringList workdays;
    // The holiday a make-up working day belongs to where it is not the one whose start is
    // nearest ("2026-09-20" → "国庆节").
    QMap<QString, QString> workdayNames;
    bool operator==(const Year &) const = default;
};

// The holiday file: {"version", "updated", "cn": {"2025": {"doc", "source", "holidays", "workdays",
// and optionally "workdayNames"}}}.
struct Table
{
    qint64 version = 0;
    QString updated;
    std::map<QString, Year> cn;
    bool operator==(const Table &) const = default;
};

// Files larger than this are not read.
inline constexpr qint64 MaxFileBytes = 1 << 20;

// None when the bytes are not a holiday file: too large, not JSON, a key missing or of
// another type.
std::optional<Table> decode(const QByteArray &bytes);
// "2025-01-28" and "2025-1-28"; none for a date that does not exist or another shape.
std::optional<Day> parseDay(const QString &text);

struct CNDay
{
    enum class Kind { off, work };
    Kind kind = Kind::off;
    QString name;
    bool isOff() const { return kind == Kind::off; }
    bool operator==(const CNDay &) const = default;
};

struct CNIndex
{
    QHash<Day, CNDay> days;
    QSet<qint64> years;
    QHash<qint64, QPair<QString, QString>> sources; // year -> (doc, url)

    static CNIndex build(const Table &table);
    std::optional<CNDay> entry(const Day &day) const;
};

// Weekday 1 (Monday) to 7 (Sunday); none when the month has no such day.
Day nthWeekday(int n, int weekday, int month, qint64 year);
Day lastWeekday(int weekday, int month, qint64 year);
// The federal holidays of a year with their observed days ("独立日（补休）"), sorted by day.
QList<QPair<Day, QString>> usFederal(qint64 year);
QStringList usNames(qint64 year, int month, int day);

// The festival of a day in every year: the traditional ones by the lunar calendar (春节, 元宵节,
// 端午节, 七夕, 中秋节, 重阳节, 腊八节 and 除夕, the last day of the twelfth month), the
// fixed-date days by the date (元旦, 劳动节, 国庆节); none on most days. Its name is a text key.
std::optional<QString> cnFestival(const Day &day);

} // namespace Holidays

struct HolidayDeps
{
    // "holidays.json" in the data folder.
    QString cacheFile;
    // The table that ships with the application.
    QString resourceFile = QStringLiteral(":/Ondrava/Connectors/holidays.json");
    AppDefaults *defaults = nullptr;
    UpdateHTTP http;
    // Seconds since 1970.
    std::function<double()> now;
};

// The holiday table in use and its index: the shipped table or a newer downloaded one, kept
// fresh by a weekly download from the configured holiday service.
class HolidayStore : public QObject
{
    Q_OBJECT
public:
    static constexpr double RefreshInterval = 604800; // a week
    static constexpr const char *BaseKey = "holidays.base";
    static constexpr const char *LastCheckKey = "holidays.lastCheck";

    explicit HolidayStore(HolidayDeps deps, QObject *parent = nullptr);

    const Holidays::CNIndex &index() const { return m_index; }
    const std::optional<Holidays::Table> &table() const { return m_table; }
    QString cacheFile() const { return m_deps.cacheFile; }
    // The address asked, or empty while "holidays.base" is unset or unusable.
    QUrl endpoint() const;

    // Downloads the table at most once a week; never fails, and sends nothing while no
    // holiday service is configured.
    QCoro::Task<void> refresh();
    // Takes a downloaded table when it supersedes the one in use and keeps its bytes.
    void apply(const Holidays::Table &table, const QByteArray &bytes);

signals:
    void indexChanged();

private:
    void use(std::optional<Holidays::Table> table);

    HolidayDeps m_deps;
    std::optional<Holidays::Table> m_table;
    Holidays::CNIndex m_index;
};
