#include "FamilyRecords.h"
#include "FamilyRow.h"
#include "Person.h"

#include <gtest/gtest.h>

namespace {

struct RowBirth
{
    std::optional<int> year, month, day;
    bool lunar = false;
};

std::shared_ptr<Person> person(const QString &uid, const QString &name, const QString &scope = QStringLiteral("family"),
                               const RowBirth &birth = {}, const QString &realName = {}, const QString &relation = {})
{
    auto p = std::make_shared<Person>(1, name, relation, birth.month, birth.day, birth.year, QString(), QString(),
                                      QDateTime(), QStringLiteral("女"), QString(), QString(), QString(), birth.lunar,
                                      realName);
    p->setUid(uid);
    p->setScope(scope);
    return p;
}

std::shared_ptr<FamilyMember> member(const QString &uid, const std::optional<QString> &personUid, const QString &name)
{
    return std::make_shared<FamilyMember>(uid, personUid, name, QDateTime());
}

QStringList keys(const QList<FamilyRow> &rows)
{
    QStringList out;
    for (const auto &row : rows)
        out << row.key;
    return out;
}

const FamilyRow &row(const QList<FamilyRow> &rows, const QString &key)
{
    for (const auto &r : rows)
        if (r.key == key)
            return r;
    static const FamilyRow none;
    ADD_FAILURE() << "no row " << key.toStdString();
    return none;
}

} // namespace

TEST(FamilyRow, RowsForFamilyPeopleTheUserAndUnboundMembers)
{
    const QList<std::shared_ptr<Person>> people{
        person("mum", "妈妈", "family", {}, "张丽", "妈妈"),
        person("me", "我", "family", {}, {}, "本人"),
        person("priv", "私人", "personal"),
    };
    const QList<std::shared_ptr<FamilyMember>> members{
        member("m-me", QStringLiteral("me"), "我"),         // the user's own member
        member("m-mum", QStringLiteral("mum"), "妈妈"),     // bound to a family person
        member("m-dad", std::nullopt, "爸爸"),              // no person yet
        member("m-priv", QStringLiteral("priv"), "私人"),   // bound to a private record: listed as member
        member("m-mum2", QStringLiteral("mum"), "又一个"),   // a second binding: the first wins
    };
    const QHash<QString, QString> profile{{"self_nickname", " 小明 "}, {"sex", "男"}};

    // Without a self person the user has a row of their own, built from the profile.
    auto rows = buildFamilyRows(people, members, std::nullopt, QStringLiteral("m-me"), profile, "zh");
    EXPECT_EQ(rows.size(), 5);
    const FamilyRow &self = row(rows, "self");
    EXPECT_TRUE(self.isSelf);
    EXPECT_EQ(self.nickname, u"小明");
    EXPECT_EQ(self.gender, u"男");
    EXPECT_EQ(self.memberUid, u"m-me");
    EXPECT_FALSE(row(rows, "person:me").isSelf);
    EXPECT_EQ(row(rows, "person:mum").memberUid, u"m-mum");
    EXPECT_EQ(row(rows, "person:mum").relation, u"妈妈");
    EXPECT_EQ(row(rows, "member:m-dad").nickname, u"爸爸");
    EXPECT_EQ(row(rows, "member:m-priv").nickname, u"私人");
    EXPECT_FALSE(keys(rows).contains("person:priv"));
    EXPECT_FALSE(keys(rows).contains("member:m-me"));
    EXPECT_FALSE(keys(rows).contains("member:m-mum"));
    EXPECT_FALSE(keys(rows).contains("member:m-mum2")) << "bound to a family person";

    // Once the user's own record is in the family it is the user's row, without a relation.
    rows = buildFamilyRows(people, members, QStringLiteral("me"), QStringLiteral("m-me"), profile, "zh");
    EXPECT_FALSE(keys(rows).contains("self"));
    EXPECT_TRUE(row(rows, "person:me").isSelf);
    EXPECT_EQ(row(rows, "person:me").relation, QString());
    EXPECT_EQ(row(rows, "person:me").memberUid, u"m-me");

    // A self person uid that names no family person keeps the self row.
    rows = buildFamilyRows(people, members, QStringLiteral("priv"), std::nullopt, {}, "zh");
    EXPECT_EQ(row(rows, "self").nickname, u"我");
    EXPECT_EQ(row(rows, "self").memberUid, std::nullopt);
}

