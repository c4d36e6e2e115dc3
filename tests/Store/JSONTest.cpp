/*
 * Checks the JSON value type from text to tool arguments: parsing, equality, encoding, then the
 * helpers that read typed arguments out of an object. Parsing and the argument readers report
 * failure as an empty result, while requireArg throws a ToolError instead. The reader tests mostly
 * wrap one value under a shared key and compare the result with an optional, so a refused value
 * and a wrong value fail differently.
 */
#include "JSON.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The literal key has to stay equal to k below. If they drifted apart, lookups would find nothing
// and the cases expecting nullopt would still pass.
JSONObject one(const JSON &value)
{
    return JSONObject{{QStringLiteral("k"), value}};
}

const QString k = QStringLiteral("k");

} // namespace

TEST(JSONTest, ParseKeepsCasesApart)
{
    // Empty text, trailing text after a complete object and a truncated object all give no value,
    // not a partial one.
    EXPECT_FALSE(JSON::parse(QString()));
    EXPECT_FALSE(JSON::parse(QStringLiteral("{\"a\":1} x")));
    EXPECT_FALSE(JSON::parse(QStringLiteral("{\"a\":")));
    auto parsed = JSON::parse(QStringLiteral("{\"a\": 1, \"b\": true, \"c\": [null, \"x\"]}"));
    ASSERT_TRUE(parsed && parsed->isObject());
    EXPECT_TRUE((*parsed)[QStringLiteral("a")]->isNumber());
    EXPECT_TRUE((*parsed)[QStringLiteral("b")]->isBool());
    EXPECT_EQ(*(*parsed)[QStringLiteral("c")], JSON::array({JSON::null(), "x"}));
    EXPECT_FALSE((*parsed)[QStringLiteral("missing")]);
    // Subscripting a string gives an empty result, just as a missing key does on an object.
    EXPECT_FALSE(JSON("text")[QStringLiteral("a")]);
    // Deep nesting from a model reply is refused rather than recursed into.
    EXPECT_FALSE(JSON::parse(QString(5000, u'[') + QString(5000, u']')));
}

TEST(JSONTest, EqualityFollowsCases)
{
    EXPECT_EQ(*JSON::parse(QStringLiteral("1")), *JSON::parse(QStringLiteral("1.0")));
    EXPECT_NE(JSON::number(1), JSON("1"));
    EXPECT_NE(JSON::number(1), JSON::boolean(true));
    EXPECT_NE(JSON::number(NAN), JSON::number(NAN));
    // Composed and decomposed é are the same text.
    EXPECT_EQ(JSON(QString::fromUtf8("\u00e9")), JSON(QString::fromUtf8("e\u0301")));
    EXPECT_NE(JSON::object({{"a", "x"}}), JSON::object({{"a", "x"}, {"b", "y"}}));
    EXPECT_EQ(JSON::object({{"a", JSON::number(2)}}), JSON::object({{"a", JSON::number(2.0)}}));
}

TEST(JSONTest, EncodingSortsKeysAndWritesWholeNumbersAsIntegers)
{
    EXPECT_EQ(JSON::object({{"b", JSON::number(1)}, {"a", "x/y"}}).encodedString(),
              QStringLiteral("{\"a\":\"x/y\",\"b\":1}"));
    EXPECT_EQ(JSON::number(3.0).encodedString(), QStringLiteral("3"));
    EXPECT_EQ(JSON::number(-0.0).encodedString(), QStringLiteral("0"));
    EXPECT_EQ(JSON::number(2.5).encodedString(), QStringLiteral("2.5"));
    // This is the last whole number below 1e15 and is still written as plain digits. From 1e15 on
    // the test accepts either an exponent or a decimal point.
    EXPECT_EQ(JSON::number(999999999999999.0).encodedString(), QStringLiteral("999999999999999"));
    const QString big = JSON::number(1e15).encodedString();
    EXPECT_TRUE(big.contains(u'e') || big.contains(u'.')) << big.toStdString();
    EXPECT_EQ(JSON::array({JSON::number(INFINITY)}).encodedString(), QStringLiteral("null"));
    EXPECT_EQ(JSON(QStringLiteral("证件")).encodedString(), QStringLiteral("\"证件\""));
    // The embedded quote must be escaped on the way out, or the text would not parse back to the
    // same object.
    auto roundTrip = JSON::parse(JSON::object({{"q", "a\"b"}, {"n", JSON::null()}}).encodedString());
    ASSERT_TRUE(roundTrip);
    EXPECT_EQ(*roundTrip, JSON::object({{"q", "a\"b"}, {"n", JSON::null()}}));
}

