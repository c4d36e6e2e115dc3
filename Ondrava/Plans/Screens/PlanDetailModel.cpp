#include "PlanDetailModel.h"

#include "AmountSheetModel.h"
#include "DataStore.h"
#include "Money.h"
#include "Navigator.h"
#include "PeriodRowsModel.h"
#include "Person.h"
#include "PlanBusy.h"
#include "PlanError.h"
#include "PlanForm.h"
#include "PlanRecord.h"
#include "PlanRules.h"
#include "PlanScreenServices.h"
#include "PlanScreenText.h"
#include "PlanTexts.h"
#include "PrepaySheetModel.h"
#include "RateSheetModel.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// A named key with its Chinese default where the bundle has no entry.
QString namedText(const char *key, const char *fallback, const QString &language)
{
    const QString text = planScreenText(key, language);
    return text == QLatin1String(key) ? QString::fromUtf8(fallback) : text;
}

qint64 daysBetween(const Day &today, const Day &day)
{
    return day.dayNumber() - today.dayNumber();
}

QString monthDay(const Day &day, const QString &language)
{
    return planMonthDay(day.month, day.day, language);
}

QVariantMap metric(const QString &value, const QString &label, bool alert = false)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}, {QStringLiteral("alert"), alert}};
}

QVariantMap line(const QString &text, bool alert = false)
{
    return {{QStringLiteral("text"), text}, {QStringLiteral("alert"), alert}};
}

QVariantMap nextDueLine(const PlanSummary::Loan &loan, const Day &today, const QString &language)
{
    QString text = planScreenText("下次：%1 %2", language)
                       .arg(monthDay(*loan.nextDate, language), formatFen(loan.nextAmount.value_or(0)));
    text += QStringLiteral(" · ") + dueLabel(daysBetween(today, *loan.nextDate), language);
    return line(text, loan.overdueCount >= 1);
}

QVariantMap principalLine(const Plan &plan, const PlanSummary::Iou &iou, const QString &language)
{
    return line(planScreenText("本金 %1 · 已还 %2 · 利息 %3", language)
                    .arg(formatFen(paramInt(QStringLiteral("principal"), plan.params).value_or(0)),
                         formatFen(iou.repaid), formatFen(iou.interest)));
}

QString stateText(OccState state, const QString &language)
{
    switch (state) {
    case OccState::Upcoming: return planScreenText("待还", language);
    case OccState::Due: return dueLabel(0, language);
    case OccState::Paid: return namedText("plan.state.paid", "已还", language);
    case OccState::Overdue: return planScreenText("逾期", language);
    }
    return QString();
}

QString stateTone(OccState state)
{
    switch (state) {
    case OccState::Upcoming: return QString();
    case OccState::Due: return QStringLiteral("green");
    case OccState::Paid: return QStringLiteral("tertiary");
    case OccState::Overdue: return QStringLiteral("red");
    }
    return QString();
}

PeriodRowsModel::Row occurrenceRow(const Occurrence &o, int limit, const QString &language)
{
    PeriodRowsModel::Row row;
    row.period = o.period;
    row.title = planScreenText("第 %1 期 · %2", language).arg(o.period).arg(monthDay(o.date, language));
    QStringList pieces{stateText(o.state, language)};
    if (o.interest) {
        pieces << planScreenText("本金 %1 / 利息 %2", language)
                      .arg(formatFen(o.principal.value_or(0)), formatFen(*o.interest));
    }
    if (o.paidAmount && (!o.amount || *o.amount != *o.paidAmount))
        pieces << planScreenText("实还 %1", language).arg(formatFen(*o.paidAmount));
    row.subtitle = pieces.join(QStringLiteral(" · "));
    row.trailing = o.amount ? formatFen(*o.amount) : planScreenText("金额未填", language);
    row.tone = stateTone(o.state);
    row.tappable = o.period <= limit;
    return row;
}

QString eventTitle(const PlanEntry &e, const QString &language)
{
    if (e.type == QLatin1String("prepay"))
        return planScreenText("提前还款 %1", language).arg(formatFen(e.amount.value_or(0)));
    return planScreenText("年利率改为 %1%", language)
        .arg(argString(e.data, QStringLiteral("rate")).value_or(QStringLiteral("-")));
}

