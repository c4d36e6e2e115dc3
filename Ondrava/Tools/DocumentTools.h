#pragma once

#include "ChatCard.h"
#include "Day.h"
#include "DocLevel.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class DataStore;
class Document;
class Person;

// The document's name, or "<who>的<name>" when it does not already say whose it is.
QString documentTitle(const Document &document, const Person *person);
// 女儿 小满: relation and name, a repeat kept once.
QString ownerWords(const Person &person);
// One line for the model: never the whole number, only its tail and the photo count.
QString documentLine(const Document &document, const Person *owner, const Day &today, bool unlisted);
// The card on which the user verifies who they are before number and photos are shown.
ChatCard documentCard(const Document &document, const Person *person);
// The holder name to fill in: the user's legal name, or the owner's legal name or name.
QString defaultHolderName(DataStore &store, std::optional<qint64> personId, bool isSelf);
qint64 documentGroupKey(const Document &document, const QHash<qint64, std::shared_ptr<Person>> &people,
                        std::optional<qint64> selfId);
bool documentMatches(const Document &document, const std::optional<QString> &type, const std::optional<QString> &query);
// "，到期 2030-05-01（还有 100 天），已安排到期提醒"
QString expiryNote(const Day &expiry, const Day &today);
