#include "MarkdownBlocks.h"
#include "MarkdownPlainText.h"

#include <gtest/gtest.h>

// The plain-text reader and the chat read one block grammar: a text the chat shows as a
// paragraph reads as that paragraph, not as a fence or a table another scanner saw in it.
TEST(MarkdownBlocks, PlainTextFollowsTheChatsBlocks)
{
    struct Case
    {
        const char *name;
        QString markdown;
        std::vector<MDBlock::Kind> kinds;
        QString plain;
    };
    using K = MDBlock::Kind;
    const std::vector<Case> cases = {
        {"a backtick run closed on its line is a code span, not a fence", QStringLiteral("```x``` 是代码\n\n正文"),
         {K::paragraph, K::paragraph}, QStringLiteral("x 是代码\n\n正文")},
        {"a delimiter row of another width makes no table", QStringLiteral("| a | b |\n|---|\n\n后"),
         {K::paragraph, K::paragraph}, QStringLiteral("| a | b |\n|---|\n\n后")},
        {"a nested list indents by its depth", QStringLiteral("- a\n    - b\n\n后"), {K::list, K::paragraph},
         QStringLiteral("• a\n  • b\n\n后")},
        {"a quote keeps its paragraphs apart", QStringLiteral("> 一\n>\n> 二\n\n后"), {K::quote, K::paragraph},
         QStringLiteral("一\n\n二\n\n后")},
        {"an empty item does not break into a paragraph", QStringLiteral("文字\n*\n\n文字\n1.\n\n文字\n* 一项"),
         {K::paragraph, K::paragraph, K::paragraph, K::list}, QStringLiteral("文字\n*\n\n文字\n1.\n\n文字\n• 一项")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MDBlock::Kind> kinds;
        for (const MDBlock &block : MarkdownParser::parse(c.markdown))
            kinds.push_back(block.kind);
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(markdownPlainText(c.markdown), c.plain);
    }
}
