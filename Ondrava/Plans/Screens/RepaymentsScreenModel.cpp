/*
 * Turns the plans' figures into the totals and the sectioned rows of the repayments list.
 * Attaching services subscribes refresh to the figures' change signal and runs it once. Each
 * refresh rebuilds the whole list in three passes: active plans by kind, active plans of an
 * unknown kind, then closed ones. Every row passes through plainRow, and active plans of a known
 * kind also get a due text, an amount and a progress from their summary.
 */
#include "RepaymentsScreenModel.h"

#include "Money.h"
#include "Navigator.h"
#include "PlanFigures.h"
#include "PlanRules.h"
#include "PlanScreenServices.h"
#include "PlanScreenText.h"
#include "PlanTexts.h"
#include "PlanTotals.h"

namespace {

// Sets both the section order of the list and the order of the kind picker. kinds() pairs its
// subtitles with these keys by index, so the two must change together.
const QStringList kKindOrder = {QStringLiteral("loan"), QStringLiteral("card"), QStringLiteral("iou")};

// What a plan's row says about its next payment; an unset amount leaves the row's trailing text
// out.
struct Due
{
    QString subtitle;
    std::optional<qint64> amount;
    bool alert = false;
};

QString dueText(const std::optional<Day> &date, const Day &today, const QString &language)
{
    if (!date)
        return QString();
    // The label gets the signed distance in days: day 103 seen from day 100 gives 3, and day 98
    // gives -2.
    return dueLabel(date->dayNumber() - today.dayNumber(), language);
}

// Works out the due line by the type the summary holds. An item without a summary shows its
// problem text as an alert instead.
Due dueOf(const PlanRepository::Item &item, const Day &today, const QString &language)
{
    Due due;
    if (!item.summary) {
        due.subtitle = planProblemText(item);
        due.alert = true;
        return due;
    }
    const auto &value = item.summary->value;
    if (const auto *loan = std::get_if<PlanSummary::Loan>(&value)) {
        due.subtitle = loan->nextPeriod ? dueText(loan->nextDate, today, language) : planScreenText("已还清", language);
        due.amount = loan->nextAmount;
        due.alert = loan->overdueCount >= 1;
    } else if (const auto *card = std::get_if<PlanSummary::Card>(&value)) {
        // A paid card keeps an empty subtitle and no amount. An unpaid one whose amount is not
        // filled in says so after the due text.
        if (!card->paid) {
            due.subtitle = dueText(card->dueDate, today, language);
            if (!card->amount)
                due.subtitle += QStringLiteral(" · ") + planScreenText("金额未填", language);
            due.amount = card->amount;
        }
        due.alert = card->isOverdue;
    } else if (const auto *iou = std::get_if<PlanSummary::Iou>(&value)) {
        due.alert = iou->isOverdue;
        if (iou->remaining == 0) {
            due.subtitle = planScreenText("已还清", language);
            return due;
        }
        // The schedule's next date wins over the agreed due date; with neither, the row says that
        // nothing was agreed. The amount follows the same idea: the next instalment if there is
        // one, otherwise all that remains.
        std::optional<Day> date = iou->dueDate;
        if (iou->schedule && iou->schedule->nextDate)
            date = iou->schedule->nextDate;
        due.subtitle = date ? dueText(date, today, language) : planScreenText("没约定", language);
        due.amount = iou->schedule && iou->schedule->nextAmount ? iou->schedule->nextAmount : iou->remaining;
    }
    return due;
}

PlanRowsModel::Row plainRow(const PlanRepository::Item &item, const QString &section, const QString &subtitle)
{
    PlanRowsModel::Row row;
    row.id = item.plan.id;
    row.section = section;
    row.title = item.plan.title;
    row.subtitle = subtitle;
    return row;
}

PlanRowsModel::Row planRow(const PlanRepository::Item &item, const QString &section, const Day &today,
                           const QString &language)
{
    const Due due = dueOf(item, today, language);
    PlanRowsModel::Row row = plainRow(item, section, due.subtitle);
    if (due.amount)
        row.trailing = formatFen(*due.amount);
    row.alert = due.alert;
    if (item.summary) {
        // 3 of 12 periods paid gives 0.25. The count test prevents a division by zero and leaves
        // progress at -1, which means no bar.
        if (const auto *loan = std::get_if<PlanSummary::Loan>(&item.summary->value); loan && loan->count >= 1)
            row.progress = double(loan->paidCount) / double(loan->count);
    }
    return row;
}

} // namespace

