/*
 * Converts risks and policies to text and back, and gives each risk its default policy. The
 * reverse lookups compare with the forward conversions, so each text is written in one place.
 */
#include "ToolPolicy.h"

QString riskRawValue(Risk risk)
{
    switch (risk) {
    case Risk::Read: return QStringLiteral("read");
    case Risk::Write: return QStringLiteral("write");
    case Risk::Delete: return QStringLiteral("delete");
    case Risk::External: return QStringLiteral("external");
    }
    return {};
}

std::optional<Risk> riskFromRawValue(const QString &raw)
{
    // A new risk must join this list to be readable from text. Matching is case-sensitive:
    // "delete" is found, "Delete" is not.
    for (Risk risk : {Risk::Read, Risk::Write, Risk::Delete, Risk::External}) {
        if (riskRawValue(risk) == raw)
            return risk;
    }
    return std::nullopt;
}

Policy defaultPolicy(Risk risk)
{
    switch (risk) {
    case Risk::Read:
    case Risk::Write:
        return Policy::Auto;
    case Risk::Delete:
    case Risk::External:
        return Policy::Ask;
    }
    // A value outside the enumeration falls back to asking.
    return Policy::Ask;
}

QString policyRawValue(Policy policy)
{
    switch (policy) {
    case Policy::Auto: return QStringLiteral("AUTO");
    case Policy::Ask: return QStringLiteral("ASK");
    case Policy::Deny: return QStringLiteral("DENY");
    }
    return {};
}

std::optional<Policy> policyFromRawValue(const QString &raw)
{
    for (Policy policy : allPolicies) {
        if (policyRawValue(policy) == raw)
            return policy;
    }
    return std::nullopt;
}
