#include "PlanTools.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "LoanKind.h"
#include "Money.h"
#include "PlanError.h"
#include "PlanForm.h"
#include "PlanRecord.h"
#include "PlanRules.h"
#include "PlanTexts.h"
#include "RecordNumbers.h"
#include "ToolText.h"

#include <QHash>

#include <cmath>

namespace PlanTools {

namespace {

QString textOf(const JSONObject &args, const QString &key)
{
    return argString(args, key).value_or(QString());
}

const QHash<QString, QStringList> &entryTypes()
{
    static const QHash<QString, QStringList> types{{QStringLiteral("loan"), {"paid", "prepay", "rate"}},
                                                   {QStringLiteral("card"), {"paid", "statement"}},
                                                   {QStringLiteral("iou"), {"paid", "repay"}}};
    return types;
}

bool isKnownKind(const QString &kind)
{
    return entryTypes().contains(kind);
}

QString unknownKindText(const QString &kind)
{
    return QStringLiteral("未知的计划种类：") + kind + QStringLiteral("，只能是 loan、card 或 iou");
}

std::optional<double> numberOf(const JSON &value)
{
    if (value.isNumber())
        return value.numberValue();
    if (value.isString()) {
        QString text = value.stringValue();
        text.remove(u',');
        return parseFloatText(text.trimmed());
    }
    return std::nullopt;
}

void requireKeys(const JSONObject &params, const std::vector<std::pair<const char *, const char *>> &keys)
{
    for (const auto &[key, label] : keys) {
        if (!params.count(QString::fromLatin1(key)))
            throw ToolError(QStringLiteral("缺少") + QString::fromUtf8(label));
    }
}

QString stateLabel(OccState state)
{
    switch (state) {
    case OccState::Upcoming: return QStringLiteral("待还");
    case OccState::Due: return QStringLiteral("今天到期");
    case OccState::Paid: return QStringLiteral("已还");
    case OccState::Overdue: return QStringLiteral("逾期");
    }
    return QString();
}

QString occurrenceLine(const Occurrence &o)
{
    return QStringLiteral("第%1期 ").arg(o.period) + planDayText(o.date) + u' '
        + (o.amount ? formatFen(*o.amount) : QStringLiteral("金额未填")) + u' ' + stateLabel(o.state);
}

std::optional<QString> paramsText(const Plan &plan)
{
    const JSONObject &p = plan.params;
    QStringList pieces;
    const auto value = [&](const char *key) -> std::optional<QString> {
        const auto it = p.find(QString::fromLatin1(key));
        if (it == p.end())
            return std::nullopt;
        if (it->second.isBool())
            return it->second.boolValue() ? QStringLiteral("true") : QStringLiteral("false");
        return argString(p, QString::fromLatin1(key));
    };
    const auto piece = [&](const char *label, const char *key, const char *suffix = "") {
        if (const auto v = value(key))
            pieces << QString::fromUtf8(label) + *v + QString::fromUtf8(suffix);
    };
    const auto yesNo = [&](const char *label, const char *key) {
        if (const auto v = value(key))
            pieces << QString::fromUtf8(label) + (*v == QLatin1String("true") ? QStringLiteral("是") : QStringLiteral("否"));
    };
    const auto principal = [&] {
        if (p.count(QStringLiteral("principal")))
            pieces << QStringLiteral("本金") + formatFen(paramInt(QStringLiteral("principal"), p).value_or(0));
    };
    if (plan.kind == QLatin1String("loan")) {
        principal();
        piece("期数", "months");
        piece("方式", "method");
        piece("年利率", "rate", "%");
        piece("首期日", "firstDate");
        piece("还款日", "day");
        piece("每期费率", "feeRate", "%");
        yesNo("自动扣款", "autoDebit");
    } else if (plan.kind == QLatin1String("card")) {
        piece("账单日", "statementDay");
        piece("还款日", "dueDay");
        piece("账单日后天数", "dueAfter");
        piece("第1期账单月", "startMonth");
        piece("发卡行", "issuer");
        yesNo("自动还款", "autoDebit");
    } else if (plan.kind == QLatin1String("iou")) {
        piece("方向", "direction");
        principal();
        piece("借款日", "startDate");
        piece("约定还款日", "dueDate");
        piece("年利率", "rate", "%");
        piece("分期方式", "method");
        piece("期数", "months");
        piece("首期日", "firstDate");
    }
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.join(QStringLiteral("，"));
}

QString duplicateText(const PlanEntry &entry, int period)
{
    const QString what = entry.type == QLatin1String("prepay")
        ? QStringLiteral("提前还款 ") + formatFen(entry.amount.value_or(0))
        : QStringLiteral("利率调整 ") + textOf(entry.data, QStringLiteral("rate")) + QStringLiteral("%");
    return QStringLiteral("第%1期已有").arg(period) + what + QStringLiteral("，要改请先删除那条记录（用户在还款页里删）");
}

QString periodRangeText(int period, int limit)
{
    return QStringLiteral("第 %1 期不存在：这个计划现在可记的是第 1 到 %2 期").arg(period).arg(limit);
}

std::pair<QString, QString> prepayMode(const PlanRepository::Item &item, const JSONObject &args)
{
    const LoanCalc::Params params = LoanKind::params(item.plan.params);
    if (params.method == LoanCalc::Method::EqualPrincipalFee)
        throw ToolError(QStringLiteral("等本等费（信用卡分期）不支持提前还款"));
    const auto mode = argString(args, QStringLiteral("mode"));
    if (!mode)
        return {QStringLiteral("reduce"), QString()};
    if (*mode != QLatin1String("shorten") && *mode != QLatin1String("reduce"))
        throw ToolError(QStringLiteral("mode 只能是 shorten（缩短期限）或 reduce（减少月供）"));
    if (params.method == LoanCalc::Method::InterestOnly)
        return {QStringLiteral("reduce"), QStringLiteral("（先息后本不区分缩短期限与减少月供，mode 已忽略）")};
    return {*mode, QString()};
}

QString impactText(const PlanRepository::Item &item, const std::vector<PlanEntry> &entries, const PlanEntry &entry)
{
    const LoanCalc::Params params = LoanKind::params(item.plan.params);
    const auto before = LoanCalc::compute(params, LoanKind::events(entries));
    std::vector<PlanEntry> withEntry = entries;
    withEntry.push_back(entry);
    const auto after = LoanCalc::compute(params, LoanKind::events(withEntry));
    if (!entry.period)
        throw PlanError(QStringLiteral("缺少期数"));
    const int p = *entry.period;
    const bool prepay = entry.type == QLatin1String("prepay");
    const auto rows = [&](const LoanCalc::Result &result) {
        std::vector<LoanCalc::Period> out;
        for (const auto &row : result.periods) {
            if (prepay ? row.period > p : row.period >= p)
                out.push_back(row);
        }
        return out;
    };
    const auto rowsBefore = rows(before);
    const auto rowsAfter = rows(after);
    const auto interestOf = [](const std::vector<LoanCalc::Period> &list) {
        qint64 sum = 0;
        for (const auto &row : list)
            sum += row.interest; // within the schedule's checked total
        return sum;
    };
    const auto firstPayment = [](const std::vector<LoanCalc::Period> &list) {
        return list.empty() ? QStringLiteral("无") : formatFen(list.front().payment);
    };
    const qint64 interestBefore = interestOf(rowsBefore);
    const qint64 interestAfter = interestOf(rowsAfter);
    return QStringLiteral("剩余期数 %1 → %2；下一期 ").arg(rowsBefore.size()).arg(rowsAfter.size()) + firstPayment(rowsBefore)
        + QStringLiteral(" → ") + firstPayment(rowsAfter) + QStringLiteral("；剩余利息 ") + formatFen(interestBefore)
        + QStringLiteral(" → ") + formatFen(interestAfter) + QStringLiteral("，")
        + (interestAfter > interestBefore ? QStringLiteral("多付利息 ") + formatFen(interestAfter - interestBefore)
                                          : QStringLiteral("省下利息 ") + formatFen(interestBefore - interestAfter))
        + QStringLiteral("。");
}

PlanRepository::Item findPlan(std::optional<qint64> id, const PlanRepository &store, const Day &today)
{
    if (!id)
        throw ToolError(QStringLiteral("缺少计划编号 id"));
    auto item = store.item(*id, today);
    if (!item)
        throw ToolError(QStringLiteral("找不到计划 #%1").arg(*id));
    return std::move(*item);
}

std::optional<qint64> planId(const JSONObject &args)
{
    return integer(args, QStringLiteral("id"), 1, 999999999999, QStringLiteral("计划编号 id"));
}

struct Deps
{
    PlanRepository *store = nullptr;
    std::function<PersonMatch(const QString &)> findPerson;
    std::function<void()> plansChanged;
    std::function<Day()> today;