QString eventSubtitle(const PlanEntry &e, const QString &language)
{
    if (e.type == QLatin1String("prepay"))
        return planScreenText("第 %1 期之后 · 点按可删除", language).arg(e.period.value_or(0));
    return planScreenText("从第 %1 期起 · 点按可删除", language).arg(e.period.value_or(0));
}

PeriodRowsModel::Row eventRow(const PlanEntry &e, const QString &language)
{
    PeriodRowsModel::Row row;
    row.event = true;
    row.period = e.period.value_or(0);
    row.entryId = e.id;
    row.title = eventTitle(e, language);
    row.subtitle = eventSubtitle(e, language);
    row.tone = QStringLiteral("green");
    row.tappable = true;
    return row;
}

QVariantMap action(const QString &key, const QString &text, bool primary, bool guarded, int period = 0)
{
    return {{QStringLiteral("key"), key},         {QStringLiteral("text"), text},
            {QStringLiteral("primary"), primary}, {QStringLiteral("guarded"), guarded},
            {QStringLiteral("period"), period}};
}

bool isInstalmentIou(const Plan &plan)
{
    return plan.kind == QLatin1String("iou") && plan.params.contains(QStringLiteral("method"));
}

const PlanEntry *findEntry(const std::vector<PlanEntry> &entries, qint64 id)
{
    for (const PlanEntry &e : entries) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

} // namespace

QString deletionNote(const PlanEntry &entry)
{
    if (entry.type == QLatin1String("paid") || entry.type == QLatin1String("repay"))
        return localizedText(QStringLiteral("记录时若同时记了一笔支出，那笔支出会保留在「财务」里；不需要的话请到那里删除。"));
    return localizedText(QStringLiteral("删除后会按没有这条记录重新计算还款计划。"));
}

const std::vector<Occurrence> &OccurrenceCache::occurrences(const PlanRepository::Item &item, const Day &today)
{
    if (m_key && std::get<0>(*m_key) == item.plan && std::get<1>(*m_key) == item.entries && std::get<2>(*m_key) == today)
        return m_value;
    m_value.clear();
    if (item.kind) {
        try {
            m_value = item.kind->occurrences(item.plan, item.entries, today);
        } catch (const std::exception &) {
            m_value.clear();
        }
    }
    m_key = std::make_tuple(item.plan, item.entries, today);
    return m_value;
}

PlanDetailModel::PlanDetailModel(QObject *parent)
    : QObject(parent), m_rows(new PeriodRowsModel(this)), m_busy(new PlanBusy(this))
{
    connect(m_busy, &PlanBusy::onChanged, this, [this] {
        if (m_amountSheet)
            m_amountSheet->setBusy(m_busy->isOn());
        if (m_loanSheet)
            m_loanSheet->setBusy(m_busy->isOn());
        emit busyChanged();
    });
}

PlanDetailModel::~PlanDetailModel() = default;

void PlanDetailModel::setServices(PlanScreenServices *services)
{
    if (!PlanScreenServices::switchTo(m_services, services, this, m_today, [this] { rebuild(); }))
        return;
    emit servicesChanged();
    rebuild();
}

void PlanDetailModel::setPlanId(qint64 id)
{
    if (m_planId == id)
        return;
    m_planId = id;
    emit planIdChanged();
    closeSheet();
    rebuild();
}

bool PlanDetailModel::busy() const
{
    return m_busy->isOn();
}

QObject *PlanDetailModel::sheetModel() const
{
    if (m_amountSheet)
        return m_amountSheet;
    return m_loanSheet;
}

bool PlanDetailModel::showExpenseToggle() const
{
    if (!hasKind())
        return false;
    if (m_item->plan.kind != QLatin1String("iou"))
        return true;
    if (!m_item->summary)
        return false;
    const auto *iou = std::get_if<PlanSummary::Iou>(&m_item->summary->value);
    return !(iou && iou->lend);
}

QVariantMap PlanDetailModel::deleting() const
{
    if (!m_deleting)
        return {};
    const bool paid = m_deleting->type == QLatin1String("paid");
    return {{QStringLiteral("title"), localizedText(paid ? QStringLiteral("撤销已还") : QStringLiteral("删除这条记录"))},
            {QStringLiteral("message"), deletionNote(*m_deleting)},
            {QStringLiteral("button"), localizedText(paid ? QStringLiteral("撤销已还") : QStringLiteral("删除"))}};
}

