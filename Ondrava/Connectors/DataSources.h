#pragma once

#include "Day.h"

#include <QDateTime>
#include <QObject>

#include <optional>

class AppDefaults;
class DataStore;

inline constexpr const char kCalendarReadSwitchKey[] = "src.calendar";

// This device's switches of the personal data sources besides the records, under "src." in
// the user defaults: never synchronised.
class DataSources : public QObject
{
    Q_OBJECT
public:
    // The labels in `HealthRecord.note` of summaries imported from a phone.
    static constexpr const char appleHealth[] = "apple_health";
    static constexpr const char healthConnect[] = "health_connect";

    DataSources(DataStore &store, AppDefaults &defaults, QObject *parent = nullptr);

    bool calendarRead() const { return m_calendarRead; }
    // Stored on every assignment; observers hear of changes only.
    void setCalendarRead(bool on);
    // The user agreed that calendar reading sends events to the model service; asked once.
    bool calendarConsent() const { return m_calendarConsent; }
    void setCalendarConsent(bool given);
    // Read once: no screen of this device turns the import on.
    bool healthImport() const { return m_healthImport; }

    std::optional<Day> lastHealthDay() const { return m_lastHealthDay; }
    void setLastHealthDay(std::optional<Day> day);
    void setLastHealthRun(std::optional<QDateTime> run);

    // Distinct local days on which the store holds a summary imported from a phone.
    Q_INVOKABLE int importedHealthDays() const;

signals:
    void calendarReadChanged();

private:
    DataStore &m_store;
    AppDefaults &m_defaults;
    bool m_calendarRead = false;
    bool m_calendarConsent = false;
    bool m_healthImport = false;
    std::optional<Day> m_lastHealthDay;
};

// Deletes every health record whose note is exactly `source`; saves once when any went.
void deleteHealthRecords(const QString &source, DataStore &store);
