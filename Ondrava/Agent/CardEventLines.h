#pragma once

#include "Day.h"

#include <QString>
#include <QStringList>

#include <optional>

// Card event lines are stored in Chinese, speaking of the user in the third person; these
// functions render them (and the small texts they are made of) in an interface language.
// Unrecognised texts come back unchanged. Safe to call from any thread.

// The text of every capture range of the first match (index 0 the whole match, a group that
// took no part the empty text); none when the pattern does not compile or does not match.
// Compiled patterns are kept for the life of the process.
std::optional<QStringList> regexGroups(const QString &pattern, const QString &text);

// A stored "[卡片操作] …" line as shown in "zh" or "en".
QString cardEventText(const QString &line, const QString &language);

// "护照" → "Passport", "妈妈的护照" → "妈妈's Passport" in English.
QString documentLabel(const QString &text, const QString &language);
// A "yyyy-MM-dd" text that names a real day.
std::optional<Day> isoDay(const QString &text);
// "2025-03-05 09:00" → "Mar 5, 2025 09:00" in English.
QString dateTimeText(const QString &text, const QString &language);
// Titles of reminders that card suggestions create, in English where their shape is known.
QString reminderTitleText(const QString &title, const QString &language);
// The label of a card suggestion button.
QString suggestionLabelText(const QString &label, const QString &language);

// English pieces of the renderings.
QString alarmPhrase(const QString &time, const QString &title);
QString numberTailText(const QString &masked);
QString expenseLabelText(const QString &text);