QString PlanDetailModel::deletePlanTitle() const
{
    return localizedText(QStringLiteral("删除「%1」？")).arg(title());
}

void PlanDetailModel::rebuild()
{
    m_item.reset();
    if (m_services && m_planId != 0)
        m_item = m_services->plans().item(m_planId, m_today);
    const QString language = currentLanguage();
    m_header.clear();
    m_actions.clear();
    m_periodsTitle.clear();
    m_repayments.clear();
    m_pending.clear();
    m_showRepaymentsTitle = false;
    m_showNoRepayments = false;
    m_occurrences.clear();
    if (m_item) {
        m_occurrences = m_cache.occurrences(*m_item, m_today);
        buildHeader(language);
        if (m_item->kind)
            buildActions();
        buildPeriods(language);
    } else {
        m_rows->setRows({});
    }
    if (!m_sheet.isEmpty())
        buildSheet();
    emit changed();
}

void PlanDetailModel::buildHeader(const QString &language)
{
    const PlanRepository::Item &item = *m_item;
    const Plan &plan = item.plan;
    m_header.insert(QStringLiteral("kind"), item.kind ? planKindLabel(plan.kind, language)
                                                       : planScreenText("其他", language));
    QString person;
    if (plan.personId) {
        if (const auto found = m_services->store().first<Person>(Person::q(Person::f_id) == *plan.personId))
            person = planScreenText("对方：%1", language).arg(found->name());
    }
    m_header.insert(QStringLiteral("person"), person);
    QVariantList metrics, lines;
    double progress = -1;
    QString problem;
    bool problemAlert = false;
    if (!item.summary) {
        if (item.kind) {
            problem = planProblemText(item);
            problemAlert = true;
        } else {
            problem = planScreenText("需要更新 App 才能查看", language);
        }
    } else if (const auto *loan = std::get_if<PlanSummary::Loan>(&item.summary->value)) {
        metrics << metric(formatFen(loan->remainingPrincipal), planScreenText("剩余本金", language))
                << metric(QStringLiteral("%1/%2").arg(loan->paidCount).arg(loan->count), planScreenText("已还期数", language));
        if (loan->count >= 1)
            progress = double(loan->paidCount) / double(loan->count);
        lines << (loan->nextDate ? nextDueLine(*loan, m_today, language) : line(planScreenText("已还清", language)));
    } else if (const auto *card = std::get_if<PlanSummary::Card>(&item.summary->value)) {
        metrics << metric(card->amount ? formatFen(*card->amount) : planScreenText("金额未填", language),
                          planScreenText("本期账单", language))
                << metric(card->paid ? namedText("plan.state.paid", "已还", language)
                                     : dueLabel(daysBetween(m_today, card->dueDate), language),
                          monthDay(card->dueDate, language), card->isOverdue);
    } else if (const auto *iou = std::get_if<PlanSummary::Iou>(&item.summary->value)) {
        metrics << metric(formatFen(iou->remaining), planScreenText(iou->lend ? "对方还欠" : "我还欠", language));
        if (iou->schedule) {
            metrics << metric(QStringLiteral("%1/%2").arg(iou->schedule->paidCount).arg(iou->schedule->count),
                              planScreenText("已还期数", language));
            if (iou->schedule->count >= 1)
                progress = double(iou->schedule->paidCount) / double(iou->schedule->count);
            if (iou->schedule->nextDate)
                lines << nextDueLine(*iou->schedule, m_today, language);
        } else {
            metrics << metric(iou->dueDate ? monthDay(*iou->dueDate, language) : planScreenText("没约定", language),
                              planScreenText("约定还款日", language), iou->isOverdue);
        }
        lines << principalLine(plan, *iou, language);
    }
    m_header.insert(QStringLiteral("problem"), problem);
    m_header.insert(QStringLiteral("problemAlert"), problemAlert);
    m_header.insert(QStringLiteral("metrics"), metrics);
    m_header.insert(QStringLiteral("progress"), progress);
    m_header.insert(QStringLiteral("lines"), lines);
}

