/*
 * Runs small Markdown texts through markdownPlainText and compares the whole result, so a stray
 * blank line fails just as a leftover mark does. Marks go, but what a reader needs from them
 * stays: bullets, task boxes, tabs between table cells, and the address of a bare link.
 */
#include "MarkdownPlainText.h"

#include <gtest/gtest.h>

TEST(MarkdownPlainText, Cases)
{
    struct Case
    {
        const char *name;
        QString markdown;
        QString plain;
    };
    // Blank lines collapse outside code but not inside it. The run of breaks between a and b
    // becomes one blank line and the final break goes, while the empty line before a closing fence
    // is kept.
    const std::vector<Case> cases = {
        {"emphasis in a greeting", QStringLiteral("你好！我是**岚朵**"), QStringLiteral("你好！我是岚朵")},
        {"heading, quote, rule", QStringLiteral("## 今日 ##\n\n> 记得带伞\n\n---\n完"), QStringLiteral("今日\n\n记得带伞\n\n完")},
        {"lists and tasks", QStringLiteral("- 一\n  * 二\n1. 第一\n- [ ] 待办\n- [x] 已办"),
         QStringLiteral("• 一\n  • 二\n1. 第一\n☐ 待办\n☑ 已办")},
        {"code keeps its lines", QStringLiteral("看：\n```py\nx = **1**\n\n```\n后"), QStringLiteral("看：\nx = **1**\n\n后")},
        {"table as tab-separated cells", QStringLiteral("| 项目 | 金额 |\n|---|---:|\n| **午饭** | 32 |\n\n后"),
         QStringLiteral("项目\t金额\n午饭\t32\n\n后")},
        {"links, images, code, strike", QStringLiteral("见[官网](https://x.org)、![图](a.png)、`a*b`、~~旧~~、<https://y.org>"),
         QStringLiteral("见官网、图、a*b、旧、https://y.org")},
        {"escapes and lone marks stay", QStringLiteral("2 * 3 = 6，\\*不是强调\\*，a_b_c"), QStringLiteral("2 * 3 = 6，*不是强调*，a_b_c")},
        {"crlf and blank runs", QStringLiteral("a\r\n\r\n\r\n\r\nb\r\n"), QStringLiteral("a\n\nb")},
        {"unclosed fence", QStringLiteral("```\ncode"), QStringLiteral("code")},
        {"empty fence", QStringLiteral("```\n```"), QString()},
        {"plain stays", QStringLiteral("明天 9 点开会。"), QStringLiteral("明天 9 点开会。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(markdownPlainText(c.markdown), c.plain);
    }
}
