/*
 * Checks the pair of keys that stands for two people who may be one, in its text forms and in the
 * question put to the user. The key joins both parts with a bar, and the dedupe key puts a prefix
 * before that. Parsing reverses each form, and refuses text that would not give exactly two parts.
 */
#include "MergePair.h"
#include "Person.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Sets just the two names a question is built from; the id is 1 for each person, so the wording
// cannot depend on it.
Person named(const QString &name, const QString &realName)
{
    return Person(1, name, QString(), std::nullopt, std::nullopt, std::nullopt, QString(), QString(), QDateTime(),
                  QString(), QString(), QString(), QString(), false, realName);
}

} // namespace

TEST(MergePair, KeysParseOnlyTwoNonEmptyParts)
{
    const QList<std::pair<const char *, bool>> keys = {
        {"a|b", true}, {"a|", false}, {"|b", false}, {"a||b", false}, {"a|b|c", false}, {"ab", false}, {"", false},
        {"|", false}};
    for (const auto &[key, valid] : keys)
        EXPECT_EQ(MergePair::parse(QString::fromUtf8(key)).has_value(), valid) << key;

    const MergePair pair{QStringLiteral("p1"), QStringLiteral("f1")};
    EXPECT_EQ(pair.key(), u"p1|f1");
    EXPECT_EQ(pair.dedupeKey(), u"family_merge:p1|f1");
    EXPECT_EQ(MergePair::parse(pair.key()), pair);
    EXPECT_EQ(MergePair::fromDedupeKey(pair.dedupeKey()), pair);
    EXPECT_FALSE(MergePair::fromDedupeKey(QStringLiteral("p1|f1"))) << "the prefix is required";
    EXPECT_FALSE(MergePair::fromDedupeKey(QStringLiteral("family_merge:p1|f1|x")));

    // The repeated pair collapses into one entry, while the swapped pair stays separate: p1|f1 and
    // f1|p1 are two questions.
    const QSet<MergePair> set{pair, pair, MergePair{QStringLiteral("f1"), QStringLiteral("p1")}};
    EXPECT_EQ(set.size(), 2) << "hashed over both fields in order";
}

TEST(MergePair, QuestionNamesBothPeopleOnceEach)
{
    EXPECT_EQ(MergePair::question(named(QStringLiteral("妈妈"), QString()), named(QStringLiteral("老妈"), QStringLiteral("张丽")),
                                  QStringLiteral("zh")),
              u"你的『妈妈』和家庭里的『张丽（老妈）』是同一个人吗？");
    // A name holding a placeholder shows as typed.
    EXPECT_EQ(MergePair::question(named(QStringLiteral("%@"), QString()), named(QStringLiteral("%1"), QString()),
                                  QStringLiteral("zh")),
              u"你的『%@』和家庭里的『%1』是同一个人吗？");
    // The stored word for oneself turns into “Me” in English, while a name such as Mum passes
    // through unchanged.
    const QString english = MergePair::question(named(QStringLiteral("我"), QString()),
                                                named(QStringLiteral("Mum"), QStringLiteral("Li Zhang")), QStringLiteral("en"));
    EXPECT_EQ(english, u"Is your “Me” the same person as “Li Zhang (Mum)” in the family?");
}
