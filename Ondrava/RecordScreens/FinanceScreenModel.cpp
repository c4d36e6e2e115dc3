/*
 * Turns the stored expenses into ready-made texts and rows for the finance screen and carries out
 * what the user does there. loadRecords does the reading: one narrow pass over the current month
 * gives the totals, a second query gives the ledger, and the budget decides which of two sets of
 * texts is shown. The add and budget sheets report back through callbacks set in the constructor,
 * which lead to add and storeBudget. A deletion takes two steps, select and then deleteSelected or
 * cancelDelete, joined by m_selected, where 0 means that nothing is selected.
 */
#include "FinanceScreenModel.h"

#include "AppLanguage.h"
#include "UserPreferences.h"
#include "BriefingSignals.h"
#include "DataStore.h"
#include "ExpenseRecord.h"
#include "Navigator.h"
#include "NumberReading.h"
#include "PlanFigures.h"

#include <algorithm>
#include <cmath>

namespace {

QString categoryText(const QString &category)
{
    return category.isEmpty() ? QString() : localizedText(category);
}

QString isoDay(const Day &day)
{
    return day.description();
}

} // namespace

FinanceScreenModel::FinanceScreenModel(RecordDeps deps, QObject *parent)
    : RecordScreenModel(std::move(deps), parent)
{
    watch({ExpenseRecord::staticSchema().typeName});
    // The plans' month line follows their figures, worked out after their saves.
    if (m_deps.plans)
        connect(m_deps.plans, &PlanFigures::changed, this, [this] {
            // Only the repayments line depends on the plans, so it alone is read again and the
            // expense queries are not repeated.
            readRepaymentsLine();
            emit summaryChanged();
        });
    // The parameter deps was moved into the base class and hides the method of the same name, so
    // the clock is read through this->deps().
    m_add.clock = this->deps().clock;
    m_add.onSave = [this](const std::shared_ptr<ExpenseRecord> &record) { add(record); };
    m_budget.onSave = [this](double value) { storeBudget(value); };
    // Set before the first reload, because loadRecords asks shownRows() how much of the ledger to
    // list.
    setPageRows(ledgerPage);
    if (m_deps.preferences)
        connect(m_deps.preferences, &UserPreferences::monthlyBudgetChanged, this, &FinanceScreenModel::reload);
    reload();
}

double FinanceScreenModel::budget() const
{
    return m_deps.preferences ? m_deps.preferences->monthlyBudget() : 0;
}

void FinanceScreenModel::loadRecords()
{
    const Day day = today();
    const QString language = currentLanguage();
    m_monthName = monthText(day.month, language);
    QVariantList ledger;

    MonthSummary summary;
    if (m_deps.store) {
        // The month is a range of day numbers; only its records are read for the summary.
        const qint64 first = Day::make(day.year, day.month, 1)->dayNumber();
        const qint64 last = first + day.daysInMonth() - 1;
        // A month of a heavy spender is a thousand records: their three columns are enough.
        QList<Expense> expenses;
        m_deps.store->context().visit<ExpenseRecord>(
            {ExpenseRecord::f_amount, ExpenseRecord::f_category, ExpenseRecord::f_date},
            FetchDescriptor{ExpenseRecord::q(ExpenseRecord::f_date) >= first && ExpenseRecord::q(ExpenseRecord::f_date) <= last,
                            {}, std::nullopt, 0},
            [&](const QVariantList &row) {
                // The positions in row follow the column list passed to visit: amount, category,
                // date. The two orders have to change together.
                expenses.append(Expense{row.at(0).toDouble(), row.at(1).toString(),
                                        Day::fromDayNumber(row.at(2).toLongLong())});
            });
        summary = Expense::monthSummary(expenses, day.year, day.month);

        const int shown = std::min(shownRows(), ledgerLimit);
        // One row more than needed is fetched to learn whether the ledger goes on: with 25 shown,
        // a 26th row sets hasMore and is then dropped by the loop. At the limit of 100 no extra
        // row is asked for, so hasMore turns false. The id settles the order of records from the
        // same day.
        const auto rows = m_deps.store->fetch<ExpenseRecord>(FetchDescriptor{
            std::nullopt,
            {ExpenseRecord::q(ExpenseRecord::f_date).descending(), ExpenseRecord::q(ExpenseRecord::f_id).descending()},
            shown < ledgerLimit ? shown + 1 : shown, 0});
        setHasMore(rows.size() > shown);
        for (const auto &record : rows.first(std::min<qsizetype>(rows.size(), shown))) {
            const QString category = categoryText(record->category());
            const Day recordDay = record->day();
            // Income is stored as a negative amount: -50 is shown as "+" with the text of 50, and
            // 50 as "-" with the same text. Zero counts as spending.
            const bool income = record->amount() < 0;
            ledger.append(QVariantMap{
                {QStringLiteral("id"), record->id()},
                {QStringLiteral("title"), record->note().isEmpty() ? category : record->note().left(200)},
                {QStringLiteral("subtitle"),
                 category + QStringLiteral(" · ") + monthDayText(recordDay.month, recordDay.day, language)},
                {QStringLiteral("trailing"),
                 (income ? QStringLiteral("+") : QStringLiteral("-")) + amountText(std::fabs(record->amount()))},
                {QStringLiteral("income"), income},
            });
        }
    }
    m_spentText = amountText(summary.spent);
    QVariantList categories;
    // The fraction is the category's share of the spending: 50 of 200 gives 0.25. With nothing
    // spent it is 0, which avoids a division by zero.
    for (const auto &[category, total] : summary.categories) {
        categories.append(QVariantMap{{QStringLiteral("label"), categoryText(category)},
                                      {QStringLiteral("value"), amountText(total)},
                                      {QStringLiteral("fraction"), summary.spent > 0 ? total / summary.spent : 0.0}});
    }
    m_categories.setRows(categories);

    const double budgetValue = budget();
    // Zero, negative, NaN and infinite budgets count as no budget, so the divisions by budgetValue
    // below have a positive, finite divisor.
    m_hasBudget = budgetValue > 0 && std::isfinite(budgetValue);
    // Today is included: on the 19th of a 30-day month 12 days are left and on the last day 1, so
    // the allowance is never divided by zero.
    const qint64 daysLeft = day.daysInMonth() - day.day + 1;
    // Spending exactly the budget is not overspending: it leaves 0, a ratio of 1 and the level
    // "warning".
    m_overspent = m_hasBudget && summary.spent > budgetValue;
    if (m_hasBudget) {
        const double left = budgetValue - summary.spent;
        m_secondValue = amountText(std::fabs(left));
        if (m_overspent) {
            m_secondLabel = recordText("已超支");
        } else {
            // A budget of 3000 with 1800 spent and 12 days left gives 1200 / 12 = 100 a day.
            const double allowance = left > 0 ? std::round(left / double(daysLeft)) : 0.0;
            m_secondLabel = recordText("剩余 · 日均 %1").arg(amountText(allowance));
        }
        m_ratio = summary.spent / budgetValue;
        // Overspending is tested first because its ratio is above 0.8 as well. A ratio of exactly
        // 0.8 still gives "accent".
        m_level = m_overspent ? QStringLiteral("danger") : m_ratio > 0.8 ? QStringLiteral("warning") : QStringLiteral("accent");
        // Percentages with no integer form (an extreme budget or spending) read "—".
        m_budgetLine = localizedCount(QStringLiteral("预算 %1 · 已用 %2% · 本月还剩 %n 天"), daysLeft)
                           .arg(amountText(budgetValue), wholeNumberText(m_ratio * 100));
    } else {
        // Without a budget there is nothing to compare with, so the second figure becomes the
        // month's income.
        m_secondValue = amountText(summary.income);
        m_secondLabel = recordText("收入");
        m_ratio = 0;
        m_level = QStringLiteral("accent");
        m_budgetLine.clear();
    }
    readRepaymentsLine();
    m_ledger.setRows(ledger);
    emit summaryChanged();
}

