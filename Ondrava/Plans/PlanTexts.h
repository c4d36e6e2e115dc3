#pragma once

#include "LoanCalc.h"
#include "Plan.h"

#include <QString>

#include <optional>
#include <utility>

// How plans are worded, for people (in the interface language passed in: exactly "en" is
// English) and for the assistant (always Chinese). Money goes through formatFen (Money.h).

// "贷款" / "Loan"; an unknown kind as itself.
QString planKindLabel(const QString &kind, const QString &language);
QString loanMethodLabel(LoanCalc::Method method, const QString &language);
// The label of a stored method text; equal payments for anything unknown.
QString loanMethodLabel(const JSONObject &params, const QString &language);
// "3月5日" / "Mar 5"
QString planMonthDay(int month, int day, const QString &language);
// "2024年3月" / "Mar 2024"
QString planYearMonth(int year, int month, const QString &language);
// The trimmed title, or the kind's label when it is blank.
QString planDisplayTitle(const QString &title, const QString &kind, const QString &language);
QString statementAmountText(const QString &amountText, bool english);
// The one-paragraph Chinese description of a plan for the assistant and the cards.
QString describePlan(const Plan &plan, const PlanSummary &summary);
// Title and body of a plan notification.
std::pair<QString, QString> planReminderText(const Plan &plan, const PlanTrigger &trigger, std::optional<qint64> amount,
                                             int month, int day, const QString &language);
QString planReminderPrompt(const Plan &plan, const QString &text, const QString &language);
// The Chinese answer of the loan calculator tool; throws the calculator's PlanError.
QString loanCalcText(const LoanCalc::Params &params);
QString loanPeriodLine(const LoanCalc::Period &period);
