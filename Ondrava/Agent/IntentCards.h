#pragma once

#include "ChatCardFormat.h"
#include "Day.h"
#include "PlanRepository.h"

#include <QString>
#include <QStringList>

#include <optional>

class DataStore;
class Document;
class Person;
class Reminder;

// The opening of a conversation about a record the user tapped outside the chat: the user's
// line, the card and the summary the model reads. The texts are Chinese in every language;
// the chat parses the lines again, so their forms must stay as they are.
namespace IntentCards {

struct Intent
{
    QString line;
    chatcard::ChatCard card;
    QString summary;

    bool operator==(const Intent &) const = default;
};

Intent document(const Document &doc, const Day &today, const QString &source, const Person *owner, bool orphaned);
Intent person(const Person &person, const Day &today, const QString &source);
Intent reminder(const Reminder &reminder, const Day &today, const QString &source);
// A repayment plan's next instalment with paid, snooze and ask options.
Intent plan(const PlanRepository::Item &item, const Day &today, const QString &source);
Intent generic(const QString &title, const QString &sub, const QString &prompt, const QString &source);
Intent addingPrompt(const Intent &intent, const QString &prompt);
std::optional<int> bestMatch(const QString &text, const QList<QStringList> &groups);
// A stored document's intent, naming its owner unless it is the user's own (`selfId`).
Intent documentIntent(DataStore &store, const Document &doc, std::optional<qint64> selfId, const Day &today,
                      const QString &source);
// The intent of the document, person or open reminder whose name (or relation) the text holds,
// the longest name winning; none when the text names no record.
std::optional<Intent> namedRecordIntent(DataStore &store, const QString &text, std::optional<qint64> selfId,
                                        const Day &today, const QString &source);
Intent make(const QString &source, const QString &lineText, const chatcard::ChatCard &card, const QString &summary);
// Writes the intent as a conversation of its own: titled with the line, the line as an
// "intent" row, the summary with the card as a "card" row. None when it could not be created.
std::optional<qint64> storeConversation(DataStore &store, const Intent &intent);

QString dueText(qint64 days);
QString ownerPrefix(const Person &person);

} // namespace IntentCards

QString stripCardTapPrefix(const QString &line);
std::optional<QString> cardTapSource(const QString &line);