    void changed() const
    {
        if (plansChanged)
            plansChanged();
    }
};

using Body = std::function<QString(const JSONObject &, ToolContext &)>;

// The four tools whose failures go through toolErrorOf.
ToolRun mapped(Body body)
{
    return [body = std::move(body)](JSONObject args, ToolContext context) -> QCoro::Task<QString> {
        QString answer;
        try {
            answer = body(args, context);
        } catch (...) {
            throw toolErrorOf(std::current_exception());
        }
        co_return answer;
    };
}

ToolRun plain(Body body)
{
    return [body = std::move(body)](JSONObject args, ToolContext context) -> QCoro::Task<QString> {
        co_return body(args, context);
    };
}

std::optional<int> currentPeriod(const PlanSummary &summary)
{
    if (const auto *loan = std::get_if<PlanSummary::Loan>(&summary.value))
        return loan->nextPeriod;
    if (const auto *card = std::get_if<PlanSummary::Card>(&summary.value))
        return card->currentPeriod;
    const auto &iou = std::get<PlanSummary::Iou>(summary.value);
    if (iou.schedule && iou.schedule->nextPeriod)
        return iou.schedule->nextPeriod;
    return 1;
}

QString noPeriodText(const QString &kind)
{
    return kind == QLatin1String("card") ? QStringLiteral("这张卡还没有出过账单，没有可记录的期数")
                                         : QStringLiteral("这个计划现在没有可记录的期数");
}

int checkedPeriod(qint64 period)
{
    return int(period); // within 1 to 2000 by the reader
}

// calc_loan
QString calcLoan(const Deps &d, const JSONObject &args, ToolContext &context)
{
    const Day today = d.today();
    const JSONObject params = newParams(QStringLiteral("loan"), args, today);
    const LoanKind kind;
    const LoanCalc::Params loan = LoanKind::params(kind.validate(params, today));
    const LoanCalc::Result result = LoanCalc::compute(loan);
    const QString answer = loanCalcText(loan);
    chatcard::ChatCard card;
    card.type = QStringLiteral("plan");
    card.title = QStringLiteral("贷款试算 · ") + loanMethodLabel(loan.method, QStringLiteral("zh"))
        + (loan.method == LoanCalc::Method::EqualPrincipal ? QStringLiteral("（首月）") : QString());
    // The card's amount is defined in yuan: converted from fen at the last step.
    card.amount = double(result.totals.firstPayment) / 100.0;
    card.category = QStringLiteral("loan");
    card.suggestions.push_back(chatcard::Suggestion{QStringLiteral("保存为还款计划"), QStringLiteral("ask"),
                                                    QStringLiteral("把刚才算的这笔贷款保存为还款计划，到期提醒我。"),
                                                    std::nullopt, std::nullopt, std::nullopt});
    context.sink->card = card;
    return answer;
}

QString listPlans(const Deps &d, const JSONObject &args, ToolContext &)
{
    const auto kind = argString(args, QStringLiteral("kind"));
    if (kind && !isKnownKind(*kind))
        throw ToolError(QStringLiteral("kind 只能是 loan、card 或 iou"));
    const bool includeClosed = flag(args, QStringLiteral("includeClosed")).value_or(false);
    QStringList lines;
    for (const auto &item : d.store->items(d.today())) {
        if (kind && item.plan.kind != *kind)
            continue;
        if (!includeClosed && !item.plan.isActive())
            continue;
        lines << planLine(item);
    }
    return lines.isEmpty() ? QStringLiteral("还没有还款计划。") : lines.join(u'\n');
}

QString getPlan(const Deps &d, const JSONObject &args, ToolContext &context)
{
    const Day today = d.today();
    const auto item = findPlan(planId(args), *d.store, today);
    context.sink->card = planCard(item);
    std::vector<Occurrence> periods;
    if (item.kind) {
        try {
            periods = item.kind->occurrences(item.plan, item.entries, today);
        } catch (const std::exception &) {
        }
    }
    const qint64 count = qint64(periods.size());
    qint64 current = count;
    for (qint64 i = 0; i < count; ++i) {
        if (periods[size_t(i)].state != OccState::Paid) {
            current = i;
            break;
        }
    }
    QString text = planLine(item);
    if (const auto params = paramsText(item.plan))
        text += QStringLiteral("\n参数：") + *params;
    QStringList window;
    for (qint64 i = std::max<qint64>(0, current - 3); i < std::min(count, current + 6); ++i)
        window << occurrenceLine(periods[size_t(i)]);
    if (!window.isEmpty())
        text += u'\n' + window.join(u'\n');
    for (const PlanEntry &entry : item.entries) {
        if (entry.type == QLatin1String("prepay"))
            text += QStringLiteral("\n第%1期后提前还款 ").arg(entry.period.value_or(0)) + formatFen(entry.amount.value_or(0));
        else if (entry.type == QLatin1String("rate"))
            text += QStringLiteral("\n第%1期起年利率改为 ").arg(entry.period.value_or(0)) + textOf(entry.data, QStringLiteral("rate"))
                + QStringLiteral("%");
    }
    return text;
}

QString savePlan(const Deps &d, const JSONObject &args, ToolContext &context)
{
    const Day today = d.today();
    const auto kind = argString(args, QStringLiteral("kind"));
    if (!kind)
        throw ToolError(QStringLiteral("缺少参数 kind"));
    if (!isKnownKind(*kind))
        throw ToolError(unknownKindText(*kind));
    const auto id = planId(args);
    std::optional<PlanRepository::Item> existing;
    if (id) {
        existing = findPlan(id, *d.store, today);
        if (!existing->kind)
            throw ToolError(QStringLiteral("计划 #%1 需要更新 App 才能修改").arg(*id));
        if (existing->plan.kind != *kind)
            throw ToolError(QStringLiteral("计划 #%1 是「").arg(*id) + planKindLabel(existing->plan.kind, QStringLiteral("zh"))
                            + QStringLiteral("」，不能改成别的种类；要换种类请新建"));
    }

    // The person link: a change (link or unlink) and at most one note.
    std::optional<std::optional<qint64>> link;
    QString note;
    const auto personIt = args.find(QStringLiteral("person"));
    std::optional<QString> word;
    if (personIt != args.end()) {
        if (personIt->second.isString())
            word = personIt->second.stringValue().trimmed();
        else if (personIt->second.isNumber() && std::isfinite(personIt->second.numberValue())
                 && std::trunc(personIt->second.numberValue()) == personIt->second.numberValue())
            word = QStringLiteral("#") + argString(args, QStringLiteral("person")).value_or(QString());
    }
    if (word) {
        if (word->isEmpty()) {
            if (!existing)
                throw ToolError(QStringLiteral("新建计划时 person 不能为空；不关联亲友就不要填"));
            link = std::optional<qint64>();
        } else {
            const PersonMatch match = d.findPerson ? d.findPerson(*word) : PersonMatch{};
            if (const auto *one = std::get_if<PersonMatch::One>(&match.value)) {
                link = std::optional<qint64>(one->id);
                note = QStringLiteral("已关联亲友 ") + one->name;
            } else if (const auto *many = std::get_if<std::vector<PersonMatch::Candidate>>(&match.value)) {
                QStringList names;
                for (const auto &c : *many)
                    names << QStringLiteral("#%1 ").arg(c.id) + c.name
                            + (c.relation.isEmpty() ? QString() : QStringLiteral("（") + c.relation + QStringLiteral("）"));
                throw ToolError(QStringLiteral("「") + *word + QStringLiteral("」对上了多个亲友，请用 person=\"#编号\" 指定：")
                                + names.join(QStringLiteral("；")));
            } else {
                note = QStringLiteral("没找到叫 ") + *word
                    + (existing ? QStringLiteral(" 的亲友，关联保持不变") : QStringLiteral(" 的亲友，未关联"));
            }
        }
    }

    static const char *const parameterKeys[] = {"amount", "years", "months", "rate", "method", "firstDate", "day", "feeRate",
                                                "autoDebit", "statementDay", "dueDay", "dueAfter", "issuer", "startMonth",
                                                "direction", "startDate", "dueDate"};
    bool parametersGiven = false;
    for (const char *key : parameterKeys) {
        const QString k = QString::fromLatin1(key);
        const auto it = args.find(k);
        parametersGiven = parametersGiven || argString(args, k) || (it != args.end() && it->second.isBool());
    }

    DataStore &store = d.store->store();
    qint64 number = 0;
    if (!existing) {
        const QString title = textOf(args, QStringLiteral("title"));
        const JSONObject params = newParams(*kind, args, today);
        const bool logExpense = flag(args, QStringLiteral("logExpense")).value_or(false);
        const PlanKind *planKind = PlanKinds::find(*kind);
        if (!planKind)
            throw PlanError(unknownKindText(*kind));
        const JSONObject validated = planKind->validate(params, today);
        number = d.store->create(*kind, planDisplayTitle(title, *kind, currentLanguage()), JSON(validated).encodedString(),
                                 link.value_or(std::nullopt), logExpense);
    } else {
        number = *id;
        std::optional<JSONObject> params;
        if (parametersGiven)
            params = changedParams(*kind, existing->plan.params, args, today);
        if (params && *kind == QLatin1String("card")) {
            const auto before = argString(existing->plan.params, QStringLiteral("startMonth"));
            const auto after = argString(*params, QStringLiteral("startMonth"));
            if (before && after && *before != *after && PlanRules::hasRecords(existing->entries))
                throw ToolError(QStringLiteral("这张卡已经有已还或账单金额的记录，改第 1 期账单月会让这些记录对到别的期，不能改；需要的话请新建一张"));
        }
        const auto record = store.first<PlanRecord>(PlanRecord::q(PlanRecord::f_id) == number);
        if (!record)
            throw PlanError(QStringLiteral("找不到这个计划"));
        QString newParamsText = record->params();
        if (params) {
            const PlanKind *planKind = PlanKinds::find(record->kind());
            if (!planKind)
                throw PlanError(QStringLiteral("需要更新 App 才能修改这个计划"));
            newParamsText = JSON(planKind->validate(*params, today)).encodedString();
        }
        const QString title = textOf(args, QStringLiteral("title"));
        const auto log = flag(args, QStringLiteral("logExpense"));
        d.store->update(*record, [&](PlanRecord &plan) {
            plan.setParams(newParamsText);
            if (!title.isEmpty())
                plan.setTitle(title);
            if (log)
                plan.setLogExpense(*log);
            if (link)
                plan.setPersonId(*link);
        });
        if (link)
            d.store->personRefChanged(record->uid());
    }
    d.changed();
    const auto item = findPlan(number, *d.store, today);
    context.sink->card = planCard(item);
    return QStringLiteral("已保存：") + planLine(item) + (note.isEmpty() ? QString() : QStringLiteral("。") + note);
}

QString recordEntry(const Deps &d, const JSONObject &args, ToolContext &context)
{
    const Day today = d.today();
    const auto id = planId(args);
    const auto item = findPlan(id, *d.store, today);
    const auto type = argString(args, QStringLiteral("type"));
    if (!type)
        throw ToolError(QStringLiteral("缺少参数 type"));
    if (!item.kind)
        throw ToolError(QStringLiteral("计划 #%1 需要更新 App 才能记录").arg(*id));
    if (!item.summary)
        throw ToolError(QStringLiteral("计划 #%1 的参数有误（").arg(*id) + item.error.value_or(QStringLiteral("算不出来"))
                        + QStringLiteral("），先用 save_plan 修正"));
    const QString kind = item.plan.kind;
    const QStringList allowed = entryTypes().value(kind);
    if (!allowed.contains(*type))
        throw ToolError(planKindLabel(kind, QStringLiteral("zh")) + QStringLiteral("计划不能记「") + *type
                        + QStringLiteral("」，可用的类型：") + allowed.join(QStringLiteral("、")));
    const Day date = day(args, QStringLiteral("date"), today).value_or(today);
    if (date > today)
        throw ToolError(QStringLiteral("日期 ") + planDayText(date)
                        + QStringLiteral(" 在今天之后，只能记已经发生的事；没写年份的日期按最近的未来算，请带上年份"));
    const auto amount = fen(args, QStringLiteral("amount"));
    if ((*type == QLatin1String("prepay") || *type == QLatin1String("statement") || *type == QLatin1String("repay"))
        && (!amount || *amount < 1))
        throw ToolError(QStringLiteral("记「") + *type + QStringLiteral("」需要大于 0 的金额 amount"));
    const auto newRate = rate(args, QStringLiteral("rate"));
    if (*type == QLatin1String("rate") && !newRate)
        throw ToolError(QStringLiteral("记利率调整需要新的年利率 rate"));
    const PlanSummary &summary = *item.summary;
    const auto current = currentPeriod(summary);
    const auto givenPeriod = integer(args, QStringLiteral("period"), 1, 2000, QStringLiteral("period"));

    if (*type == QLatin1String("paid")) {
        const auto limit = PlanRules::periodLimit(item, summary, today);
        std::optional<int> period = givenPeriod ? std::optional<int>(checkedPeriod(*givenPeriod)) : current;
        if (!period && kind == QLatin1String("card"))
            throw ToolError(QStringLiteral("这张卡还没有出过账单，没有可标记已还的期数"));
        if (period) {
            if (!limit || *limit < 1)
                throw ToolError(kind == QLatin1String("card") ? QStringLiteral("这张卡还没有出过账单，没有可记录的期数")
                                                              : QStringLiteral("这个计划现在没有可记录的期数"));
            if (*period < 1 || *period > *limit)
                throw ToolError(periodRangeText(*period, *limit));
        }
        const bool recorded = d.store->markPaid(*id, period, today, date, std::nullopt);
        const auto after = findPlan(id, *d.store, today);
        context.sink->card = planCard(after);
        if (!recorded)
            return QStringLiteral("这一期已经记录过已还（或已还清），没有重复记录。") + planLine(after);
        d.changed();
        return QStringLiteral("已记录。") + planLine(after);
    }

    std::optional<int> defaultPeriod;
    std::optional<int> limit = PlanRules::periodLimit(item, summary, today);
    const bool loanPrepay = kind == QLatin1String("loan") && *type == QLatin1String("prepay");
    if (loanPrepay) {
        const auto &loan = std::get<PlanSummary::Loan>(summary.value);
        if (!loan.nextPeriod)
            throw ToolError(QStringLiteral("这笔贷款已经还清，不能提前还款"));
        if (loan.count < 2)
            throw ToolError(QStringLiteral("只有 1 期的贷款不能提前还款"));
        defaultPeriod = std::min(loan.count - 1, std::max(loan.paidCount, 1));
        if (limit)
            limit = *limit - 1;
    }
    if (*type == QLatin1String("rate") && !current)
        throw ToolError(QStringLiteral("这笔贷款已经还清，没有可调整利率的期数"));
    std::optional<int> period = givenPeriod ? std::optional<int>(checkedPeriod(*givenPeriod)) : (defaultPeriod ? defaultPeriod : current);
    if (!period)
        throw ToolError(QStringLiteral("没有可记录的期数，请用 period 指定"));
    if (*type == QLatin1String("prepay") || *type == QLatin1String("rate")) {
        if (const auto duplicate = PlanRules::entry(item.entries, *type, *period))
            throw ToolError(duplicateText(*duplicate, *period));
    }
    if (!limit || *limit < 1)
        throw ToolError(noPeriodText(kind));
    if (*period < 1 || *period > *limit)
        throw ToolError(periodRangeText(*period, *limit));

    PlanEntry entry;
    entry.type = *type;
    entry.date = date;
    entry.period = period;
    entry.amount = amount;
    QString modeNote;
    if (*type == QLatin1String("prepay")) {
        const auto [mode, noteText] = prepayMode(item, args);
        entry.data[QStringLiteral("mode")] = JSON(mode);
        modeNote = noteText;
    }
    if (newRate)
        entry.data[QStringLiteral("rate")] = JSON(*newRate);
    QString impact;
    if (*type == QLatin1String("prepay") || *type == QLatin1String("rate"))
        impact = impactText(item, item.entries, entry);
    d.store->addEntry(*id, entry, today);
    d.changed();
    const auto after = findPlan(id, *d.store, today);
    context.sink->card = planCard(after);
    return QStringLiteral("已记录。") + (impact.isEmpty() ? QString() : impact + modeNote + u'\n') + planLine(after);
}

QString simulateChange(const Deps &d, const JSONObject &args, ToolContext &)
{
    const Day today = d.today();
    const auto item = findPlan(planId(args), *d.store, today);
    if (item.plan.kind != QLatin1String("loan"))
        throw ToolError(QStringLiteral("只有贷款可以试算提前还款或利率调整"));
    if (!item.summary || !std::holds_alternative<PlanSummary::Loan>(item.summary->value))
        throw ToolError(item.error.value_or(QStringLiteral("这个计划暂时算不了")));
    const auto &loan = std::get<PlanSummary::Loan>(item.summary->value);
    const auto type = argString(args, QStringLiteral("type"));
    if (!type)
        throw ToolError(QStringLiteral("缺少参数 type"));
    if (*type != QLatin1String("prepay") && *type != QLatin1String("rate"))
        throw ToolError(QStringLiteral("type 只能是 prepay 或 rate"));
    const auto amount = fen(args, QStringLiteral("amount"));
    if (*type == QLatin1String("prepay") && (!amount || *amount < 1))
        throw ToolError(QStringLiteral("试算提前还款需要大于 0 的金额 amount"));
    const auto newRate = rate(args, QStringLiteral("rate"));
    if (*type == QLatin1String("rate") && !newRate)
        throw ToolError(QStringLiteral("试算利率调整需要新的年利率 rate"));
    QString mode = QStringLiteral("reduce");
    QString note;
    int defaultPeriod = 0;
    int limit = 0;
    if (*type == QLatin1String("prepay")) {
        if (!loan.nextPeriod)
            throw ToolError(QStringLiteral("这笔贷款已经还清，不能提前还款"));
        if (loan.count < 2)
            throw ToolError(QStringLiteral("只有 1 期的贷款不能提前还款"));
        std::tie(mode, note) = prepayMode(item, args);
        defaultPeriod = std::min(loan.count - 1, std::max(loan.paidCount, 1));
        limit = loan.count - 1;
    } else {
        if (!loan.nextPeriod)
            throw ToolError(QStringLiteral("这笔贷款已经还清"));
        defaultPeriod = *loan.nextPeriod;
        limit = loan.count;
    }
    const auto given = integer(args, QStringLiteral("period"), 1, 2000, QStringLiteral("period"));
    const int period = given ? checkedPeriod(*given) : defaultPeriod;
    if (const auto duplicate = PlanRules::entry(item.entries, *type, period))
        throw ToolError(duplicateText(*duplicate, period));
    if (limit < 1)
        throw ToolError(QStringLiteral("这个计划现在没有可记录的期数"));
    if (period < 1 || period > limit)
        throw ToolError(periodRangeText(period, limit));
    PlanEntry entry;
    entry.type = *type;
    entry.date = today;
    entry.period = period;
    entry.amount = amount;
    entry.data[QStringLiteral("mode")] = JSON(mode);
    if (newRate)
        entry.data[QStringLiteral("rate")] = JSON(*newRate);
    return impactText(item, item.entries, entry) + note;
}

} // namespace

ToolError toolErrorOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ToolError &e) {
        return e;
    } catch (const PlanError &e) {
        return ToolError(e.message());
    } catch (...) {
        return ToolError(QStringLiteral("参数有误"));
    }
}