RepaymentsScreenModel::RepaymentsScreenModel(QObject *parent) : QObject(parent) {}

void RepaymentsScreenModel::setServices(PlanScreenServices *services)
{
    if (m_services == services)
        return;
    // Without this, the old figures would go on triggering refresh after the switch.
    if (m_services)
        disconnect(&m_services->figures(), nullptr, this, nullptr);
    m_services = services;
    // The list follows the plans' figures, worked out after every save of the plans.
    if (m_services) {
        m_today = m_services->today();
        connect(&m_services->figures(), &PlanFigures::changed, this, &RepaymentsScreenModel::refresh);
    }
    emit servicesChanged();
    // Also runs for null services, so that the rows of the previous ones are cleared.
    refresh();
}

QString RepaymentsScreenModel::title() const
{
    const QString text = localizedText(QStringLiteral("plan.repayments"));
    // Getting the key itself back means there is no translation, so the built-in title is used.
    return text == QLatin1String("plan.repayments") ? QStringLiteral("还款") : text;
}

QVariantList RepaymentsScreenModel::kinds() const
{
    const QString language = currentLanguage();
    const char *subtitles[] = {"房贷、车贷、消费贷，顺便当计算器", "信用卡、花呗、白条账单", "借给别人或向别人借的钱"};
    QVariantList out;
    for (int i = 0; i < kKindOrder.size(); ++i) {
        out << QVariantMap{{QStringLiteral("kind"), kKindOrder[i]},
                           {QStringLiteral("title"), planKindLabel(kKindOrder[i], language)},
                           {QStringLiteral("subtitle"), planScreenText(subtitles[i], language)}};
    }
    return out;
}

void RepaymentsScreenModel::refresh()
{
    QList<PlanRowsModel::Row> rows;
    m_empty = true;
    if (!m_services) {
        m_rows.setRows(rows);
        emit changed();
        return;
    }
    const QString language = currentLanguage();
    PlanFigures &figures = m_services->figures();
    const PlanFigures::Items &items = figures.items();
    // Closed plans count too: a list holding nothing but closed plans is not empty.
    m_empty = items.empty();
    const PlanTotals::Totals totals = figures.totals(m_today);
    m_monthDue = formatFen(totals.monthDue);
    m_debt = formatFen(totals.debt);
    m_lent = formatFen(totals.lent);

    rows.reserve(qsizetype(items.size()));
    // One pass over the items per kind keeps each section's rows together, in the order the
    // figures list them.
    for (const QString &kind : kKindOrder) {
        const QString section = planKindLabel(kind, language);
        for (const auto &item : items) {
            if (item.plan.isActive() && item.kind && item.kind->key() == kind)
                rows << planRow(item, section, m_today, language);
        }
    }
    const QString unknown = planScreenText("其他", language);
    for (const auto &item : items) {
        if (item.plan.isActive() && !item.kind)
            rows << plainRow(item, unknown, planScreenText("需要更新 App 才能查看", language));
    }
    const QString closed = planScreenText("已结清", language);
    for (const auto &item : items) {
        // Takes closed plans of unknown kind too, as both passes above require an active plan.
        // Here the subtitle names the kind, because the section title no longer does.
        if (!item.plan.isActive())
            rows << plainRow(item, closed, item.kind ? planKindLabel(item.plan.kind, language) : unknown);
    }
    // The rows are replaced before the signal, so whoever handles it finds rows and totals from
    // the same refresh.
    m_rows.setRows(rows);
    emit changed();
}

void RepaymentsScreenModel::open(qint64 id)
{
    if (m_services && m_services->navigator())
        m_services->navigator()->go(Route::numbered(Route::Case::plan, id));
}

void RepaymentsScreenModel::newPlan(const QString &kind)
{
    if (m_services && m_services->navigator())
        m_services->navigator()->go(Route::texted(Route::Case::planNew, kind));
}