void FinanceScreenModel::readRepaymentsLine()
{
    PlanFigures *plans = m_deps.plans;
    m_repaymentsLine = plans && !plans->isEmpty() ? plans->monthLine(today(), currentLanguage()) : QString();
}

void FinanceScreenModel::setAdding(bool adding)
{
    if (m_adding == adding)
        return;
    // Reset before presentationChanged goes out, so that a view reacting to the signal finds the
    // sheet already prepared for today.
    if (adding)
        m_add.reset(today());
    m_adding = adding;
    emit presentationChanged();
}

void FinanceScreenModel::setBudgetSheet(bool shown)
{
    if (m_budgetSheet == shown)
        return;
    // The sheet starts from the stored budget on opening, so a value typed earlier and not saved
    // is not carried over.
    if (shown)
        m_budget.reset(budget());
    m_budgetSheet = shown;
    emit presentationChanged();
}

void FinanceScreenModel::add(const std::shared_ptr<ExpenseRecord> &record)
{
    if (!m_deps.store)
        return;
    m_deps.store->context().insert(record);
    if (!save()) {
        // The sheet stays open with what was typed; nothing half-written stays behind.
        m_deps.store->context().remove(record);
        return;
    }
    setAdding(false);
}

void FinanceScreenModel::storeBudget(double value)
{
    if (m_deps.preferences)
        m_deps.preferences->setMonthlyBudget(value);
    setBudgetSheet(false);
    reload();
}

void FinanceScreenModel::askForAdvice()
{
    if (m_deps.navigator)
        m_deps.navigator->openChat(
            recordText("结合我的收支情况、预算和档案，分析这个月的消费结构，给我 3 条具体的省钱或理财建议；如果和个税专项附加扣除有关也提醒我。"));
}

void FinanceScreenModel::openRepayments()
{
    if (m_deps.navigator)
        m_deps.navigator->go(Route::make(Route::Case::repayments));
}

void FinanceScreenModel::select(qint64 id)
{
    // An id that matches no record leaves m_selected at 0, so confirming() stays false and no
    // confirmation is asked for.
    const auto record =
        m_deps.store ? m_deps.store->first<ExpenseRecord>(ExpenseRecord::q(ExpenseRecord::f_id) == id) : nullptr;
    m_selected = record ? id : 0;
    m_selectedTitle = record ? recordText("%1 · %2 · %3")
                                   .arg(categoryText(record->category()), isoDay(record->day()),
                                        amountText(std::fabs(record->amount())))
                             : QString();
    emit presentationChanged();
}

void FinanceScreenModel::cancelDelete()
{
    m_selected = 0;
    m_selectedTitle.clear();
    emit presentationChanged();
}

void FinanceScreenModel::deleteSelected()
{
    // Only the id was kept by select, so the record is looked up again; if it has gone in the
    // meantime, nothing is removed or saved.
    if (m_selected != 0 && m_deps.store) {
        if (const auto record = m_deps.store->first<ExpenseRecord>(ExpenseRecord::q(ExpenseRecord::f_id) == m_selected)) {
            m_deps.store->context().remove(record);
            save();
        }
    }
    // The selection is cleared whether or not a record was removed, which closes the confirmation
    // in either case.
    cancelDelete();
}