std::optional<bool> flag(const JSONObject &args, const QString &key)
{
    const auto it = args.find(key);
    if (it == args.end())
        return std::nullopt;
    if (it->second.isBool())
        return it->second.boolValue();
    if (it->second.isString()) {
        if (it->second.stringValue() == QLatin1String("true"))
            return true;
        if (it->second.stringValue() == QLatin1String("false"))
            return false;
    }
    const QString text = textOf(args, key).toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<qint64> fen(const JSONObject &args, const QString &key)
{
    const auto text = argString(args, key);
    if (!text)
        return std::nullopt;
    const auto value = PlanForm::fen(*text);
    if (!value)
        throw ToolError(QStringLiteral("金额看不懂或太大：") + *text
                        + QStringLiteral("。请用元为单位的数字，如 \"350000\"、\"100万\"、\"1.5万\"（最多两位小数）"));
    return value;
}

std::optional<QString> rate(const JSONObject &args, const QString &key)
{
    const auto text = argString(args, key);
    if (!text)
        return std::nullopt;
    const auto value = PlanForm::rate(*text);
    if (!value)
        throw ToolError(QStringLiteral("年利率看不懂：") + *text + QStringLiteral("。请用 0 到 100 之间的百分数，如 \"3.1\""));
    return value;
}

std::optional<Day> day(const JSONObject &args, const QString &key, const Day &today)
{
    const auto text = argString(args, key);
    if (!text)
        return std::nullopt;
    const auto value = text->size() <= 64 ? Day::parse(*text, today) : std::nullopt;
    if (!value)
        throw ToolError(QStringLiteral("日期看不懂：") + *text + QStringLiteral("。请用 yyyy-MM-dd"));
    return value;
}

std::optional<qint64> integer(const JSONObject &args, const QString &key, qint64 min, qint64 max, const QString &label)
{
    const auto text = argString(args, key);
    if (!text)
        return std::nullopt;
    const auto value = numberOf(args.at(key));
    if (!value || !std::isfinite(*value))
        throw ToolError(label + QStringLiteral(" 看不懂：") + *text + QStringLiteral("，要整数"));
    if (std::trunc(*value) != *value)
        throw ToolError(label + QStringLiteral(" 必须是整数，收到 ") + *text);
    // Compared as doubles first, so that values beyond 64 bits are refused before conversion.
    if (*value < double(min) || *value > double(max))
        throw ToolError(label + QStringLiteral(" 应在 %1 到 %2 之间，收到 ").arg(min).arg(max) + *text);
    return qint64(*value);
}

void months(const JSONObject &args, JSONObject &params)
{
    if (const auto count = integer(args, QStringLiteral("months"), 1, 600, QStringLiteral("期数 months"))) {
        params[QStringLiteral("months")] = JSON::number(double(*count));
        return;
    }
    const auto text = argString(args, QStringLiteral("years"));
    if (!text)
        return;
    const auto value = numberOf(args.at(QStringLiteral("years")));
    if (!value || !std::isfinite(*value))
        throw ToolError(QStringLiteral("年限 years 看不懂：") + *text);
    if (!(*value > 0 && *value <= 50))
        throw ToolError(QStringLiteral("年限 years 应在 0 到 50 之间，收到 ") + *text);
    // Twelve times the years, halves away from zero, in decimal rather than binary arithmetic.
    QString plainYears = args.at(QStringLiteral("years")).isString() ? args.at(QStringLiteral("years")).stringValue() : *text;
    plainYears.remove(u',');
    LoanCalc::PlatformDecimal years;
    try {
        years = LoanCalc::PlatformDecimal(plainYears.trimmed().toStdString());
    } catch (const std::exception &) {
        throw ToolError(QStringLiteral("年限 years 看不懂：") + *text);
    }
    const LoanCalc::PlatformDecimal count = boost::multiprecision::floor(years * 12 + LoanCalc::PlatformDecimal("0.5"));
    params[QStringLiteral("months")] = JSON::number(double(count.convert_to<qint64>()));
}

JSONObject loanParams(const JSONObject &args, const Day &today)
{
    JSONObject params;
    if (const auto value = fen(args, QStringLiteral("amount")))
        params[QStringLiteral("principal")] = JSON::number(double(*value));
    months(args, params);
    if (const auto value = rate(args, QStringLiteral("rate")))
        params[QStringLiteral("rate")] = JSON(*value);
    if (const auto method = argString(args, QStringLiteral("method"))) {
        if (!LoanCalc::methodFromRawValue(*method))
            throw PlanError(QStringLiteral("未知的还款方式：") + *method);
        params[QStringLiteral("method")] = JSON(*method);
    }
    if (const auto value = day(args, QStringLiteral("firstDate"), today))
        params[QStringLiteral("firstDate")] = JSON(planDayText(*value));
    if (const auto value = integer(args, QStringLiteral("day"), 1, 31, QStringLiteral("还款日 day")))
        params[QStringLiteral("day")] = JSON::number(double(*value));
    if (const auto value = rate(args, QStringLiteral("feeRate")))
        params[QStringLiteral("feeRate")] = JSON(*value);
    if (const auto value = flag(args, QStringLiteral("autoDebit")))
        params[QStringLiteral("autoDebit")] = JSON::boolean(*value);
    return params;
}

JSONObject cardParams(const JSONObject &args)
{
    JSONObject params;
    if (const auto value = integer(args, QStringLiteral("statementDay"), 1, 31, QStringLiteral("账单日 statementDay")))
        params[QStringLiteral("statementDay")] = JSON::number(double(*value));
    if (const auto value = integer(args, QStringLiteral("dueDay"), 1, 31, QStringLiteral("还款日 dueDay")))
        params[QStringLiteral("dueDay")] = JSON::number(double(*value));
    if (const auto value = integer(args, QStringLiteral("dueAfter"), 1, 60, QStringLiteral("账单日后天数 dueAfter")))
        params[QStringLiteral("dueAfter")] = JSON::number(double(*value));
    if (const auto value = argString(args, QStringLiteral("issuer")))
        params[QStringLiteral("issuer")] = JSON(*value);
    if (const auto value = flag(args, QStringLiteral("autoDebit")))
        params[QStringLiteral("autoDebit")] = JSON::boolean(*value);
    if (const auto text = argString(args, QStringLiteral("startMonth"))) {
        const QStringList pieces = text->split(u'-');
        bool yearOk = false;
        bool monthOk = false;
        const int year = pieces.size() == 2 && pieces[0].size() == 4 ? pieces[0].toInt(&yearOk) : 0;
        const int month = pieces.size() == 2 && (pieces[1].size() == 1 || pieces[1].size() == 2) ? pieces[1].toInt(&monthOk) : 0;
        const auto digitsOnly = [](const QString &s) { return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }); };
        if (!yearOk || !monthOk || !digitsOnly(pieces.value(0)) || !digitsOnly(pieces.value(1)) || year < 1 || year > 9999
            || month < 1 || month > 12)
            throw ToolError(QStringLiteral("startMonth 看不懂：") + *text + QStringLiteral("，请用 yyyy-MM"));
        params[QStringLiteral("startMonth")] = JSON(QString::asprintf("%04d-%02d", year, month));
    }
    return params;
}

