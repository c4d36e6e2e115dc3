/*
 * Declares the assistant's plan tools: each block builds an argument schema, binds a handler to
 * shared dependencies and wraps it as a coroutine. A call enters the wrapper with its own copy of
 * the arguments and context, then goes to the handler, which returns the answer text and can leave
 * a card in the context's sink. The shared dependencies hold addresses of the store and the clock,
 * so both must outlive every tool made here. Handlers wrapped by mapped have their exceptions
 * turned into tool errors, while those wrapped by plain let them through unchanged.
 */
#include "PlanTools.h"
#include "PlanToolsInternal.h"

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

namespace PlanTools {

namespace {

using Body = std::function<QString(const JSONObject &, ToolContext &)>;

// The four tools whose failures go through toolErrorOf.
ToolRun mapped(Body body)
{
    // Arguments and context are taken by value, so they live in the coroutine frame and the body
    // can use references to them. The captured body lives in the closure instead, so a co_await
    // added before the call would require the stored ToolRun to stay alive across the suspension.
    return [body = std::move(body)](JSONObject args, ToolContext context) -> QCoro::Task<QString> {
        QString answer;
        try {
            answer = body(args, context);
        } catch (...) {
            // current_exception is only meaningful inside the handler, so the conversion has to
            // happen here. The converted error leaves through the task and reaches whoever awaits
            // it.
            throw toolErrorOf(std::current_exception());
        }
        co_return answer;
    };
}

// For the two read tools that take at most a plan number or a filter, list_plans and get_plan. An
// exception keeps its original type on the way to the awaiting caller.
ToolRun plain(Body body)
{
    return [body = std::move(body)](JSONObject args, ToolContext context) -> QCoro::Task<QString> {
        co_return body(args, context);
    };
}

} // namespace

} // namespace PlanTools

// Collects every person the word fits and answers by how many there were: none, one, or a list of
// candidates. Comparison is case-sensitive and nothing is trimmed, so "#12" fits record 12 but "#
// 12" does not.
PersonMatch matchPerson(const QString &word, const QList<std::shared_ptr<Person>> &people)
{
    std::vector<PersonMatch::Candidate> found;
    for (const auto &person : people) {
        // One condition covers all three ways to match, so a person whose name and real name are
        // both the word is still added once. Without the isEmpty test an empty word would match
        // everybody who has no real name.
        if (QStringLiteral("#%1").arg(person->id()) == word || person->name() == word
            || (!person->realName().isEmpty() && person->realName() == word))
            found.push_back({person->id(), person->name(), person->relation()});
    }
    if (found.empty())
        return PersonMatch{PersonMatch::NotFound{}};
    if (found.size() == 1)
        return PersonMatch{PersonMatch::One{found[0].id, found[0].name}};
    // Two people with the same name end up here. The relation travels with each candidate so that
    // the caller can tell them apart, and no one is picked on the user's behalf.
    return PersonMatch{found};
}