void PlanDetailModel::buildActions()
{
    const PlanRepository::Item &item = *m_item;
    const QString language = currentLanguage();
    const auto t = [&language](const char *key) { return planScreenText(key, language); };
    if (item.summary) {
        if (const auto *loan = std::get_if<PlanSummary::Loan>(&item.summary->value)) {
            if (loan->nextPeriod)
                m_actions << action(QStringLiteral("mark"), t("标记本期已还"), true, true, *loan->nextPeriod);
            if (!PlanRules::prepayBlock(item, *loan))
                m_actions << action(QStringLiteral("prepay"), t("提前还款"), false, false);
            if (loan->nextPeriod)
                m_actions << action(QStringLiteral("rate"), t("调整利率"), false, false);
        } else if (const auto *card = std::get_if<PlanSummary::Card>(&item.summary->value)) {
            if (card->currentPeriod) {
                m_actions << action(QStringLiteral("statement"), t("填写本期金额"), true, false);
                if (!card->paid)
                    m_actions << action(QStringLiteral("mark"), t("标记本期已还"), false, true, *card->currentPeriod);
            }
        } else if (const auto *iou = std::get_if<PlanSummary::Iou>(&item.summary->value)) {
            if (iou->remaining != 0) {
                if (iou->schedule && iou->schedule->nextPeriod) {
                    m_actions << action(QStringLiteral("mark"), t(iou->lend ? "标记本期已收" : "标记本期已还"), true, true,
                                        *iou->schedule->nextPeriod)
                              << action(QStringLiteral("repay"), t("记一笔归还"), false, false);
                } else {
                    m_actions << action(QStringLiteral("repay"), t("记一笔归还"), true, false)
                              << action(QStringLiteral("mark"), t(iou->lend ? "对方已还清" : "我已还清"), false, true, 1);
                }
                if (iou->lend)
                    m_actions << action(QStringLiteral("ask"), t("让岚朵帮我想想怎么开口"), false, false);
            }
        }
    }
    m_actions << action(QStringLiteral("edit"), t("编辑"), false, false);
}

void PlanDetailModel::buildPeriods(const QString &language)
{
    const PlanRepository::Item &item = *m_item;
    if (!item.kind || !item.summary) {
        m_rows->setRows({});
        return;
    }
    const Plan &plan = item.plan;
    const int limit = PlanRules::periodLimit(item, *item.summary, m_today).value_or(0);
    std::vector<PeriodRowsModel::Row> rows;
    const bool instalments = isInstalmentIou(plan);
    if (plan.kind == QLatin1String("loan") || instalments)
        m_periodsTitle = planScreenText("还款计划表", language);
    else if (plan.kind == QLatin1String("card"))
        m_periodsTitle = planScreenText("历月账单", language);
    else
        m_periodsTitle = planScreenText("归还记录", language);

    for (const PlanEntry &e : item.entries) {
        if (e.type == QLatin1String("repay")) {
            m_repayments << QVariantMap{{QStringLiteral("id"), e.id},
                                        {QStringLiteral("title"), monthDay(e.date, language)},
                                        {QStringLiteral("trailing"), formatFen(e.amount.value_or(0))}};
        }
    }
    if (plan.kind == QLatin1String("loan") || plan.kind == QLatin1String("card")) {
        QHash<int, std::vector<const PlanEntry *>> events;
        for (const PlanEntry &e : item.entries) {
            if (e.type == QLatin1String("prepay") || e.type == QLatin1String("rate"))
                events[e.period.value_or(0)].push_back(&e);
        }
        std::vector<Occurrence> ordered = m_occurrences;
        if (plan.kind == QLatin1String("card"))
            std::reverse(ordered.begin(), ordered.end());
        QSet<int> periods;
        for (const Occurrence &o : ordered) {
            periods.insert(o.period);
            rows.push_back(occurrenceRow(o, limit, language));
            for (const PlanEntry *e : events.value(o.period))
                rows.push_back(eventRow(*e, language));
        }
        for (const PlanEntry &e : item.entries) {
            if ((e.type == QLatin1String("prepay") || e.type == QLatin1String("rate")) && !periods.contains(e.period.value_or(0))) {
                m_pending << QVariantMap{{QStringLiteral("id"), e.id},
                                         {QStringLiteral("title"), eventTitle(e, language)},
                                         {QStringLiteral("subtitle"), eventSubtitle(e, language)}};
            }
        }
        m_repayments.clear();
    } else if (instalments) {
        for (const Occurrence &o : m_occurrences)
            rows.push_back(occurrenceRow(o, limit, language));
        m_showRepaymentsTitle = !m_repayments.isEmpty();
    } else {
        m_showNoRepayments = m_repayments.isEmpty();
    }
    m_rows->setRows(std::move(rows));
}

