/*
 * Pins the family texts to exact strings with tables of inputs: the summary line, the default
 * family name, the name length limit and the delete warning. The functions are called directly, so
 * no engine or window takes part. Where an expected string is a Chinese format, a LanguageOverride
 * stands in scope before the call.
 */
#include "FamilyTexts.h"

#include "AppLanguage.h"

#include <gtest/gtest.h>

TEST(FamilyTextsTest, SummaryNamesTheFamilyOnlyWhileInOne)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    struct Case
    {
        bool inFamily;
        QString name;
        qsizetype members;
        QString expected;
    };
    // The count is used only inside a family: an empty name falls back to 家庭, while outside one
    // both name and count are ignored, as with 熊家 and 3.
    const Case cases[] = {
        {true, QStringLiteral("熊家"), 2, QStringLiteral("熊家 · 2 位成员")},
        {true, QString(), 3, QStringLiteral("家庭 · 3 位成员")},
        // Inserted text is not read again.
        {true, QStringLiteral("%@ 和 %1"), 12, QStringLiteral("%@ 和 %1 · 12 位成员")},
        {false, QStringLiteral("熊家"), 3, QStringLiteral("和家人共用档案")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(FamilyTexts::summary(c.inFamily, c.name, c.members), c.expected);
    }
}

TEST(FamilyTextsTest, DefaultNameFromTheRealName)
{
    struct Case
    {
        const char *language;
        QString realName;
        QString expected;
    };
    // Chinese takes the first character after trimming and knows no two-character surnames, so
    // 欧阳娜娜 gives 欧家. English takes the last word, here past a double space. With nothing left
    // after trimming, the fixed 我的家 is used.
    const Case cases[] = {
        {"zh", QStringLiteral("熊小明"), QStringLiteral("熊家")},
        {"zh", QStringLiteral("  欧阳娜娜 "), QStringLiteral("欧家")},
        {"zh", QStringLiteral("𠀋一"), QStringLiteral("𠀋家")}, // a character beyond 16 bits stays whole
        {"en", QStringLiteral("John  Smith"), QStringLiteral("Smith家")},
        {"zh", QStringLiteral("   "), QStringLiteral("我的家")},
        {"zh", QString(), QStringLiteral("我的家")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.realName.toStdString());
        // The format's language stays Chinese; only the surname rule follows the language.
        LanguageOverride chinese(QStringLiteral("zh"));
        EXPECT_EQ(FamilyTexts::defaultName(c.realName, QString::fromLatin1(c.language)), c.expected);
    }
}

TEST(FamilyTextsTest, NamesAreCutToTwentyCharacters)
{
    const QString twenty = QStringLiteral("一二三四五六七八九十一二三四五六七八九十");
    struct Case
    {
        QString input;
        QString expected;
    };
    // A flag is four UTF-16 units, so 21 flags are 84 units and the result keeps 80; cutting at 20
    // units would leave five flags.
    const Case cases[] = {
        {twenty + QStringLiteral("多出五个字"), twenty},
        {twenty, twenty},
        {QString(), QString()},
        // Characters a person sees, not code units: 21 emoji flags keep 20.
        {QString(QStringLiteral("🇨🇳")).repeated(21), QString(QStringLiteral("🇨🇳")).repeated(20)},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz"), QStringLiteral("abcdefghijklmnopqrst")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(FamilyTexts::clampName(c.input), c.expected);
    }
}

TEST(FamilyTextsTest, WarningsShowNamesAsTyped)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    EXPECT_EQ(familyDeleteWarning(QStringLiteral("妈妈")), QStringLiteral("删除后，家里每个人的设备上都会删除妈妈和他的证件。"));
    // A name that looks like a placeholder must come out unchanged.
    EXPECT_EQ(familyDeleteWarning(QStringLiteral("%1%@")), QStringLiteral("删除后，家里每个人的设备上都会删除%1%@和他的证件。"));
}
