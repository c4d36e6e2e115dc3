#include "TextMatch.h"

#include <gtest/gtest.h>

TEST(TextMatchTokens, CombiningMarksStayInTheirWord)
{
    const QString decomposed = QStringLiteral("cafe\u0301");
    EXPECT_EQ(TextMatch::tokens(decomposed + QStringLiteral(" latte")), (QSet<QString>{decomposed, QStringLiteral("latte")}));
    // One letter with its accent is still a single character: too short to be a word.
    EXPECT_TRUE(TextMatch::tokens(QStringLiteral("e\u0301 x")).isEmpty());
    EXPECT_EQ(TextMatch::tokens(QStringLiteral("Ab护照x")), (QSet<QString>{QStringLiteral("ab"), QStringLiteral("护照")}));
}
