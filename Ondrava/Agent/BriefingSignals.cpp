#include "BriefingSignals.h"

#include "Money.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {
// The whole-number part as a 64-bit integer; 0 for a value no such integer holds.
qint64 wholePart(double value)
{
    const double truncated = std::trunc(value);
    if (!std::isfinite(truncated) || truncated < -9.2e18 || truncated > 9.2e18)
        return 0;
    return qint64(truncated);
}
} // namespace

QList<Signal> briefingSignals(const Day &today, const QList<QPair<Day, int>> &moods, const QStringList &overdueSteps,
                              double spent, double budget)
{
    QList<Signal> signalList;
    QList<QPair<Day, int>> sorted = moods;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<int> recent;
    for (const auto &[day, score] : sorted) {
        if (today.dayNumber() - day.dayNumber() <= 5 && recent.size() < 3)
            recent << score;
    }
    bool low = false;
    if (recent.size() >= 2) {
        double sum = 0;
        for (int score : recent)
            sum += score;
        const double average = sum / double(recent.size());
        if (average <= 2.3) {
            low = true;
            signalList.append({QStringLiteral("low_mood"), QStringLiteral("最近 %1 次心情记录偏低（均分 %2/5）")
                                                          .arg(recent.size())
                                                          .arg(QString::asprintf("%.1f", average))});
        }
    }
    if (!low && !sorted.isEmpty()) {
        const qint64 gap = today.dayNumber() - sorted.first().first.dayNumber();
        if (gap >= 4)
            signalList.append({QStringLiteral("mood_gap"), QStringLiteral("已经 %1 天没有记录心情").arg(gap)});
    }
    if (budget > 0 && spent / budget >= 0.9) {
        if (spent > budget)
            signalList.append({QStringLiteral("budget"), QStringLiteral("本月已超支 ") + amountText(spent - budget)});
        else
            signalList.append({QStringLiteral("budget"),
                               QStringLiteral("本月预算已用 %1%").arg(wholePart(spent / budget * 100.0))});
    }
    if (!overdueSteps.isEmpty())
        signalList.append({QStringLiteral("goal_overdue"),
                           QStringLiteral("目标步骤已逾期：") + overdueSteps.mid(0, 3).join(QStringLiteral("；"))});
    return signalList;
}

MonthSummary Expense::monthSummary(const QList<Expense> &expenses, qint64 year, int month)
{
    MonthSummary summary;
    QList<QPair<QString, double>> totals;
    for (const Expense &expense : expenses) {
        if (expense.date.year != year || expense.date.month != month)
            continue;
        if (expense.amount > 0) {
            summary.spent += expense.amount;
            auto it = std::find_if(totals.begin(), totals.end(),
                                   [&](const auto &pair) { return pair.first == expense.category; });
            if (it == totals.end())
                totals.append({expense.category, expense.amount});
            else
                it->second += expense.amount;
        } else if (expense.amount < 0) {
            summary.income += -expense.amount;
        }
    }
    std::stable_sort(totals.begin(), totals.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    summary.categories = totals;
    return summary;
}

QString amountText(double amount)
{
    return formatYuan(amount, MoneyStyle::amount());
}

QString plainNumberText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(wholePart(value));
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
