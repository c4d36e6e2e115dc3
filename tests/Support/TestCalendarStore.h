#pragma once

#include "CalendarStore.h"
#include "FolderAccess.h"

#include <QStringList>

// Calendars held in memory: the events overlapping a read, under an access status the test sets.
class TestCalendarStore : public CalendarStore
{
public:
    int status() const override { return access; }
    QList<CalendarEntry> events(const QDateTime &from, const QDateTime &to) const override
    {
        asked = {from, to};
        QList<CalendarEntry> out;
        for (const CalendarEntry &entry : entries)
            if (from == to ? entry.start <= from && entry.end > from : entry.start < to && entry.end > from)
                out << entry;
        return out;
    }

    int access = FolderAccess::granted;
    QList<CalendarEntry> entries;
    mutable std::pair<QDateTime, QDateTime> asked;
};

// Answers every folder request with `answer`, counting the requests.
class TestFolderChooser : public FolderChooser
{
public:
    std::optional<QString> answer;
    std::function<void()> onChoose;
    int asked = 0;
    QString lastPreset;
    // What the user was told of refused folders.
    QStringList refusals;

protected:
    QCoro::Task<std::optional<QString>> askFolder(QString, QString preset) override
    {
        ++asked;
        lastPreset = preset;
        if (onChoose)
            onChoose();
        co_return answer;
    }
    QCoro::Task<void> tellRefusal(QString, QString text) override
    {
        refusals << text;
        co_return;
    }
};
