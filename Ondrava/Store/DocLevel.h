#pragma once

#include "Day.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// How close a document is to its expiry, in this order.
enum class DocLevel { none, ok, soon, urgent, expired };

// "none", "ok", "soon", "urgent" or "expired", as the views name the levels.
QString docLevelName(DocLevel level);

// Kinds whose renewal takes months: passport, visa, 港澳通行证, green card.
const QStringList &longValidityKinds();
// How many days before its expiry a document is soon: months for the kinds above. No document
// further from its expiry is due.
inline constexpr int kSoonDays = 30;
inline constexpr int kLongSoonDays = 180;
bool isLongValidityKind(const QString &type);

// Level and signed days from today to the expiry day; none without an expiry.
std::optional<std::pair<DocLevel, qint64>> docLevel(const Day &today, const QString &type,
                                                    const std::optional<Day> &expiry);
// "还有 3 天", "今天到期", "已过期 40 天" in the given language.
QString expiryCountdownText(qint64 days, const QString &language);
// The same in the current interface language.
QString expiryCountdownText(qint64 days);