JSONObject iouParams(const JSONObject &args, const Day &today)
{
    JSONObject params;
    if (const auto direction = argString(args, QStringLiteral("direction"))) {
        if (*direction != QLatin1String("lend") && *direction != QLatin1String("borrow"))
            throw ToolError(QStringLiteral("direction 只能是 lend（我借出）或 borrow（我借入）"));
        params[QStringLiteral("direction")] = JSON(*direction);
    }
    if (const auto value = fen(args, QStringLiteral("amount")))
        params[QStringLiteral("principal")] = JSON::number(double(*value));
    if (const auto value = day(args, QStringLiteral("startDate"), today))
        params[QStringLiteral("startDate")] = JSON(planDayText(*value));
    if (const auto value = day(args, QStringLiteral("dueDate"), today))
        params[QStringLiteral("dueDate")] = JSON(planDayText(*value));
    if (const auto value = rate(args, QStringLiteral("rate")))
        params[QStringLiteral("rate")] = JSON(*value);
    if (const auto method = argString(args, QStringLiteral("method"))) {
        static const QStringList allowed{"once", "equal_payment", "equal_principal", "interest_only"};
        if (!allowed.contains(*method))
            throw ToolError(QStringLiteral("借贷的 method 只能是 once（到期一次还）、equal_payment、equal_principal 或 interest_only"));
        params[QStringLiteral("method")] = JSON(*method);
    }
    months(args, params);
    if (const auto value = day(args, QStringLiteral("firstDate"), today))
        params[QStringLiteral("firstDate")] = JSON(planDayText(*value));
    return params;
}

