#pragma once

#include "Day.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Facts worth a word in the evening care message, and the month's spending by category.
struct Signal
{
    QString key;
    QString text;
    bool operator==(const Signal &) const = default;
};

struct MonthSummary
{
    QList<QPair<QString, double>> categories;
    double spent = 0;
    double income = 0;
};

struct Expense
{
    double amount = 0;
    QString category;
    Day date;

    static MonthSummary monthSummary(const QList<Expense> &expenses, qint64 year, int month);
};

QList<Signal> briefingSignals(const Day &today, const QList<QPair<Day, int>> &moods, const QStringList &overdueSteps,
                              double spent, double budget);
// "¥1,234" / "¥1,234.50" in the user's locale.
QString amountText(double amount);
// "175" for whole values, else the shortest text that reads back as the same double.
QString plainNumberText(double value);
