/*
 * Checks how plan arguments and key combos are parsed and refused. Literal JSON goes through
 * CUPlan::parse, and either the resulting fields or the message of the thrown ToolError is
 * compared. Key texts go through parseKeyCombo first, and the key code and canonical text it
 * returns are what isRefusedCombo judges. The cases stand in tables, and the combo loops put the
 * key text in the trace so that a failing row can be found.
 */
#include "CUPlan.h"

#include <gtest/gtest.h>

namespace {

JSONObject args(std::initializer_list<JSONObject::value_type> members)
{
    return JSONObject(members);
}

JSON strings(const QStringList &items)
{
    JSONArray array;
    for (const QString &item : items)
        array.emplace_back(item);
    return JSON(array);
}

// An empty result means that parse accepted the arguments. Only ToolError counts as a refusal;
// another exception type would leave here and fail the test.
QString parseError(const JSONObject &arguments)
{
    try {
        CUPlan::parse(arguments);
    } catch (const ToolError &error) {
        return error.message();
    }
    return {};
}

} // namespace

TEST(CUPlanTest, StepsFromTextLoseTheirNumbersAndFillIsSortedOnce)
{
    // Only a number at the start of a line goes: "10. 关闭" becomes "关闭", but "第1步 保存" stays whole,
    // and the blank line gives no step.
    const CUPlan plan = CUPlan::parse(args({{"goal", JSON("记一条备忘")},
                                            {"steps", JSON("1. 打开备忘录\n2、新建一条\n\n3）保存\n10. 关闭\n第1步 保存")},
                                            {"fill", strings({" doc:2:number", "doc:1:number", "doc:2:number", "  "})},
                                            {"url", JSON("HTTPS://Example.com/a b")},
                                            {"app", JSON("备忘录")}}));
    EXPECT_EQ(plan.steps, QStringList({"打开备忘录", "新建一条", "保存", "关闭", "第1步 保存"}));
    // Four entries become two: refs are trimmed, the blank one is dropped and the repeated
    // doc:2:number is kept once.
    EXPECT_EQ(plan.fill, QStringList({"doc:1:number", "doc:2:number"}));
    EXPECT_EQ(plan.app, QStringLiteral("备忘录"));
    ASSERT_TRUE(plan.url);
    // Scheme and host come back in lower case. Only this prefix is compared, so the test does not
    // fix how the space in the path is written.
    EXPECT_TRUE(plan.url->startsWith("https://example.com/"));
}

TEST(CUPlanTest, RefusalsComeInTheirOrder)
{
    QStringList twelve, thirteen;
    for (int i = 1; i <= 13; ++i)
        (i <= 12 ? twelve : thirteen) << QStringLiteral("步骤%1").arg(i);
    // The loop put just the 13th step here; with the twelve in front the list is one over the
    // limit.
    thirteen = twelve + thirteen;
    EXPECT_NO_THROW(CUPlan::parse(args({{"goal", JSON("g")}, {"steps", strings(twelve)}})));
    // The last row has two faults, no steps and an ftp address, and gets the message about steps:
    // they are checked before the address.
    const struct { JSONObject arguments; QString error; } cases[] = {
        {args({{"steps", strings({"a"})}}), "缺少参数 goal"},
        {args({{"goal", JSON("  ")}, {"steps", strings({"a"})}}), "缺少参数 goal"},
        {args({{"goal", JSON("g")}, {"steps", strings({" ", ""})}}), "计划里至少要有一个步骤"},
        {args({{"goal", JSON("g")}, {"steps", strings(thirteen)}}), "步骤太多（最多 12 步），请合并或拆成几次代办"},
        {args({{"goal", JSON("g")}, {"steps", strings({"a"})}, {"url", JSON("ftp://example.com")}}), "只能打开 http / https 网址"},
        {args({{"goal", JSON("g")}, {"steps", strings({"a"})}, {"url", JSON("http://")}}), "只能打开 http / https 网址"},
        // A user part hides the real host behind a familiar one.
        {args({{"goal", JSON("g")}, {"steps", strings({"a"})}, {"url", JSON("https://bank.example@evil.example/")}}),
         "只能打开 http / https 网址"},
        {args({{"goal", JSON("g")}, {"url", JSON("ftp://x")}}), "计划里至少要有一个步骤"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseError(c.arguments), c.error);
}

TEST(KeyComboTest, ParsesToCodesFlagsAndCanonicalText)
{
    // Flags add up per modifier: option is 0x80000 and cmd 0x100000, hence 0x180000. Repeating a
    // modifier as alt+opt counts it once, and the canonical text has a fixed order whatever was
    // typed.
    const struct { const char *text; std::optional<CUKeyCombo> combo; } cases[] = {
        {"Cmd + Shift + N", CUKeyCombo{45, 0x120000, "shift+cmd+n"}},
        {"return", CUKeyCombo{36, 0, "return"}},
        {"enter", CUKeyCombo{36, 0, "return"}},
        {"esc", CUKeyCombo{53, 0, "escape"}},
        {"⌘+⌥+backspace", CUKeyCombo{51, 0x180000, "option+cmd+delete"}},
        {"ctrl+alt+opt+,", CUKeyCombo{43, 0xC0000, "ctrl+option+,"}},
        {"cmd+f12", std::nullopt},
        {"hyper+a", std::nullopt},
        {"cmd+", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseKeyCombo(QString::fromUtf8(c.text)), c.combo);
    }
}

TEST(KeyComboTest, RefusesSystemCombosAndControlAltOnThisDesktop)
{
    const struct { const char *text; bool refused; } cases[] = {
        {"ctrl+cmd+q", true},    {"cmd+ctrl+q", true},   {"cmd+q", false},     {"cmd+opt+esc", true},
        {"shift+cmd+q", true},   {"eject", true},        {"cmd+eject", true},  {"ctrl+alt+delete", true},
        {"ctrl+alt+backspace", true}, {"ctrl+alt+f1", true}, {"ctrl+alt+t", true}, {"cmd+alt+t", true},
        {"alt+f1", true},        {"alt+f2", true},       {"alt+f3", false},    {"cmd+s", false},
        {"ctrl+return", false},  {"option+a", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto combo = parseKeyCombo(QString::fromUtf8(c.text));
        // Refused combos must parse too, since parsing and refusing are separate steps. The
        // assertion also guards the dereference below.
        ASSERT_TRUE(combo);
        EXPECT_EQ(isRefusedCombo(combo->keyCode, combo->canonical), c.refused);
    }
}