std::pair<JSONObject, QSet<QString>> dropOnce(JSONObject params)
{
    const auto it = params.find(QStringLiteral("method"));
    if (it == params.end() || !it->second.isString() || it->second.stringValue() != QLatin1String("once"))
        return {std::move(params), {}};
    const QSet<QString> drop{QStringLiteral("method"), QStringLiteral("months"), QStringLiteral("firstDate")};
    for (const QString &key : drop)
        params.erase(key);
    return {std::move(params), drop};
}

JSONObject newParams(const QString &kind, const JSONObject &args, const Day &today)
{
    if (!isKnownKind(kind))
        throw ToolError(unknownKindText(kind));
    if (kind == QLatin1String("loan")) {
        JSONObject params = loanParams(args, today);
        requireKeys(params, {{"principal", "贷款金额 amount"}, {"months", "期限（months 或 years）"}, {"rate", "年利率 rate"}});
        params.try_emplace(QStringLiteral("method"), JSON(QStringLiteral("equal_payment")));
        params.try_emplace(QStringLiteral("firstDate"), JSON(planDayText(oneMonthLater(today))));
        return params;
    }
    if (kind == QLatin1String("card")) {
        JSONObject params = cardParams(args);
        requireKeys(params, {{"statementDay", "账单日 statementDay"}});
        return params;
    }
    JSONObject params = dropOnce(iouParams(args, today)).first;
    requireKeys(params, {{"direction", "方向 direction（lend 借出 / borrow 借入）"}, {"principal", "金额 amount"}});
    if (params.count(QStringLiteral("method")))
        requireKeys(params, {{"months", "分期期数（months 或 years）"}});
    return params;
}

