#pragma once

#include <QString>

// How a person is named on cards, lists and lines for the model. Every role calls these, so a
// person reads the same wherever they appear.

// White space off both ends, line breaks kept.
QString trimKeepingLineBreaks(const QString &text);
// "Me" for 我 in English.
QString selfLabel(const QString &name, const QString &language);
// 张丽（妈妈）: the legal name with the name in brackets.
QString personLabel(const QString &name, const QString &realName, const QString &language);

// Only the seven relation categories (父母 yes, 妈妈 no): the words with an interface text.
bool isRelationWord(const QString &word);
// The relation unless it is empty or a category word, else the name: 妈妈 for (张丽, 妈妈).
QString personDisplayName(const QString &name, const QString &relation);
// 妈妈（母亲） · 真实姓名 张丽; nothing trimmed.
QString personFullLabel(const QString &name, const QString &relation, const QString &realName);
// 妈妈的护照: a document's title led by its owner as personDisplayName shows them, unless the
// title already names the owner.
QString ownedDocumentTitle(const QString &title, const QString &ownerName, const QString &ownerRelation,
                           const QString &language);
// second · first, empty parts and a repeat left out: 妈妈 · 张丽 for (张丽, 妈妈).
QString joinedNames(const QString &first, const QString &second);
// 尾号 1234: only the tail of a document number is ever shown; empty for an empty number.
QString numberTail(const QString &number, const QString &language);
// A category word in the interface language; any other word unchanged.
QString localizedRelation(const QString &word, const QString &language);