TEST(JSONTest, ParseArgumentsFindsTheObjectInModelOutput)
{
    struct Case { const char *text; bool found; };
    // In the fourth case the first brace opens nothing valid, so the search has to go on to the
    // second. In the fifth the closing brace lies inside the string, so the object never ends.
    const Case cases[] = {
        {"{\"query\":\"a\"}", true},
        {"  {\"query\":\"a\"}\n", true},
        {"```json\n{\"query\":\"a\"}\n```", true},
        {"好的 {broken {\"query\":\"a\"} 完", true},
        {"{\"query\":\"a}\"", false},
        {"", false},
        {"[1,2]", false},
        {"not json", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto args = JSON::parseArguments(QString::fromUtf8(c.text));
        // Nothing found shows as an empty object, so a case marked found needs at least one key.
        EXPECT_EQ(!args.empty(), c.found);
        if (c.found) {
            EXPECT_EQ(argString(args, QStringLiteral("query")), QStringLiteral("a"));
        }
    }
}

TEST(JSONTest, ArgString)
{
    struct Case { JSON value; std::optional<QString> expected; };
    // Blank strings count as absent and other strings are trimmed. Numbers become text, 1e16 in
    // full digits but 1e20 with an exponent. A boolean gives nothing, though the string "true"
    // passes.
    const Case cases[] = {
        {"", std::nullopt},
        {"   ", std::nullopt},
        {" \n abc \t", QStringLiteral("abc")},
        {JSON::number(3), QStringLiteral("3")},
        {JSON::number(-0.0), QStringLiteral("0")},
        {JSON::number(2.5), QStringLiteral("2.5")},
        {JSON::number(1e16), QStringLiteral("10000000000000000")},
        {JSON::number(1e20), QStringLiteral("1e+20")},
        {"1,000", QStringLiteral("1,000")},
        {JSON::boolean(true), std::nullopt},
        {"true", QStringLiteral("true")},
        {JSON::null(), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.encodedString().toStdString());
        EXPECT_EQ(argString(one(c.value), k), c.expected);
    }
    EXPECT_EQ(argString({}, k), std::nullopt);
}

TEST(JSONTest, ArgInt)
{
    struct Case { JSON value; std::optional<qint64> expected; };
    // Fractions are cut toward zero, so -3.7 gives -3, not -4. The limit is exclusive:
    // 8999999999999999 passes and 9e15 does not. Spaces are accepted around 42 but not around a
    // number with a comma.
    const Case cases[] = {
        {"1,000", 1000},
        {"-3", -3},
        {"+7", 7},
        {"3.7", 3},
        {JSON::number(-3.7), -3},
        {" 42 ", 42},
        {" 1,000 ", std::nullopt},
        {"1e3", 1000},
        {JSON::number(9e15), std::nullopt},
        {JSON::number(8999999999999999.0), 8999999999999999},
        {JSON::number(1e16), std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {JSON::boolean(true), std::nullopt},
        {" 99999999999999999999 ", std::nullopt},
        {"\n5", std::nullopt},
        {JSON::number(NAN), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.encodedString().toStdString());
        EXPECT_EQ(argInt(one(c.value), k), c.expected);
    }
}

TEST(JSONTest, ArgDoubleBoolStrings)
{
    EXPECT_EQ(argDouble(one("1,234.5"), k), 1234.5);
    // Unlike argInt, which takes " 42 ", a leading space is refused here.
    EXPECT_EQ(argDouble(one(" 2"), k), std::nullopt);
    EXPECT_EQ(argDouble(one(JSON::number(7)), k), 7.0);
    EXPECT_EQ(argDouble(one("0x10"), k), 16.0);

    EXPECT_EQ(argBool(one("true"), k), true);
    EXPECT_EQ(argBool(one("false"), k), false);
    EXPECT_EQ(argBool(one("TRUE"), k), std::nullopt);
    EXPECT_EQ(argBool(one(JSON::number(1)), k), std::nullopt);
    EXPECT_EQ(argBool(one(JSON::boolean(false)), k), false);

    // Elements that are not strings are dropped, while an empty string is kept.
    EXPECT_EQ(argStrings(one(JSON::array({"a", JSON::number(1), ""})), k), (QStringList{"a", ""}));
    EXPECT_TRUE(argStrings(one("a,b"), k).isEmpty());
    EXPECT_TRUE(argStrings({}, k).isEmpty());
}

TEST(JSONTest, RequireArg)
{
    for (const JSONObject &args : {JSONObject{}, one("  ")}) {
        try {
            requireArg(args, k);
            // Reached only when requireArg returns normally; without it a missing throw would go
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const ToolError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("缺少参数 k"));
        }
    }
    EXPECT_EQ(requireArg(one(JSON::number(5)), k), QStringLiteral("5"));
}