JSONObject changedParams(const QString &kind, const JSONObject &stored, const JSONObject &args, const Day &today)
{
    if (kind == QLatin1String("loan"))
        return PlanRules::merge(kind, stored, loanParams(args, today), {});
    if (kind == QLatin1String("card"))
        return PlanRules::merge(kind, stored, cardParams(args), {});
    auto [params, drop] = dropOnce(iouParams(args, today));
    return PlanRules::merge(kind, stored, params, drop);
}

QString planLine(const PlanRepository::Item &item)
{
    if (item.summary)
        return describePlan(item.plan, *item.summary);
    return QStringLiteral("#%1 ").arg(item.plan.id) + item.plan.title + QStringLiteral("（")
        + (item.error ? QStringLiteral("参数有误：") + *item.error : QStringLiteral("需要更新 App 才能查看")) + QStringLiteral("）");
}

chatcard::ChatCard planCard(const PlanRepository::Item &item)
{
    chatcard::ChatCard card;
    card.type = QStringLiteral("plan");
    card.id = item.plan.id;
    card.title = item.plan.title;
    card.category = item.plan.kind;
    card.note = planKindLabel(item.plan.kind, QStringLiteral("zh"));
    std::optional<Day> date;
    std::optional<qint64> amount;
    if (item.summary) {
        if (const auto *loan = std::get_if<PlanSummary::Loan>(&item.summary->value)) {
            date = loan->nextDate;
            amount = loan->nextAmount;
        } else if (const auto *bill = std::get_if<PlanSummary::Card>(&item.summary->value)) {
            if (!bill->paid) {
                date = bill->dueDate;
                amount = bill->amount;
            }
        } else {
            const auto &iou = std::get<PlanSummary::Iou>(item.summary->value);
            if (iou.remaining != 0) {
                date = iou.schedule && iou.schedule->nextDate ? iou.schedule->nextDate : iou.dueDate;
                amount = iou.schedule && iou.schedule->nextAmount ? iou.schedule->nextAmount : std::optional<qint64>(iou.remaining);
            }
        }
    }
    if (date)
        card.date = planDayText(*date);
    // The card's amount is defined in yuan: converted from fen at the last step.
    if (amount)
        card.amount = double(*amount) / 100.0;
    return card;
}

} // namespace PlanTools

