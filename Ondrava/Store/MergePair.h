#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

class Person;

// A same-person question of the family: a person kept privately and a person of the family
// who may be the same one.
struct MergePair
{
    QString privateUid;
    QString familyUid;

    // "<private>|<family>": how the pair is stored and found again.
    QString key() const;
    // The inbox item's dedupe key: "family_merge:" + key.
    QString dedupeKey() const;

    // A key back into a pair: exactly two non-empty parts split at "|".
    static std::optional<MergePair> parse(const QString &key);
    // The pair of an inbox item's dedupe key "family_merge:<private>|<family>".
    static std::optional<MergePair> fromDedupeKey(const QString &dedupeKey);

    // 你的『妈妈』和家庭里的『张丽（妈妈）』是同一个人吗？ in `language`: the private person's
    // label first, the family person's second.
    static QString question(const Person &privatePerson, const Person &familyPerson, const QString &language);

    bool operator==(const MergePair &) const = default;
};

inline size_t qHash(const MergePair &pair, size_t seed = 0)
{
    return qHashMulti(seed, pair.privateUid, pair.familyUid);
}
