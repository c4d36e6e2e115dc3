#pragma once

#include "Day.h"

#include <QList>
#include <QString>

#include <optional>

class DataStore;

// One repayment plan as computed for a day, as far as the assistant's context reads it.
struct PlanDigestItem
{
    struct Schedule
    {
        std::optional<Day> nextDate;
        std::optional<qint64> nextAmount; // fen
    };
    struct Summary
    {
        enum class Kind { loan, card, iou };
        Kind kind = Kind::loan;
        // loan: the next period
        std::optional<Day> nextDate;
        std::optional<qint64> nextAmount;
        // card: the current bill; iou: the agreed day
        std::optional<Day> dueDate;
        std::optional<qint64> amount;
        bool paid = false;
        // iou
        bool lend = false;
        qint64 remaining = 0;
        std::optional<Schedule> schedule;
        // The plan described for the model, beginning with "#", the number and the title.
        QString description;
    };

    qint64 id = 0;
    QString title;
    QString status;
    std::optional<Summary> summary;
    std::optional<QString> error;
};

// The plans of `store` computed for `today`. Reads only the store it is handed, so it may run
// on a worker over a reader of its own.
QList<PlanDigestItem> planDigestItems(DataStore &store, const Day &today);
