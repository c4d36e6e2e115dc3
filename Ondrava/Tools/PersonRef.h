#pragma once

#include "PersonLabel.h"
#include "SelfPerson.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Document;
class Person;

// The naming fields of one person: what a word the user says is matched against.
struct PersonRef
{
    qint64 id = 0;
    QString name;
    QString relation;
    QString realName;

    PersonRef() = default;
    explicit PersonRef(const Person &person);

    // The people a word names, in list order, each once: the first of exact name, relation,
    // name inside the word, word inside a name and pinyin that finds anyone. Empty for an
    // empty word and for a word that means the user.
    static QList<std::shared_ptr<Person>> resolve(const QString &word, const QList<std::shared_ptr<Person>> &people);

    friend bool operator==(const PersonRef &, const PersonRef &) = default;
};

// Any character of the CJK blocks (U+2E80 to U+9FFF).
bool containsCJK(const QString &text);

// Whether a word (我, 本人, me, myself, 我的自己 …) means the user.
bool isSelfWord(const std::optional<QString> &word);
// 我的妈妈 → 妈妈, My Mom's → Mom, 我妈 → 妈; what every match starts from.
QString normalizeRelationWord(const QString &word);
bool isKnownRelationWord(const QString &word);
// 老婆 → 妻子; group and spouse words stay as they are.
QString canonicalRelation(const QString &word);
bool relationMatches(const QString &a, const QString &b);
// The relation chips a known relation word belongs to, itself left out.
QStringList relationCategoriesOf(const QString &word);
// One of 配偶, 子女, 父母, 祖父母, 兄弟姐妹, 亲友; empty for an empty word.
QString relationCategory(const QString &word);
// The six relation chips in display order.
const QStringList &relationCategories();
QString relationToStore(const QString &word);
QString cleanPersonWord(const QString &word);
// The label of a relation choice chip: 不选 for none, the relation in the interface language.
QString relationChoiceLabel(const QString &word, const QString &language);

// Full pinyin or initials of a name, legal name or relation begin with a Latin query.
bool pinyinMatches(const Person &person, const QString &query);