PersonMatch matchPerson(const QString &word, const QList<std::shared_ptr<Person>> &people)
{
    std::vector<PersonMatch::Candidate> found;
    for (const auto &person : people) {
        if (QStringLiteral("#%1").arg(person->id()) == word || person->name() == word
            || (!person->realName().isEmpty() && person->realName() == word))
            found.push_back({person->id(), person->name(), person->relation()});
    }
    if (found.empty())
        return PersonMatch{PersonMatch::NotFound{}};
    if (found.size() == 1)
        return PersonMatch{PersonMatch::One{found[0].id, found[0].name}};
    return PersonMatch{found};
}

ToolList planTools(PlanRepository &store, std::function<PersonMatch(const QString &)> findPerson,
                   std::function<void()> plansChanged, std::function<Day()> today)
{
    using namespace PlanTools;
    auto deps = std::make_shared<Deps>(Deps{&store, std::move(findPerson), std::move(plansChanged), std::move(today)});
    const auto bind = [deps](QString (*fn)(const Deps &, const JSONObject &, ToolContext &)) {
        return [deps, fn](const JSONObject &args, ToolContext &context) { return fn(*deps, args, context); };
    };
    const auto titled = [](const char *key) {
        const QString k = QString::fromUtf8(key);
        return [k] { return localizedText(k); };
    };

    ToolList tools;
    {
        ParamSchema s = stringParam("amount", "贷款金额（元），如 \"100万\"、\"350000\"", true);
        s = numberParam("years", "年限，如 30；与 months 二选一", false, s);
        s = integerParam("months", "期数（月）；与 years 二选一", false, s);
        s = stringParam("rate", "年利率百分数，如 \"3.1\"", true, s);
        s = enumParam("method", "还款方式，默认 equal_payment", {"equal_payment", "equal_principal", "interest_only", "equal_principal_fee"}, false, s);
        s = stringParam("firstDate", "首期还款日 yyyy-MM-dd，默认一个月后", false, s);
        s = stringParam("feeRate", "等本等费的每期费率百分数", false, s);
        tools.push_back(makeTool("calc_loan", "算贷款", Risk::Read,
                                 "计算分期贷款的月供、总利息和还款计划（不保存）。金额用元，可写「100万」；期限用 years 或 months；利率是年利率百分数。结果里的数字直接转述给用户，不要自己再算。",
                                 objectSchema(s), {}, mapped(bind(&calcLoan))));
    }
    {
        ParamSchema s = enumParam("kind", "只看某一种", {"loan", "card", "iou"}, false);
        s = booleanParam("includeClosed", "是否包含已结清的，默认 false", false, s);
        FnTool tool = makeTool("list_plans", "查看还款计划", Risk::Read, "列出还款计划（贷款 / 信用卡 / 借贷）的摘要：剩余、下一笔、是否逾期。",
                               objectSchema(s), {}, plain(bind(&listPlans)));
        tool.titleFn = titled("查看还款计划");
        tools.push_back(std::move(tool));
    }
    {
        ParamSchema s = integerParam("id", "计划编号", true);
        FnTool tool = makeTool("get_plan", "查看还款计划详情", Risk::Read, "查看一个还款计划：摘要、存的参数、最近 3 期与之后 6 期、提前还款与利率调整记录。",
                               objectSchema(s), {}, plain(bind(&getPlan)));
        tool.titleFn = titled("查看还款计划详情");
        tools.push_back(std::move(tool));
    }
    {
        ParamSchema s = enumParam("kind", "种类", {"loan", "card", "iou"}, true);
        s = integerParam("id", "要修改的计划编号；新建不填", false, s);
        s = stringParam("title", "名称，如 房贷 / 招行信用卡 / 借给小王", false, s);
        s = stringParam("amount", "金额（元），可写 \"100万\"", false, s);
        s = numberParam("years", "贷款年限", false, s);
        s = integerParam("months", "贷款期数（月）", false, s);
        s = stringParam("rate", "年利率百分数", false, s);
        s = enumParam("method", "还款方式；借贷另有 once（到期一次还）",
                      {"equal_payment", "equal_principal", "interest_only", "equal_principal_fee", "once"}, false, s);
        s = stringParam("firstDate", "首期还款日 yyyy-MM-dd", false, s);
        s = integerParam("day", "每月还款日", false, s);
        s = stringParam("feeRate", "等本等费的每期费率百分数", false, s);
        s = booleanParam("autoDebit", "是否自动扣款 / 自动还款", false, s);
        s = integerParam("statementDay", "账单日", false, s);
        s = integerParam("dueDay", "还款日", false, s);
        s = integerParam("dueAfter", "账单日后几天还款", false, s);
        s = stringParam("issuer", "发卡行或平台", false, s);
        s = stringParam("startMonth", "信用卡第 1 期账单月 yyyy-MM；主要用于新建一张第一期账单在更早月份的卡，平时不用填；已有已还 / 账单记录的卡不能改", false, s);
        s = enumParam("direction", "借贷方向", {"lend", "borrow"}, false, s);
        s = stringParam("startDate", "借款日期 yyyy-MM-dd", false, s);
        s = stringParam("dueDate", "约定还款日 yyyy-MM-dd", false, s);
        s = stringParam("person", "借贷对方的名字或 \"#亲友编号\"（与亲友里的人对上时会关联）；修改时填空字符串 = 取消关联", false, s);
        s = booleanParam("logExpense", "标记已还时是否同时记一笔支出，默认 false", false, s);
        FnTool tool = makeTool("save_plan", "保存还款计划", Risk::Write,
                               "新建或修改还款计划。kind=loan 分期贷款（amount、years/months、rate、method、firstDate、day、autoDebit）；kind=card 信用卡/花呗/白条（statementDay、dueDay 或 dueAfter、issuer、autoDebit）；kind=iou 个人借贷（direction lend 我借出 / borrow 我借入、amount、dueDate、rate、person）；借贷也可以分期还：给 method（equal_payment 等额本息 / equal_principal 等额本金 / interest_only 先息后本）、months 或 years、firstDate，rate 不填为无息分期，method=once 改回到期一次还。金额用元。带 id 表示修改：只需给 id 和要改的字段，没给的字段保持原样（首期日、自动扣款等都不会被重置）；person 填亲友名字可关联，填空字符串取消关联。",
                               objectSchema(s), {}, mapped(bind(&savePlan)));
        tool.titleFn = titled("保存还款计划");
        tools.push_back(std::move(tool));
    }
    {
        ParamSchema s = integerParam("id", "计划编号", true);
        s = enumParam("type", "类型", {"paid", "repay", "statement", "prepay", "rate"}, true, s);
        s = integerParam("period", "第几期", false, s);
        s = stringParam("date", "日期 yyyy-MM-dd，默认今天", false, s);
        s = stringParam("amount", "金额（元）", false, s);
        s = enumParam("mode", "提前还款方式", {"shorten", "reduce"}, false, s);
        s = stringParam("rate", "新的年利率百分数", false, s);
        tools.push_back(makeTool("record_plan_entry", "记录还款", Risk::Write,
                                 "给还款计划记一条事实：paid 某期已还（借贷的 paid 表示全部还清；只还了一部分用 repay + amount）；repay 借贷的一次归还；statement 信用卡本期账单金额；prepay 提前还款（amount + mode shorten 缩短期限 / reduce 减少月供，默认 reduce）；rate 利率调整（rate，从第 period 期起）。period 不填时用当前一期；date 默认今天，不能是未来。金额用元。",
                                 objectSchema(s), {}, mapped(bind(&recordEntry))));
    }
    {
        ParamSchema s = integerParam("id", "计划编号", true);
        s = enumParam("type", "类型", {"prepay", "rate"}, true, s);
        s = integerParam("period", "第几期之后提前还款 / 从第几期起调整；默认下一期", false, s);
        s = stringParam("amount", "提前还款金额（元）", false, s);
        s = enumParam("mode", "提前还款方式，默认 reduce", {"shorten", "reduce"}, false, s);
        s = stringParam("rate", "新的年利率百分数", false, s);
        FnTool tool = makeTool("simulate_plan_change", "试算提前还款", Risk::Read, "假设对某笔贷款提前还款或利率调整，算出前后对比（不保存）。prepay：amount（元）+ mode；rate：rate（从第 period 期起）。",
                               objectSchema(s), {}, mapped(bind(&simulateChange)));
        tool.titleFn = titled("试算提前还款");
        tools.push_back(std::move(tool));
    }
    return tools;
}
