#pragma once

#include <QString>

#include <optional>

// How risky a tool is and whether its calls run, ask first or are refused. Kept below the
// tools because the user's settings store a policy per tool.
enum class Risk { Read, Write, Delete, External };
enum class Policy { Auto, Ask, Deny };

QString riskRawValue(Risk risk);
std::optional<Risk> riskFromRawValue(const QString &raw);
Policy defaultPolicy(Risk risk);
QString policyRawValue(Policy policy);
// Only "AUTO", "ASK" and "DENY": stored choices are written in this exact form.
std::optional<Policy> policyFromRawValue(const QString &raw);
inline constexpr Policy allPolicies[] = {Policy::Auto, Policy::Ask, Policy::Deny};