void PlanDetailModel::buildSheet()
{
    m_periodSheet.clear();
    const auto *summary = m_item && m_item->summary ? &m_item->summary->value : nullptr;
    const auto *loan = summary ? std::get_if<PlanSummary::Loan>(summary) : nullptr;
    const auto *card = summary ? std::get_if<PlanSummary::Card>(summary) : nullptr;
    const QString language = currentLanguage();
    QPointer<PlanDetailModel> self = this;
    QString kind = QStringLiteral("empty");
    // Set when the sheet asks for an amount; an open amount sheet of the same identity keeps its text.
    std::function<AmountSheetModel *()> makeAmount;

    if (!m_item) {
        // A plan deleted meanwhile: the sheet has nothing to show.
    } else if (m_sheet == QLatin1String("prepay") || m_sheet == QLatin1String("rate")) {
        if (loan)
            kind = m_sheet;
    } else if (m_sheet == QLatin1String("statement")) {
        if (card && card->currentPeriod) {
            kind = QStringLiteral("amount");
            const int period = *card->currentPeriod;
            const QString note = planScreenText("第 %1 期 · %2", language).arg(period).arg(monthDay(card->statementDate, language));
            const std::optional<qint64> amount = card->amount;
            makeAmount = [this, self, period, note, amount, language] {
                return new AmountSheetModel(planScreenText("填写本期金额", language), note, PlanForm::yuanText(amount),
                                            [self, period](qint64 fen) { if (self) self->recordStatement(fen, period); }, this);
            };
        }
    } else if (m_sheet == QLatin1String("repay")) {
        kind = QStringLiteral("amount");
        const char *note = m_item->plan.params.contains(QStringLiteral("method"))
            ? "按先后抵扣各期，多还的算到后面几期" : "记一笔部分归还；如果已经全部还清，用「已还清」按钮";
        makeAmount = [this, self, note, language] {
            return new AmountSheetModel(planScreenText("记一笔归还", language), planScreenText(note, language), QString(),
                                        [self](qint64 fen) { if (self) self->recordRepayment(fen); }, this);
        };
    } else if (m_sheet.startsWith(QLatin1String("period"))) {
        kind = QStringLiteral("period");
        const int period = m_sheet.mid(6).toInt();
        const Occurrence *occurrence = nullptr;
        for (const Occurrence &o : m_occurrences) {
            if (o.period == period) {
                occurrence = &o;
                break;
            }
        }
        const QString title = planScreenText("第 %1 期 · %2", language)
                                  .arg(period)
                                  .arg(occurrence ? monthDay(occurrence->date, language) : QString());
        m_periodSheet.insert(QStringLiteral("title"), title);
        const PlanEntry *recorded = nullptr;
        for (auto it = m_item->entries.rbegin(); it != m_item->entries.rend(); ++it) {
            if (it->type == QLatin1String("paid") && it->period == period) {
                recorded = &*it;
                break;
            }
        }
        bool countsPaid = occurrence && occurrence->state == OccState::Paid;
        if (!countsPaid && summary) {
            if (loan)
                countsPaid = !loan->nextPeriod;
            else if (const auto *iou = std::get_if<PlanSummary::Iou>(summary))
                countsPaid = iou->remaining == 0;
        }
        QString mode;
        if (recorded) {
            mode = QStringLiteral("recorded");
            m_periodSheet.insert(QStringLiteral("line"), planScreenText("%1 记为已还：%2", language)
                                                             .arg(monthDay(recorded->date, language),
                                                                  formatFen(recorded->amount.value_or(0))));
            m_periodSheet.insert(QStringLiteral("note"), deletionNote(*recorded));
            m_periodSheet.insert(QStringLiteral("entryId"), recorded->id);
        } else if (countsPaid && m_item->plan.kind == QLatin1String("iou")) {
            mode = QStringLiteral("repayments");
            m_periodSheet.insert(QStringLiteral("line"), planScreenText("已由归还记录抵扣。要撤销，在下面的「归还记录」里删除对应的那笔", language));
        } else if (countsPaid) {
            mode = QStringLiteral("auto");
            m_periodSheet.insert(QStringLiteral("line"), planScreenText("已按自动扣款算作已还；如果没扣成功，在「编辑」里关掉自动扣款", language));
        } else {
            mode = QStringLiteral("amount");
            const std::optional<qint64> amount = occurrence ? occurrence->amount : std::nullopt;
            makeAmount = [this, self, period, title, amount, language] {
                return new AmountSheetModel(planScreenText("实际还款额", language), title, PlanForm::yuanText(amount),
                                            [self, period](qint64 fen) { if (self) self->markPaid(period, fen); }, this);
            };
        }
        m_periodSheet.insert(QStringLiteral("mode"), mode);
    }

    if (makeAmount) {
        if (!m_amountSheet || m_amountFor != m_sheet) {
            if (m_amountSheet)
                m_amountSheet->deleteLater();
            m_amountSheet = makeAmount();
            m_amountFor = m_sheet;
        }
        m_amountSheet->setBusy(busy());
    } else if (m_amountSheet) {
        m_amountSheet->deleteLater();
        m_amountSheet = nullptr;
        m_amountFor.clear();
    }
    if (kind == QLatin1String("prepay") || kind == QLatin1String("rate")) {
        if (m_loanSheet && m_sheetKind == kind) {
            m_loanSheet->setItem(*m_item, *loan);
        } else {
            if (m_loanSheet)
                m_loanSheet->deleteLater();
            const auto save = [self](const PlanEntry &entry) { if (self) self->addEntry(entry); };
            if (kind == QLatin1String("prepay"))
                m_loanSheet = new PrepaySheetModel(*m_item, *loan, m_today, save, this);
            else
                m_loanSheet = new RateSheetModel(*m_item, *loan, m_today, save, this);
        }
        m_loanSheet->setBusy(busy());
    } else if (m_loanSheet) {
        m_loanSheet->deleteLater();
        m_loanSheet = nullptr;
    }
    m_sheetKind = kind;
    emit sheetChanged();
}

