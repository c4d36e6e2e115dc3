/*
 * Loads this device's source switches and the last imported day from the defaults into members
 * when constructed, and writes each later change straight back. Getters therefore answer from
 * memory. Imported health records live in the DataStore instead, where they are found by the exact
 * label in their note, both for counting days and for deleting.
 */
#include "DataSources.h"

#include "AppDefaults.h"
#include "DataStore.h"
#include "HealthRecord.h"

#include <QSet>

namespace {

const QString kHealthKey = QStringLiteral("src.health");
const QString kLastDayKey = QStringLiteral("src.health.lastDay");
const QString kLastRunKey = QStringLiteral("src.health.lastRun");
const QString kCalendarConsentKey = QStringLiteral("src.calendar.consent");

// Only a whole number is a day number; any other stored text reads as none.
std::optional<Day> storedDay(const QVariant &value)
{
    // An unset key ends here. Otherwise the text form is parsed, so a number and its text read
    // alike: "20000" gives day number 20000, while "20000.5" or "abc" gives none.
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const qlonglong number = value.toString().trimmed().toLongLong(&ok);
    // Bounds the number before it reaches Day::fromDayNumber: 3000000 still passes, 3000001 reads
    // as none.
    if (!ok || number < -3000000 || number > 3000000)
        return std::nullopt;
    return Day::fromDayNumber(number);
}

std::optional<QDateTime> storedTime(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    const QDateTime time = value.toDateTime();
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

DataSources::DataSources(DataStore &store, AppDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_defaults(defaults)
{
    m_calendarRead = defaults.boolean(QString::fromLatin1(kCalendarReadSwitchKey));
    m_calendarConsent = defaults.boolean(kCalendarConsentKey);
    m_healthImport = defaults.boolean(kHealthKey);
    // Assigned back, so that a stored value of the wrong kind is removed.
    setLastHealthDay(storedDay(defaults.value(kLastDayKey)));
    setLastHealthRun(storedTime(defaults.value(kLastRunKey)));
}

void DataSources::setCalendarRead(bool on)
{
    m_defaults.setValue(QString::fromLatin1(kCalendarReadSwitchKey), on);
    if (m_calendarRead == on)
        return;
    m_calendarRead = on;
    emit calendarReadChanged();
}

void DataSources::setCalendarConsent(bool given)
{
    m_defaults.setValue(kCalendarConsentKey, given);
    m_calendarConsent = given;
}

void DataSources::setLastHealthDay(std::optional<Day> day)
{
    m_lastHealthDay = day;
    if (day)
        m_defaults.setValue(kLastDayKey, day->dayNumber());
    else if (m_defaults.contains(kLastDayKey))
        m_defaults.remove(kLastDayKey);
}

void DataSources::setLastHealthRun(std::optional<QDateTime> run)
{
    // No member holds the run; the defaults are its only place, and a null run clears the key.
    if (run)
        m_defaults.setValue(kLastRunKey, *run);
    else if (m_defaults.contains(kLastRunKey))
        m_defaults.remove(kLastRunKey);
}

int DataSources::importedHealthDays() const
{
    const auto records = m_store.all<HealthRecord>(HealthRecord::q(HealthRecord::f_note) == QString::fromLatin1(appleHealth)
                                                   || HealthRecord::q(HealthRecord::f_note) == QString::fromLatin1(healthConnect));
    // The set merges records of one local day: three records on two days count as 2, even when
    // they carry different labels.
    QSet<Day> days;
    for (const auto &record : records)
        days.insert(Day::fromLocal(record->at()));
    return int(days.size());
}

void deleteHealthRecords(const QString &source, DataStore &store)
{
    const auto records = store.all<HealthRecord>(HealthRecord::q(HealthRecord::f_note) == source);
    for (const auto &record : records)
        store.context().remove(record);
    if (!records.isEmpty())
        store.save();
}
