/*
 * Checks the conversion layer beneath the formatter without any view: FormatterModes::apply for
 * whole conversions, and the JsonYaml functions for detection, parsing, quoting, positions and
 * messages. A conversion yields either text or a FormatFailure, and the helpers below unpack
 * whichever side a test wants. Most tests walk a table of inputs and expected results, streaming
 * the input on a mismatch so the failing row can be found. YAML output is mostly compared by
 * reading it back as compact JSON, which leaves the layout of the YAML free to vary.
 */
#include "FormatterModel.h"
#include "JsonYaml.h"

#include "AppLanguage.h"
#include "QStringPrinter.h"

#include <QElapsedTimer>

#include <yaml.h>

#include <gtest/gtest.h>

namespace {

using Format = FormatFailure::Format;

// Failure becomes an empty optional, so comparing the result with an expected string also fails
// when the input was refused.
std::optional<QString> convert(FormatterMode mode, const QString &input, int indent = 2)
{
    const auto result = FormatterModes::apply(mode, input, indent);
    if (const auto *text = std::get_if<QString>(&result))
        return *text;
    return std::nullopt;
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
// void. If the conversion unexpectedly succeeds, the test is marked failed and a default failure
// is returned, so the caller can go on.
FormatFailure failureOf(FormatterMode mode, const QString &input)
{
    const auto result = FormatterModes::apply(mode, input, 2);
    EXPECT_TRUE(std::holds_alternative<FormatFailure>(result)) << input.toStdString();
    if (const auto *failure = std::get_if<FormatFailure>(&result))
        return *failure;
    return {};
}

// Re-reads YAML output with libyaml into compact JSON, so YAML is compared by meaning.
QString yamlTextAsJson(const QString &yaml)
{
    // The kind is given rather than detected: YAML output such as "[3]" starts with a bracket and
    // would be taken for JSON.
    const auto parsed = JsonYaml::parse(yaml, JsonYaml::Kind::yaml);
    if (!std::holds_alternative<YamlNode::Ptr>(parsed))
        return QStringLiteral("<unreadable>");
    std::string out;
    JsonYaml::writeJSON(*std::get<YamlNode::Ptr>(parsed), false, 0, 0, out);
    return QString::fromStdString(out);
}

TEST(JsonYaml, DetectsByTheFirstNonBlankCharacter)
{
    // Only an opening brace or bracket, or blank text, selects JSON. A bare 1 or "x" is valid JSON
    // too, yet counts as YAML.
    const struct { const char *text; JsonYaml::Kind kind; } cases[] = {
        {"  \n {\"a\":1}", JsonYaml::Kind::json}, {"[1]", JsonYaml::Kind::json}, {"", JsonYaml::Kind::json},
        {" \t\n", JsonYaml::Kind::json},          {"- a", JsonYaml::Kind::yaml}, {"a: 1", JsonYaml::Kind::yaml},
        {"1", JsonYaml::Kind::yaml},              {"\"x\"", JsonYaml::Kind::yaml},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JsonYaml::detect(QString::fromUtf8(c.text)), c.kind) << c.text;
}

TEST(JsonYaml, WritesPrettyAndCompactJsonInDocumentOrder)
{
    EXPECT_EQ(convert(FormatterMode::pretty, R"({"a":[1,2],"b":{}})"),
              QStringLiteral("{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": {}\n}"));
    // "z" stays ahead of "a": keys keep the order of the input and are not sorted.
    EXPECT_EQ(convert(FormatterMode::minify, "{ \"z\": 1, \"a\": [ ] }"), QStringLiteral(R"({"z":1,"a":[]})"));
    EXPECT_EQ(convert(FormatterMode::pretty, R"({"a":{"b":1}})", 4),
              QStringLiteral("{\n    \"a\": {\n        \"b\": 1\n    }\n}"));
    // An indent of 0 still breaks the lines; only minify puts everything on one line.
    EXPECT_EQ(convert(FormatterMode::pretty, R"([[1]])", 0), QStringLiteral("[\n[\n1\n]\n]"));
}

TEST(JsonYaml, TypesYamlScalarsTheYaml11Way)
{
    // Numbers come out in a form JSON allows: 0x1F becomes 31, 1:30 is base 60 and gives 60 + 30 =
    // 90, and .5 gains its leading zero. What JSON cannot hold as a number, such as .inf, turns
    // into a string, and quotes or !!str keep 12 and 123 as text. 0x8000000000000000 is 2^63, one
    // past the signed 64-bit maximum, so it stays as written, while a long decimal keeps all its
    // digits as a number. In the base 60 rows, a 1 with ten zero places is 60^10 and fits; with
    // eleven it does not.
    const struct { const char *yaml; const char *json; } cases[] = {
        {"yes", "true"},   {"On", "true"},      {"TRUE", "true"},     {"no", "false"},   {"off", "false"},
        {"y", "\"y\""},    {"~", "null"},       {"null", "null"},     {"", "null"},      {"0x1F", "31"},
        {"007", "7"},      {"0o17", "15"},      {"1_000", "1000"},    {"1e5", "1e5"},    {"-0.5", "-0.5"},
        {"+1.5", "1.5"},   {".inf", "\".inf\""}, {"2024-05-01", "\"2024-05-01\""}, {"'123'", "\"123\""},
        {"1:30", "90"},    {".5", "0.5"},       {"0b101", "5"},       {"-0", "-0"},      {"99999999999999999999", "99999999999999999999"},
        {"0x8000000000000000", "\"0x8000000000000000\""}, {"!!str 12", "\"12\""}, {"1.", "1"},
        // Base 60 within a signed 64-bit integer, and past it kept as written instead of wrapping.
        {"1:0:0:0:0:0:0:0:0:0:0", "604661760000000000"},
        {"1:0:0:0:0:0:0:0:0:0:0:0", "\"1:0:0:0:0:0:0:0:0:0:0:0\""},
        {"-1:0:0:0:0:0:0:0:0:0:0:0", "\"-1:0:0:0:0:0:0:0:0:0:0:0\""},
    };
    for (const auto &c : cases) {
        // The scalar is placed as a mapping value, so the row with no text tests a key without a
        // value, which reads as null.
        const QString yaml = QStringLiteral("v: ") + QString::fromUtf8(c.yaml);
        EXPECT_EQ(convert(FormatterMode::minify, yaml), QStringLiteral("{\"v\":%1}").arg(QString::fromUtf8(c.json)))
            << c.yaml;
    }
}

TEST(JsonYaml, QuotesAndKeys)
{
    std::string out;
    // Only quotes, backslashes and control characters below 0x20 are escaped. The slash, DEL and
    // non-ASCII text pass through unchanged.
    JsonYaml::quoteJSON("a\x1f/中\"\\\b\t\n\f\r\x7f", out);
    EXPECT_EQ(out, "\"a\\u001f/中\\\"\\\\\\b\\t\\n\\f\\r\x7f\"");
    EXPECT_EQ(convert(FormatterMode::minify, R"(["\u4e2d"])"), QStringLiteral(R"(["中"])"));
    EXPECT_EQ(convert(FormatterMode::minify, "1: a\n? [x]\n: b\n"), QStringLiteral(R"({"1":"a","":"b"})"));
    // JSON has no references, so the alias is written out as a second full copy of the list.
    EXPECT_EQ(convert(FormatterMode::minify, "a: &x [1, 2]\nb: *x\n"), QStringLiteral(R"({"a":[1,2],"b":[1,2]})"));
}

TEST(JsonYaml, WritesYamlWithOnlyTheQuotesItNeeds)
{
    const auto yaml = convert(FormatterMode::toYAML, R"({"name":"x","tags":["a b","c: d","yes",""]})");
    ASSERT_TRUE(yaml);
    EXPECT_TRUE(yaml->contains(QStringLiteral("name: x"))) << yaml->toStdString();
    // "c: d" would read back as a mapping and a bare yes as true, so both need quotes; "a b"
    // cannot be mistaken for anything else.
    EXPECT_TRUE(yaml->contains(QStringLiteral("a b, \"c: d\", \"yes\", \"\""))) << yaml->toStdString();
    EXPECT_EQ(yamlTextAsJson(*yaml), QStringLiteral(R"({"name":"x","tags":["a b","c: d","yes",""]})"));

    // Pretty keeps the format of its input, so YAML stays YAML. A string with a line break becomes
    // a literal block, whose "|-" says that the value has no newline at its end. Comments do not
    // survive the round trip.
    const auto block = convert(FormatterMode::pretty, "a: \"one\\ntwo\"\nb: [1, {c: d}]\n# gone\n");
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->contains(QStringLiteral("a: |-\n  one\n  two"))) << block->toStdString();
    EXPECT_FALSE(block->contains(QStringLiteral("gone")));
    EXPECT_EQ(yamlTextAsJson(*block), QStringLiteral(R"({"a":"one\ntwo","b":[1,{"c":"d"}]})"));
    // Indentation does not apply to YAML.
    EXPECT_EQ(convert(FormatterMode::toYAML, "[1]", 4), convert(FormatterMode::toYAML, "[1]", 2));
}

TEST(JsonYaml, ReportsJsonMistakesWithTheirPlace)
{
    // The position is where reading broke off, not where the faulty value began: "[01]" points at
    // the 1 after the zero, and text that ends too soon points one past its last character.
    // Columns count characters, so in the last row the @ is at 7, although the Chinese character
    // before it takes three bytes.
    const struct { const char *text; const char *message; qint64 line; qint64 column; } cases[] = {
        {"{\n  \"a\": \"bc", "字符串没有结束的引号", 2, 11},
        {"{\"a\": \"b\nc\"}", "这里有无法识别的字符", 1, 9},
        {"{\"a\": 1", "内容提前结束：括号或引号没有闭合", 1, 8},
        {"{\"a\": 1,}", "这里应当是带双引号的键：检查是不是多了逗号，或键没加引号", 1, 9},
        {"{\"a\" 1}", "键后面缺少冒号或值", 1, 6},
        {"[tru]", "true / false / null 拼写不对", 1, 5},
        {"[01]", "数字不能以 0 开头", 1, 3},
        {"[1 2]", "数组格式不对：检查逗号和括号", 1, 4},
        {"{\"a\":1 \"b\":2}", "对象格式不对：检查逗号、冒号和键的引号", 1, 10},
        {"[1] x", "结尾多了内容", 1, 5},
        {"[-]", "数字格式不对", 1, 3},
        {"[\"\\q\"]", "字符串里的转义不对", 1, 4},
        {"[\"中\", @]", "这里有无法识别的字符", 1, 7},
    };
    for (const auto &c : cases) {
        const auto failure = JsonYaml::checkJSON(QString::fromUtf8(c.text));
        // Has to be fatal, since the lines below dereference the optional.
        ASSERT_TRUE(failure) << c.text;
        EXPECT_EQ(failure->message.toStdString(), c.message) << c.text;
        EXPECT_EQ(failure->line, c.line) << c.text;
        EXPECT_EQ(failure->column, c.column) << c.text;
        EXPECT_EQ(failure->format, Format::json);
    }
    EXPECT_FALSE(JsonYaml::checkJSON("{\"a\": [1, 2.5e3, true, null, \"\\u4e2d\"]}"));
}

TEST(JsonYaml, MapsMessagesAsTheTablesSay)
{
    const struct { const char *complaint; const char *message; } json[] = {
        {"Unterminated string around line 2", "字符串没有结束的引号"},
        {"No string key for value in object", "这里应当是带双引号的键：检查是不是多了逗号，或键没加引号"},
        {"No value for key in object", "键后面缺少冒号或值"},
        {"Invalid value around line 1, column 2: looked like a 'null'", "true / false / null 拼写不对"},
        {"Number with leading zero", "数字不能以 0 开头"},
        {"Expected an object", "对象格式不对：检查逗号、冒号和键的引号"},
        {"Badly formed array", "数组格式不对：检查逗号和括号"},
        {"Unexpected end of file", "内容提前结束：括号或引号没有闭合"},
        {"Invalid value", "这里有无法识别的字符"},
        {"Garbage at end", "结尾多了内容"},
        {"Number wrongly formed", "数字格式不对"},
        {"Invalid escape sequence", "字符串里的转义不对"},
        {"something else", "检查这附近的逗号、括号和引号"},
    };
    for (const auto &c : json)
        EXPECT_EQ(JsonYaml::jsonMessage(c.complaint), QString::fromUtf8(c.message)) << c.complaint;
    // Unlike the JSON table, an unknown problem is not dropped but quoted in brackets after a
    // general message, as in the last row.
    const struct { const char *problem; const char *message; } yaml[] = {
        {"did not find expected ',' or ']'", "括号没有闭合，或者缺少逗号"},
        {"mapping values are not allowed in this context", "这里不能出现冒号：检查缩进，或给值加引号"},
        {"could not find expected ':'", "缺少冒号"},
        {"found character that cannot start any token", "有无法识别的字符（YAML 不能用 Tab 缩进）"},
        {"did not find expected key", "缩进不对齐"},
        {"found unexpected end of stream", "内容提前结束：引号或括号没有闭合"},
        {"found undefined alias", "引用了不存在的锚点或标签"},
        {"Duplicate key", "有重复的键"},
        {"but found another document", "结构不对（but found another document）"},
    };
    for (const auto &c : yaml)
        EXPECT_EQ(JsonYaml::yamlMessage(c.problem), QString::fromUtf8(c.message)) << c.problem;
}

TEST(JsonYaml, CountsPositionsInUtf8Bytes)
{
    using P = std::pair<qint64, qint64>;
    EXPECT_EQ(JsonYaml::lineAndColumn(5, "ab\ncdef"), P(2, 3));
    EXPECT_EQ(JsonYaml::lineAndColumn(6, "ab\r\ncdef"), P(2, 3));
    EXPECT_EQ(JsonYaml::lineAndColumn(4, QStringLiteral("中\nx")), P(2, 1));
    EXPECT_EQ(JsonYaml::lineAndColumn(0, "abc"), P(1, 1));
}

TEST(JsonYaml, ReportsYamlFailuresAndRefinesUnknownText)
{
    // The wording depends on how far the text got: "} x" is reported as neither format, and text
    // holding nothing but a comment counts as empty, just like blanks. Failures without a known
    // place, such as the repeated key, leave out line and column.
    const struct { const char *text; const char *display; } cases[] = {
        {"a: 1\n---\nb: 2\n", "YAML 格式有误：第 2 行第 1 列 · 结构不对（but found another document）"},
        {"a: *x", "YAML 格式有误：第 1 行第 4 列 · 引用了不存在的锚点或标签"},
        {"# only a comment", "内容是空的"},
        {"a: \x07", "YAML 格式有误：结构不对"},
        {"{\"a\":1,\"a\":2}", "YAML 格式有误：结构不对"},
        {"} x", "无法识别为 JSON 或 YAML：第 1 行第 1 列 · 缩进不对齐"},
        {"a: [1, 2", "YAML 格式有误：第 2 行第 1 列 · 括号没有闭合，或者缺少逗号"},
        {"   ", "内容是空的"},
    };
    for (const auto &c : cases) {
        const FormatFailure failure = failureOf(FormatterMode::pretty, QString::fromUtf8(c.text));
        EXPECT_EQ(failure.displayText().toStdString(), c.display) << c.text;
    }
    // A line without a column is still shown, but a column without a line means nothing and is
    // left out.
    EXPECT_EQ((FormatFailure{"缺少冒号", 4, std::nullopt, Format::yaml}.displayText()),
              QStringLiteral("YAML 格式有误：第 4 行 · 缺少冒号"));
    EXPECT_EQ((FormatFailure{"x", std::nullopt, 3, Format::json}.displayText()), QStringLiteral("JSON 格式有误：x"));
}

TEST(JsonYaml, BoundsHostileInput)
{
    // Nested anchors expand to 10^9 nodes if copied.
    QString bomb = QStringLiteral("a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n");
    // Each level lists the one before it ten times, so a1 stands for 100 scalars and a2 for 1000,
    // while the text grows by only one line per level.
    for (int i = 1; i < 10; ++i) {
        bomb += QStringLiteral("a%1: &a%1 [").arg(i);
        for (int j = 0; j < 10; ++j)
            bomb += QStringLiteral("*a%1%2").arg(i - 1).arg(j < 9 ? ", " : "");
        bomb += QStringLiteral("]\n");
    }
    QElapsedTimer timer;
    timer.start();
    // The refusal must come before the aliases are written out in full, or the time limit at the
    // end of this test could not hold.
    EXPECT_EQ(failureOf(FormatterMode::minify, bomb).displayText(), QStringLiteral("YAML 格式有误：结构不对"));
    // Shared anchors within the limit still expand in the output.
    EXPECT_EQ(convert(FormatterMode::minify, "a: &a [1, 1]\nb: &b [*a, *a]\nc: [*b, *b]\n"),
              QStringLiteral(R"({"a":[1,1],"b":[[1,1],[1,1]],"c":[[[1,1],[1,1]],[[1,1],[1,1]]]})"));

    // Nesting is limited as well as size: 100000 levels of JSON and 5000 of YAML are refused with
    // an ordinary failure, while the 500 levels further down still convert.
    const QString deepJson = QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']'));
    EXPECT_EQ(failureOf(FormatterMode::pretty, deepJson).displayText(), QStringLiteral("YAML 格式有误：结构不对"));
    const QString deepYaml = QString(5000, QLatin1Char('[')) + QString(5000, QLatin1Char(']'));
    EXPECT_EQ(failureOf(FormatterMode::toYAML, QStringLiteral("a: ") + deepYaml).format, Format::yaml);
    EXPECT_TRUE(convert(FormatterMode::minify, QString(500, QLatin1Char('[')) + QString(500, QLatin1Char(']'))));

    // Invalid UTF-8 never reaches here as QString; lone surrogates become replacement characters.
    const QString lone = QStringLiteral("[\"") + QChar(0xD800) + QStringLiteral("\"]");
    // Either outcome is accepted here; the point is that the call returns one.
    const auto result = FormatterModes::apply(FormatterMode::minify, lone, 2);
    EXPECT_TRUE(std::holds_alternative<QString>(result) || std::holds_alternative<FormatFailure>(result));
    // The timer has run since before the first conversion, so the five seconds cover all the
    // inputs of this test together.
    EXPECT_LT(timer.elapsed(), 5000);
}

} // namespace