void PlanDetailModel::runAction(int index)
{
    if (index < 0 || index >= m_actions.size() || !m_item)
        return;
    const QVariantMap a = m_actions.at(index).toMap();
    const QString key = a.value(QStringLiteral("key")).toString();
    if (key == QLatin1String("mark")) {
        markPaid(a.value(QStringLiteral("period")).toInt(), std::nullopt);
    } else if (key == QLatin1String("edit")) {
        if (m_services && m_services->navigator())
            m_services->navigator()->go(Route::numbered(Route::Case::planEdit, m_planId));
    } else if (key == QLatin1String("ask")) {
        const auto *iou = m_item->summary ? std::get_if<PlanSummary::Iou>(&m_item->summary->value) : nullptr;
        if (iou && m_services && m_services->navigator()) {
            const QString prompt = localizedText(QStringLiteral("「%1」还剩 %2 没还。帮我想一段得体、不伤感情的话提醒对方还钱。"))
                                       .arg(m_item->plan.title, formatFen(iou->remaining));
            m_services->navigator()->openChat(prompt);
        }
    } else {
        openSheet(key);
    }
}

void PlanDetailModel::openSheet(const QString &sheet)
{
    if (m_sheet == sheet)
        return;
    closeSheet();
    m_sheet = sheet;
    buildSheet();
}

void PlanDetailModel::openPeriod(int period)
{
    openSheet(QStringLiteral("period") + QString::number(period));
}

void PlanDetailModel::closeSheet()
{
    if (m_sheet.isEmpty())
        return;
    m_sheet.clear();
    m_sheetKind.clear();
    m_periodSheet.clear();
    if (m_amountSheet)
        m_amountSheet->deleteLater();
    if (m_loanSheet)
        m_loanSheet->deleteLater();
    m_amountSheet = nullptr;
    m_loanSheet = nullptr;
    m_amountFor.clear();
    emit sheetChanged();
}

