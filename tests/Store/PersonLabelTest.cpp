/*
 * Checks the labels that combine a person's name, real name and relation, and the masked tail of a
 * number. Repeated or blank parts are dropped, so no label shows one name twice or an empty pair
 * of brackets.
 */
#include "PersonLabel.h"

#include "TestEnvironment.h"

#include <QList>
#include <QPair>

class PersonLabelTest : public OndravaTest
{
};

TEST_F(PersonLabelTest, LabelsShowPeopleTheSameEverywhere)
{
    // A generic word such as 父母 does not identify one person, so the display name falls back to
    // 张丽, whereas 妈妈 wins over it.
    EXPECT_TRUE(isRelationWord("父母"));
    EXPECT_FALSE(isRelationWord("妈妈"));
    EXPECT_EQ(personDisplayName("张丽", "妈妈"), QStringLiteral("妈妈"));
    EXPECT_EQ(personDisplayName("张丽", "父母"), QStringLiteral("张丽"));
    EXPECT_EQ(personDisplayName(" 张丽 ", "  "), QStringLiteral("张丽"));

    EXPECT_EQ(personLabel("妈妈", "张丽", "zh"), QStringLiteral("张丽（妈妈）"));
    EXPECT_EQ(personLabel("我", "王明", "en"), QStringLiteral("王明 (Me)"));
    EXPECT_EQ(personLabel("张丽", "张丽", "zh"), QStringLiteral("张丽"));
    EXPECT_EQ(personLabel("", "张丽", "zh"), QStringLiteral("张丽"));
    EXPECT_EQ(joinedNames("张丽", "妈妈"), QStringLiteral("妈妈 · 张丽"));
    EXPECT_EQ(joinedNames("妈妈", "妈妈"), QStringLiteral("妈妈"));
    EXPECT_EQ(joinedNames("张丽", ""), QStringLiteral("张丽"));
    EXPECT_EQ(personFullLabel("妈妈", "母亲", "张丽"), QStringLiteral("妈妈（母亲） · 真实姓名 张丽"));
    EXPECT_EQ(personFullLabel("妈妈", "妈妈", ""), QStringLiteral("妈妈"));

    // Two characters are masked outright, 3 and 6 show the last two, and 7 shows the last four.
    const QList<QPair<QString, QString>> tails{{"", ""}, {"12", "尾号 **"}, {"123", "尾号 23"}, {"123456", "尾号 56"}, {"1234567", "尾号 4567"}};
    for (const auto &[number, expected] : tails)
        EXPECT_EQ(numberTail(number, "zh"), expected) << number.toStdString();

    EXPECT_EQ(localizedRelation("父母", "zh"), QStringLiteral("父母"));
    EXPECT_EQ(localizedRelation("妈妈", "en"), QStringLiteral("妈妈"));
    EXPECT_EQ(localizedRelation("父母", "en"), QStringLiteral("Parent"));
}
