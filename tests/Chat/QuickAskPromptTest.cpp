/*
 * Checks that compose joins a question, an optional selection and an optional app name into one
 * message, that clip cuts long text, and that parse splits a composed message back into its parts.
 * The expected messages are spelled out in full, so a change to their wording, quotes or line
 * breaks has to be made in compose, parse and here together.
 */
#include "QuickAskPrompt.h"

#include <gtest/gtest.h>

using namespace QuickAskPrompt;

TEST(QuickAskPromptTest, ComposesBothLanguagesExactly)
{
    // Question and selection are trimmed, but the app name is not: " Notes " keeps its spaces
    // inside the quotes. A blank selection counts as none and takes the app name with it, and "fr"
    // gets the Chinese wording.
    const struct { const char *question; std::optional<QString> selection; std::optional<QString> app;
                   const char *language; const char *message; } cases[] = {
        {"  这是什么？\n", u" 一段文字 \n"_qs, u"备忘录"_qs, "zh",
         "这是什么？\n\n我在「备忘录」里选中的内容：\n\"\"\"\n一段文字\n\"\"\""},
        {"", u"x"_qs, std::nullopt, "fr", "帮我看看这段内容。\n\n我选中的内容：\n\"\"\"\nx\n\"\"\""},
        {" ", u"x"_qs, u" Notes "_qs, "en",
         "Take a look at this for me.\n\nWhat I selected in “ Notes ”:\n\"\"\"\nx\n\"\"\""},
        {"Why?", u"x"_qs, std::nullopt, "en", "Why?\n\nWhat I selected:\n\"\"\"\nx\n\"\"\""},
        {" 问题 ", std::nullopt, u"App"_qs, "zh", "问题"},
        {" 问题 ", u" \n\t "_qs, u"App"_qs, "zh", "问题"},
        {"  ", std::nullopt, std::nullopt, "zh", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(compose(QString::fromUtf8(c.question), c.selection, c.app, QString::fromLatin1(c.language)),
                  QString::fromUtf8(c.message));
    }
}

TEST(QuickAskPromptTest, ClipsAtSixThousandCharacters)
{
    const QString exact(6000, u'字');
    EXPECT_EQ(clip(exact, u"zh"_qs), exact);
    // The marker comes after the 6000 characters kept, so clipped text is longer than 6000.
    EXPECT_EQ(clip(exact + u'多', u"zh"_qs), exact + u"…（已截断）"_qs);
    EXPECT_EQ(clip(exact + u'x', u"en"_qs), exact + u"… (truncated)"_qs);
    // Characters, not code units: 6000 emoji of two units each stay whole.
    QString emoji;
    for (int i = 0; i < 6000; ++i)
        emoji += u"😀"_qs;
    EXPECT_EQ(clip(emoji, u"zh"_qs), emoji);
    EXPECT_EQ(clip(emoji + u"😀"_qs, u"zh"_qs), emoji + u"…（已截断）"_qs);
}

TEST(QuickAskPromptTest, ParsesWhatItComposes)
{
    // Stopping at the first closing quotes would give back only the first line.
    const QString selection = u"第一行\n\"\"\"\n第二行"_qs; // holds a closing of its own
    for (const char *language : {"zh", "en"}) {
        SCOPED_TRACE(language);
        const auto parts = parse(compose(u"翻译一下"_qs, selection, u"Mail"_qs, QString::fromLatin1(language)));
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->question, "翻译一下");
        EXPECT_EQ(parts->selection, selection);
        EXPECT_EQ(parts->appName, u"Mail"_qs);
    }
    // An empty question comes back as the default sentence compose put in its place.
    const auto plain = parse(compose(u""_qs, u"x"_qs, std::nullopt, u"zh"_qs));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->question, "帮我看看这段内容。");
    EXPECT_EQ(plain->label, "我选中的内容");
    EXPECT_FALSE(plain->appName);

    // Names the label cannot hold, an edited ending and an ordinary message stay unsplit.
    EXPECT_FALSE(parse(compose(u"q"_qs, u"x"_qs, u"A」B"_qs, u"zh"_qs)));
    // An empty name differs from no name, which parsed above.
    EXPECT_FALSE(parse(compose(u"q"_qs, u"x"_qs, u""_qs, u"zh"_qs)));
    EXPECT_FALSE(parse(compose(u"q"_qs, u"x"_qs, u"A”B"_qs, u"en"_qs)));
    EXPECT_FALSE(parse(compose(u"q"_qs, u"x"_qs, u"A"_qs, u"zh"_qs) + u"补充"_qs));
    EXPECT_FALSE(parse(u"你好"_qs));
}