// The order of the blocks is the order of the returned list. A tool's schema only describes what
// the model may send; the handlers still read and check each value themselves.
ToolList planTools(PlanRepository &store, std::function<PersonMatch(const QString &)> findPerson,
                   const Clock &clock)
{
    using namespace PlanTools;
    // One Deps object is shared by all bound handlers and lives as long as the last of them. It
    // owns findPerson but only points to the store and the clock.
    auto deps = std::make_shared<Deps>(Deps{&store, std::move(findPerson), &clock});
    // Turns a handler of three parameters into the two-parameter Body that the wrappers expect,
    // holding a share of deps.
    const auto bind = [deps](QString (*fn)(const Deps &, const JSONObject &, ToolContext &)) {
        return [deps, fn](const JSONObject &args, ToolContext &context) { return fn(*deps, args, context); };
    };
    // The key is converted once, but localizedText runs each time the title is requested, so the
    // title is not fixed when the list is built.
    const auto titled = [](const char *key) {
        const QString k = QString::fromUtf8(key);
        return [k] { return localizedText(k); };
    };

    ToolList tools;
    {
        ParamSchema s = stringParam("amount", "贷款金额（元），如 \"100万\"、\"350000\"", true);
        // Each schema call takes the schema so far as its last argument and returns the extended
        // one, so leaving out s would lose the earlier fields. Both years and months are optional
        // here because a schema field cannot say "one of the two"; newParams refuses a loan that
        // has neither.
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
        Tool tool = makeTool("list_plans", "查看还款计划", Risk::Read, "列出还款计划（贷款 / 信用卡 / 借贷）的摘要：剩余、下一笔、是否逾期。",
                               objectSchema(s), {}, plain(bind(&listPlans)));
        tool.titleFn = titled("查看还款计划");
        tools.push_back(std::move(tool));
    }
    {
        ParamSchema s = integerParam("id", "计划编号", true);
        Tool tool = makeTool("get_plan", "查看还款计划详情", Risk::Read, "查看一个还款计划：摘要、存的参数、最近 3 期与之后 6 期、提前还款与利率调整记录。",
                               objectSchema(s), {}, plain(bind(&getPlan)));
        tool.titleFn = titled("查看还款计划详情");
        tools.push_back(std::move(tool));
    }
    {
        // One schema serves creating and editing for all three kinds, so only kind can be
        // required. What a new plan needs is checked per kind in newParams, and changedParams
        // accepts any subset of fields.
        ParamSchema s = enumParam("kind", "种类", {"loan", "card", "iou"}, true);
        s = integerParam("id", "要修改的计划编号；新建不填", false, s);
        s = stringParam("title", "名称，如 房贷 / 招行信用卡 / 借给小王", false, s);
        s = stringParam("amount", "金额（元），可写 \"100万\"", false, s);
        s = numberParam("years", "贷款年限", false, s);
        s = integerParam("months", "贷款期数（月）", false, s);
        s = stringParam("rate", "年利率百分数", false, s);
        // The union of what loans and personal loans accept. The narrower list for a personal loan
        // is enforced in iouParams, which refuses equal_principal_fee.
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
        Tool tool = makeTool("save_plan", "保存还款计划", Risk::Write,
                               "新建或修改还款计划。kind=loan 分期贷款（amount、years/months、rate、method、firstDate、day、autoDebit）；kind=card 信用卡/花呗/白条（statementDay、dueDay 或 dueAfter、issuer、autoDebit）；kind=iou 个人借贷（direction lend 我借出 / borrow 我借入、amount、dueDate、rate、person）；借贷也可以分期还：给 method（equal_payment 等额本息 / equal_principal 等额本金 / interest_only 先息后本）、months 或 years、firstDate，rate 不填为无息分期，method=once 改回到期一次还。金额用元。带 id 表示修改：只需给 id 和要改的字段，没给的字段保持原样（首期日、自动扣款等都不会被重置）；person 填亲友名字可关联，填空字符串取消关联。",
                               objectSchema(s), {}, mapped(bind(&savePlan)));
        tool.titleFn = titled("保存还款计划");
        tools.push_back(std::move(tool));
    }
    {
        // Only id and type are required because the other fields depend on the type: a rate entry
        // needs rate, for instance, and a prepayment needs amount.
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
        // Takes the two entry types that change a loan's future schedule. It is marked as a read
        // because the result is a comparison and nothing is saved.
        ParamSchema s = integerParam("id", "计划编号", true);
        s = enumParam("type", "类型", {"prepay", "rate"}, true, s);
        s = integerParam("period", "第几期之后提前还款 / 从第几期起调整；默认下一期", false, s);
        s = stringParam("amount", "提前还款金额（元）", false, s);
        s = enumParam("mode", "提前还款方式，默认 reduce", {"shorten", "reduce"}, false, s);
        s = stringParam("rate", "新的年利率百分数", false, s);
        Tool tool = makeTool("simulate_plan_change", "试算提前还款", Risk::Read, "假设对某笔贷款提前还款或利率调整，算出前后对比（不保存）。prepay：amount（元）+ mode；rate：rate（从第 period 期起）。",
                               objectSchema(s), {}, mapped(bind(&simulateChange)));
        tool.titleFn = titled("试算提前还款");
        tools.push_back(std::move(tool));
    }
    return tools;
}
