#pragma once

#include "JSON.h"
#include "Plan.h"

#include <optional>

// Plan 1 of `kind`, with the parameters written as JSON.
inline Plan makePlan(const QString &kind, const QString &title, const char *params = "{}")
{
    Plan plan;
    plan.id = 1;
    plan.kind = kind;
    plan.title = title;
    plan.params = JSON::parse(QByteArray(params))->objectValue();
    return plan;
}

// A 360-month loan three instalments in, 980,000.00 still owed, with the next instalment as given.
inline PlanSummary::Loan runningLoan(std::optional<int> period, std::optional<Day> date, std::optional<qint64> amount)
{
    PlanSummary::Loan loan;
    loan.paidCount = 3;
    loan.count = 360;
    loan.remainingPrincipal = 98000000;
    loan.nextPeriod = period;
    loan.nextDate = date;
    loan.nextAmount = amount;
    return loan;
}
