#pragma once

#include "ChatCardFormat.h"
#include "Day.h"

#include <QString>
#include <QStringList>

// The message sent when the user taps an "ask" suggestion of a card: its Chinese prompt, or
// for an English interface a few words of context from the card and a fixed English question.
QString suggestionPrompt(const chatcard::ChatCard &card, const chatcard::Suggestion &suggestion, const Day &today,
                         const QString &language);

// The English request of a repayment-plan card's suggestion.
QString planPromptText(const QString &label, const chatcard::ChatCard &card);
QString documentContext(const chatcard::ChatCard &card, const Day &today);
QString birthdayContext(const chatcard::ChatCard &card, const QString &chinesePrompt, const Day &today);
QString reminderContext(const chatcard::ChatCard &card);
// Trimmed, non-empty texts, each ending as a sentence, joined with one space.
QString joinedSentences(const QStringList &texts);
QString sentenceEnded(const QString &text);
