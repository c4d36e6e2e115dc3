#include "TextCut.h"

#include <gtest/gtest.h>

// Lengths and cuts count what the user sees: a skin-toned emoji, a flag and a letter with a
// combining mark are one character each, and a cut never parts them.
TEST(TextCut, CountsAndCutsWhatTheUserSeesAsCharacters)
{
    const QString mixed = QStringLiteral("e\u0301👍🏽🇨🇳好a");
    EXPECT_EQ(characterCount(QString()), 0);
    EXPECT_EQ(characterCount(mixed), 5);
    const struct
    {
        int count;
        QString cut;
    } cases[] = {
        {0, QString()},
        {1, QStringLiteral("e\u0301")},
        {2, QStringLiteral("e\u0301👍🏽")},
        {3, QStringLiteral("e\u0301👍🏽🇨🇳")},
        {4, QStringLiteral("e\u0301👍🏽🇨🇳好")},
        {5, mixed},
        {40, mixed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(leadingCharacters(mixed, c.count), c.cut);
    }
    EXPECT_EQ(leadingCharacters(QStringLiteral("abc"), -1), QString());
}

TEST(TextCut, TrimsSpacesAndTabsButKeepsLineBreaks)
{
    EXPECT_EQ(trimSpacesTabs(QStringLiteral(" \t a b\n \t")), QStringLiteral("a b\n"));
    EXPECT_EQ(trimSpacesTabs(QStringLiteral(" \t ")), QString());
}

// The mark goes after a cut only; the former per-screen cuts (a statement note, a saved note in
// the assistant's context, a typed text echoed back) counted code points or code units and
// could part a flag.
TEST(TextCut, MarksACutAndNeverPartsACharacter)
{
    EXPECT_EQ(cutCharacters(QStringLiteral("abc"), 3), QStringLiteral("abc"));
    EXPECT_EQ(cutCharacters(QStringLiteral("abcd"), 3), QStringLiteral("abc…"));
    EXPECT_EQ(cutCharacters(QStringLiteral("ab🇨🇳🇨🇳"), 3), QStringLiteral("ab🇨🇳…"));
    EXPECT_EQ(cutCharacters(QStringLiteral("ab🇨🇳"), 3), QStringLiteral("ab🇨🇳"));
    EXPECT_EQ(cutCharacters(QStringLiteral("好好好"), 2, QStringLiteral("…（已截断）")), QStringLiteral("好好…（已截断）"));
}