// "我" is each member's word for themselves: on this device only the user's own record reads
// so; another member's is called by their member name, else its legal name, else "家人".
TEST(FamilyRow, AnotherMembersOwnRecordIsNeverMe)
{
    const QList<std::shared_ptr<Person>> people{
        person("me", "我"),
        person("c", "我"),
        person("d", "我", "family", {}, "王丽"),
        person("f", "小芳"),
    };
    const QList<std::shared_ptr<FamilyMember>> members{
        member("m-me", QStringLiteral("me"), "我"), member("m-c", QStringLiteral("c"), "小红"),
        member("m-d", QStringLiteral("d"), "我"),   member("m-e", std::nullopt, "我"),
        member("m-f", QStringLiteral("f"), "我"),
    };
    const struct {
        const char *language;
        const char *key;
        const char *nickname;
    } cases[] = {
        {"zh", "person:me", "我"},    {"zh", "person:c", "小红"},   {"zh", "person:d", "王丽"},
        {"zh", "member:m-e", "家人"}, {"zh", "person:f", "小芳"},   {"en", "member:m-e", "Family member"},
        {"en", "person:me", "我"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.key);
        const auto rows = buildFamilyRows(people, members, QStringLiteral("me"), QStringLiteral("m-me"), {},
                                          QString::fromLatin1(c.language));
        EXPECT_EQ(row(rows, QString::fromLatin1(c.key)).nickname, QString::fromUtf8(c.nickname));
    }
}

TEST(FamilyRow, SelfNicknameFallsBackToRealNameThenMe)
{
    const struct {
        QHash<QString, QString> profile;
        const char *nickname;
        const char *label; // English
    } cases[] = {
        {{}, "我", "Me"},
        {{{"self_nickname", "  \n"}, {"self_real_name", "王明"}}, "王明", "王明"},
        {{{"self_nickname", "明明"}, {"self_real_name", "王明"}}, "明明", "王明 (明明)"},
    };
    for (const auto &c : cases) {
        const auto rows = buildFamilyRows({}, {}, std::nullopt, std::nullopt, c.profile, "en");
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].nickname, QString::fromUtf8(c.nickname));
    }
}

TEST(FamilyRow, BirthDates)
{
    const struct {
        RowBirth birth;
        std::optional<Day> expected;
    } cases[] = {
        {{1960, 3, 5, false}, Day{1960, 3, 5}},
        {{2024, 8, 15, true}, Day{2024, 9, 17}},     // lunar: the Gregorian day of that lunar date
        {{1990, 2, 30, false}, Day{1990, 1, 1}},     // no such day: 1 January of the year
        {{2025, 1, 31, true}, Day{2025, 1, 1}},      // no such lunar day
        {{2024, 12, 30, true}, Day{2025, 1, 28}},    // a 30th its month lacked: sorted as the month's last day
        {{std::nullopt, 3, 5, false}, std::nullopt}, // without a year there is no birth
        {{1990, std::nullopt, 5, false}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.birth.year.value_or(0) << "-" << c.birth.month.value_or(0) << "-"
                                        << c.birth.day.value_or(0) << (c.birth.lunar ? " lunar" : ""));
        const auto rows = buildFamilyRows({person("p", "p", "family", c.birth)}, {}, QStringLiteral("p"), {}, {}, "zh");
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].birth, c.expected);
    }
    // The user's birthday comes from the profile.
    const auto rows = buildFamilyRows({}, {}, std::nullopt, std::nullopt,
                                      {{"self_birthday", "1980-06-01"}}, "zh");
    EXPECT_EQ(rows[0].birth, (Day{1980, 6, 1}));
}

TEST(FamilyRow, OldestFirstThenByLabelThenKey)
{
    const QList<std::shared_ptr<Person>> people{
        person("young", "小妹", "family", {2000, 1, 1}),
        person("old", "奶奶", "family", {1940, 12, 31}),
        person("march", "b", "family", {1970, 3, 1}),
        person("feb", "z", "family", {1970, 2, 28}),
        person("twin-b", "same", "family", {1980, 5, 5}),
        person("twin-a", "same", "family", {1980, 5, 5}),
        person("noyear", "Ann", "family", {std::nullopt, 1, 1}),
        person("legal", "妈", "family", {}, "Zoe"),         // label "Zoe (妈)" in English
        person("prefix", "Zo", "family"),
    };
    const auto rows = buildFamilyRows(people, {member("m", std::nullopt, "Bob")}, std::nullopt, {}, {}, "en");
    EXPECT_EQ(keys(rows), (QStringList{"person:old", "person:feb", "person:march", "person:twin-a", "person:twin-b",
                                       "person:young", "person:noyear", "member:m", "self", "person:prefix",
                                       "person:legal"}));
    // In Chinese the brackets are full width.
    EXPECT_EQ(keys(sortFamilyRows({FamilyRow{"a", {}, false, {}, "妈", "Zoe", {}, {}, {}},
                                   FamilyRow{"b", {}, false, {}, "Zoe（", {}, {}, {}, {}}},
                                  "zh")),
              (QStringList{"b", "a"})) << "Zoe（ is a prefix of Zoe（妈）";
}
