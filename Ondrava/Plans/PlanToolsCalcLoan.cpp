/*
 * Answers a loan calculation without saving anything: the arguments are read as for a new loan,
 * validated and computed, then returned as text plus a card. The card is handed over last, so a
 * failure on the way leaves none behind.
 */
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
    // With equal principal the payment changes from month to month, so the title marks the amount
    // as the first month's.
    card.title = QStringLiteral("贷款试算 · ") + loanMethodLabel(loan.method, QStringLiteral("zh"))
        + (loan.method == LoanCalc::Method::EqualPrincipal ? QStringLiteral("（首月）") : QString());
    // The card's amount is defined in yuan: converted from fen at the last step.
    card.amount = double(result.totals.firstPayment) / 100.0;
    card.category = QStringLiteral("loan");
    // Nothing is stored and the card has no id, so saving is offered as a follow-up request.
    card.suggestions.push_back(chatcard::Suggestion{QStringLiteral("保存为还款计划"), QStringLiteral("ask"),
                                                    QStringLiteral("把刚才算的这笔贷款保存为还款计划，到期提醒我。"),
                                                    std::nullopt, std::nullopt, std::nullopt});
    context.sink->card = card;
    return answer;
}

} // namespace PlanTools