void PlanDetailModel::askToDelete(qint64 entryId)
{
    if (!m_item)
        return;
    if (const PlanEntry *entry = findEntry(m_item->entries, entryId)) {
        m_deleting = *entry;
        emit deletingChanged();
    }
}

void PlanDetailModel::confirmDelete()
{
    if (!m_deleting)
        return;
    const qint64 id = m_deleting->id;
    deleteEntry(id);
    // Closed also when the busy flag refused the deletion.
    m_deleting.reset();
    emit deletingChanged();
}

void PlanDetailModel::dismissDelete()
{
    if (!m_deleting)
        return;
    m_deleting.reset();
    emit deletingChanged();
}

void PlanDetailModel::undoPayment(qint64 entryId)
{
    deleteEntry(entryId);
}

void PlanDetailModel::askToDeletePlan()
{
    m_deletingPlan = true;
    emit deletingChanged();
}

void PlanDetailModel::dismissDeletePlan()
{
    if (!m_deletingPlan)
        return;
    m_deletingPlan = false;
    emit deletingChanged();
}

void PlanDetailModel::confirmDeletePlan()
{
    dismissDeletePlan();
    deletePlan();
}

void PlanDetailModel::guarded(const std::function<void()> &action)
{
    m_busy->run([this, &action] {
        try {
            action();
        } catch (const std::exception &) {
            // The error's own text is not for the user here.
            if (m_services)
                m_services->toast(localizedText(QStringLiteral("操作失败")));
        }
    });
}

void PlanDetailModel::addEntry(const PlanEntry &entry)
{
    guarded([this, entry] {
        m_services->plans().addEntry(m_planId, entry, m_today);
        closeSheet();
    });
}

void PlanDetailModel::recordStatement(qint64 amount, int period)
{
    PlanEntry entry;
    entry.type = QStringLiteral("statement");
    entry.date = m_today;
    entry.period = period;
    entry.amount = amount;
    addEntry(entry);
}

void PlanDetailModel::recordRepayment(qint64 amount)
{
    PlanEntry entry;
    entry.type = QStringLiteral("repay");
    entry.date = m_today;
    entry.period = 1;
    entry.amount = amount;
    addEntry(entry);
}

void PlanDetailModel::markPaid(std::optional<int> period, std::optional<qint64> amount)
{
    guarded([this, period, amount] {
        const bool recorded = m_services->plans().markPaid(m_planId, period, m_today, std::nullopt, amount);
        closeSheet();
        if (recorded) {
            m_services->toast(localizedText(QStringLiteral("已标记为已还")));
        } else {
            m_services->toast(localizedText(QStringLiteral("这一期已经记过了")));
        }
    });
}

void PlanDetailModel::deleteEntry(qint64 entryId)
{
    guarded([this, entryId] {
        if (!m_services->plans().undo(entryId, m_today))
            throw PlanError(PlanRepository::saveFailedText());
        closeSheet();
    });
}

void PlanDetailModel::writeRecord(const std::function<void(PlanRecord &)> &change)
{
    const auto record = m_services->store().first<PlanRecord>(PlanRecord::q(PlanRecord::f_id) == m_planId);
    if (!record)
        throw PlanError(QStringLiteral("找不到这个计划"));
    m_services->plans().update(*record, change);
}

void PlanDetailModel::setLogExpense(bool value)
{
    guarded([this, value] {
        writeRecord([value](PlanRecord &record) { record.setLogExpense(value); });
    });
    // The switch shows the stored value again when the write was refused.
    emit changed();
}

void PlanDetailModel::setStatus(const QString &status)
{
    guarded([this, status] {
        writeRecord([status](PlanRecord &record) { record.setStatus(status); });
    });
}

void PlanDetailModel::toggleStatus()
{
    setStatus(active() ? QStringLiteral("closed") : QStringLiteral("active"));
}

void PlanDetailModel::deletePlan()
{
    guarded([this] {
        if (!m_services->plans().remove(m_planId))
            throw PlanError(PlanRepository::saveFailedText());
        if (m_services->navigator())
            m_services->navigator()->back();
    });
}
