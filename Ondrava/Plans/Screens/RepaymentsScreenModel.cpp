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

const QStringList kKindOrder = {QStringLiteral("loan"), QStringLiteral("card"), QStringLiteral("iou")};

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
    return dueLabel(date->dayNumber() - today.dayNumber(), language);
}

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
        std::optional<Day> date = iou->dueDate;
        if (iou->schedule && iou->schedule->nextDate)
            date = iou->schedule->nextDate;
        due.subtitle = date ? dueText(date, today, language) : planScreenText("没约定", language);
        due.amount = iou->schedule && iou->schedule->nextAmount ? iou->schedule->nextAmount : iou->remaining;
    }
    return due;
}

QVariantMap planRow(const PlanRepository::Item &item, const Day &today, const QString &language)
{
    const Due due = dueOf(item, today, language);
    double progress = -1;
    if (item.summary) {
        if (const auto *loan = std::get_if<PlanSummary::Loan>(&item.summary->value); loan && loan->count >= 1)
            progress = double(loan->paidCount) / double(loan->count);
    }
    return {{QStringLiteral("id"), item.plan.id},
            {QStringLiteral("title"), item.plan.title},
            {QStringLiteral("subtitle"), due.subtitle},
            {QStringLiteral("trailing"), due.amount ? QVariant(formatFen(*due.amount)) : QVariant()},
            {QStringLiteral("alert"), due.alert},
            {QStringLiteral("progress"), progress}};
}

QVariantMap plainRow(const PlanRepository::Item &item, const QString &subtitle)
{
    return {{QStringLiteral("id"), item.plan.id},
            {QStringLiteral("title"), item.plan.title},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("trailing"), QVariant()},
            {QStringLiteral("alert"), false},
            {QStringLiteral("progress"), -1.0}};
}

QVariantMap section(const QString &title, const QVariantList &rows)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("rows"), rows}};
}

// Each row's place in the whole list, top to bottom: the view makes the first ones with the page.
void numberRows(QVariantList &sections)
{
    int position = 0;
    for (QVariant &s : sections) {
        QVariantMap map = s.toMap();
        QVariantList rows = map.value(QStringLiteral("rows")).toList();
        for (QVariant &row : rows) {
            QVariantMap fields = row.toMap();
            fields.insert(QStringLiteral("position"), position++);
            row = fields;
        }
        map.insert(QStringLiteral("rows"), rows);
        s = map;
    }
}

} // namespace

RepaymentsScreenModel::RepaymentsScreenModel(QObject *parent) : QObject(parent) {}

void RepaymentsScreenModel::setServices(PlanScreenServices *services)
{
    if (m_services == services)
        return;
    if (m_services)
        disconnect(&m_services->figures(), nullptr, this, nullptr);
    m_services = services;
    // The list follows the plans' figures, worked out after every save of the plans.
    if (m_services) {
        m_today = m_services->today();
        connect(&m_services->figures(), &PlanFigures::changed, this, &RepaymentsScreenModel::refresh);
    }
    emit servicesChanged();
    refresh();
}

QString RepaymentsScreenModel::title() const
{
    const QString text = localizedText(QStringLiteral("plan.repayments"));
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
    m_sections.clear();
    m_empty = true;
    if (!m_services) {
        emit changed();
        return;
    }
    const QString language = currentLanguage();
    PlanFigures &figures = m_services->figures();
    const PlanFigures::Items &items = figures.items();
    m_empty = items.empty();
    const PlanTotals::Totals totals = figures.totals(m_today);
    m_monthDue = formatFen(totals.monthDue);
    m_debt = formatFen(totals.debt);
    m_lent = formatFen(totals.lent);

    for (const QString &kind : kKindOrder) {
        QVariantList rows;
        for (const auto &item : items) {
            if (item.plan.isActive() && item.kind && item.kind->key() == kind)
                rows << planRow(item, m_today, language);
        }
        if (!rows.isEmpty())
            m_sections << section(planKindLabel(kind, language), rows);
    }
    QVariantList unknown, closed;
    for (const auto &item : items) {
        if (item.plan.isActive() && !item.kind)
            unknown << plainRow(item, planScreenText("需要更新 App 才能查看", language));
        if (!item.plan.isActive())
            closed << plainRow(item, item.kind ? planKindLabel(item.plan.kind, language) : planScreenText("其他", language));
    }
    if (!unknown.isEmpty())
        m_sections << section(planScreenText("其他", language), unknown);
    if (!closed.isEmpty())
        m_sections << section(planScreenText("已结清", language), closed);
    numberRows(m_sections);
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
