/*
 * Checks how sync values, field tables, single operations and whole batches are written as JSON
 * and read back. Several tests take a fresh operation from updateOp() and change their own copy,
 * so no state passes from one test to the next. Writers return an optional that is empty when a
 * value cannot be written. Reading fields answers bad input with an empty table and reading an
 * operation with an empty optional, while decodeBatch drops bad parts but throws SyncBatchError
 * when the envelope itself cannot be read.
 */
#include "BatchEnvelope.h"
#include "SyncOp.h"
#include "SyncValue.h"
#include "SyncValueShorthands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Keeps the floating kind even for a whole number, so D(2.0) and I(2) are different values here.
SyncValue D(double v) { return SyncValue::floating(v); }

// The fields are listed out of key order and mix a nested object, a whole and a fractional double,
// a non-ASCII key and an array with null, so one text can pin down all of these at once.
SyncOp updateOp()
{
    return SyncOp{QStringLiteral("op1"), QStringLiteral("people"), QStringLiteral("u1"),
                  QStringLiteral("000000000000042-0000-d1"), QStringLiteral("d1"),
                  SyncFields{{QStringLiteral("b"), S("x/y")},
                             {QStringLiteral("a"), SyncValue::object({{QStringLiteral("z"), I(1)},
                                                                      {QStringLiteral("m"), D(2.0)}})},
                             {QStringLiteral("n"), D(2.5)},
                             {QStringLiteral("名"), S("张三")},
                             {QStringLiteral("l"), SyncValue::array({B(true), SyncValue::null()})}}};
}

} // namespace

TEST(SyncValueTest, GoldenTextsAreByteExact)
{
    // Keys are sorted at every level: d, e, f, h, id, u outside, a to n and then the non-ASCII key
    // within "f", and m before z within "a". D(2.0) is written as 2, the slash stays unescaped and
    // the Chinese text goes out as raw UTF-8.
    EXPECT_EQ(*encodeOp(updateOp()),
              QByteArray(R"({"d":"d1","e":"people","f":{"a":{"m":2,"z":1},"b":"x/y","l":[true,null],"n":2.5,)"
                         "\"\xe5\x90\x8d\":\"\xe5\xbc\xa0\xe4\xb8\x89\"},"
                         R"("h":"000000000000042-0000-d1","id":"op1","u":"u1"})"));
    // Having no field table is what makes an operation a delete: "f" disappears and "x":true is
    // written. A table that is present but empty is still an update and keeps "f":{}.
    SyncOp del = updateOp();
    del.fields.reset();
    EXPECT_EQ(*encodeOp(del), QByteArray(R"({"d":"d1","e":"people","h":"000000000000042-0000-d1","id":"op1","u":"u1","x":true})"));
    SyncOp empty = updateOp();
    empty.fields = SyncFields{};
    EXPECT_TRUE(encodeOp(empty)->contains(R"("f":{})"));

    // In the raw literal the final \n is a backslash and a letter, so the newline has to come out
    // escaped.
    EXPECT_EQ(*fieldsToJSON({{QStringLiteral("b"), S("a\"\\\n")}, {QStringLiteral("a"), I(-3)}}),
              QByteArray(R"({"a":-3,"b":"a\"\\\n"})"));
    EXPECT_EQ(*fieldsToJSON({}), QByteArray("{}"));
}

TEST(SyncValueTest, ReadingKeepsIntegersAndDoublesApart)
{
    // A point or an exponent makes a number floating even when its value is whole. "big" is 2^64,
    // beyond any 64-bit integer, and falls back to floating instead of failing.
    const auto f = fieldsFromJSON(R"({"i":2,"d":2.0,"e":1e2,"t":true,"big":18446744073709551616,"n":null})");
    EXPECT_EQ(f.value(QStringLiteral("i")), I(2));
    EXPECT_EQ(f.value(QStringLiteral("d")), D(2.0));
    EXPECT_EQ(f.value(QStringLiteral("e")), D(100));
    EXPECT_EQ(f.value(QStringLiteral("t")), B(true));
    EXPECT_EQ(f.value(QStringLiteral("big")).kind(), SyncValue::Kind::floating);
    // A number no double can hold makes the text unreadable, like any other reader error.
    EXPECT_TRUE(fieldsFromJSON(R"({"huge":1e400})").isEmpty());
    // An explicit null remains a member of the table instead of being dropped.
    EXPECT_TRUE(f.contains(QStringLiteral("n")));

    // A whole double is written as an integer and reads back as one.
    const auto back = fieldsFromJSON(*fieldsToJSON({{QStringLiteral("x"), D(2.0)}, {QStringLiteral("y"), D(2.5)}}));
    EXPECT_EQ(back.value(QStringLiteral("x")), I(2));
    EXPECT_EQ(back.value(QStringLiteral("y")), D(2.5));

    // Well-formed JSON whose top level is not an object gets the same empty table as broken text,
    // so the result alone does not tell junk from {}.
    for (const char *junk : {"", "[1]", "not json", "{\"a\":", "\"text\""})
        EXPECT_TRUE(fieldsFromJSON(junk).isEmpty()) << junk;

    // Deep nesting is refused, never recursed into.
    const QByteArray deep = "{\"a\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    // The brackets balance, so depth is the only ground for refusing this text. A reader that
    // recursed once per level could exhaust the stack on it.
    EXPECT_TRUE(fieldsFromJSON(deep).isEmpty());
}

TEST(SyncValueTest, NonFiniteNumbersAreNeverWrittenHalfway)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // JSON has no form for NaN or infinity. One such number, even inside an array, leaves the
    // table, the operation and the batch around it without any output.
    EXPECT_FALSE(fieldsToJSON({{QStringLiteral("x"), D(nan)}}).has_value());
    SyncOp op = updateOp();
    op.fields->insert(QStringLiteral("inf"), SyncValue::array({D(INFINITY)}));
    EXPECT_FALSE(encodeOp(op).has_value());
    EXPECT_FALSE(encodeBatch(QStringLiteral("d"), std::nullopt, {op}).has_value());
    // finiteOnly() puts null in place of the infinity, so the other elements keep their positions.
    EXPECT_EQ(SyncValue::array({D(INFINITY), I(1)}).finiteOnly(), SyncValue::array({SyncValue::null(), I(1)}));
}

TEST(SyncValueTest, IntValueAndSameValue)
{
    // Doubles are cut toward zero, so -2.9 gives -2 and not -3. NaN and values outside the qint64
    // range give nothing, and neither do booleans.
    EXPECT_EQ(D(2.9).intValue(), 2);
    EXPECT_EQ(D(-2.9).intValue(), -2);
    EXPECT_FALSE(D(1e300).intValue());
    EXPECT_FALSE(D(NAN).intValue());
    EXPECT_FALSE(B(true).intValue());
    // Text may carry a sign but no blank. The lowest qint64 is accepted, while 9223372036854775808
    // is one above the highest and gives nothing.
    EXPECT_EQ(S("+42").intValue(), 42);
    EXPECT_EQ(S("-9223372036854775808").intValue(), std::numeric_limits<qint64>::min());
    EXPECT_FALSE(S(" 42").intValue());
    EXPECT_FALSE(S("9223372036854775808").intValue());
    EXPECT_FALSE(S("").intValue());

    // sameValue() is looser than ==: at the top level 1 equals 1.0, and an absent value equals
    // null. Elements inside an array are still compared by kind, so [1] and [1.0] differ.
    EXPECT_TRUE(sameValue(I(1), D(1.0)));
    EXPECT_TRUE(sameValue(std::nullopt, SyncValue::null()));
    EXPECT_TRUE(sameValue(std::nullopt, std::nullopt));
    EXPECT_FALSE(sameValue(S("1"), I(1)));
    EXPECT_FALSE(sameValue(SyncValue::array({I(1)}), SyncValue::array({D(1.0)})));
    EXPECT_FALSE(sameValue(D(NAN), D(NAN)));
    EXPECT_FALSE(sameValue(std::nullopt, S("")));
    EXPECT_TRUE(D(0.0) == D(-0.0));
    EXPECT_FALSE(I(1) == D(1.0));
}

TEST(SyncValueTest, OpsDecodeByTheirRules)
{
    // In the first row "x":true wins over the fields beside it. Without "d" the device is what
    // follows the last dash of "h", so "ab-cd" gives "cd"; a given "d" takes precedence. An
    // operation with neither "x":true nor an object in "f" is refused, as is a numeric id or an
    // "h" starting with 13 or 18 digits instead of 15.
    const struct
    {
        const char *json;
        bool valid;
        bool isDelete;
        // Compared for valid rows only; the others leave it empty.
        const char *device;
    } cases[] = {
        {R"({"id":"1","e":"p","u":"u","h":"000000000000001-0000-d1","x":true,"f":{"a":1}})", true, true, "d1"},
        {R"({"id":"1","e":"p","u":"u","h":"000000000000001-0000-ab-cd","f":{}})", true, false, "cd"},
        {R"({"id":"1","e":"p","u":"u","h":"000000000000001-0000-d1","d":"zz","f":{}})", true, false, "zz"},
        {R"({"id":"1","e":"p","u":"u","h":"000000000000001-0000-d1","x":false})", false, false, ""},
        {R"({"id":"1","e":"p","u":"u","h":"000000000000001-0000-d1","f":[1]})", false, false, ""},
        {R"({"id":"1","e":"p","u":"u","h":"0000000000001-0000-d1","f":{}})", false, false, ""},
        {R"({"id":1,"e":"p","u":"u","h":"000000000000001-0000-d1","f":{}})", false, false, ""},
        {R"({"id":"1","e":"p","u":"u","h":"999999999999999999-0000-d1","f":{}})", false, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto op = decodeOpRow(c.json);
        ASSERT_EQ(op.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(op->isDelete(), c.isDelete);
            EXPECT_EQ(op->device, QString::fromUtf8(c.device));
        }
    }
    // The round trip is not an identity: D(2.0) under "m" is written as 2 and comes back as an
    // integer, so the expected operation holds I(2) there.
    EXPECT_EQ(*decodeOpRow(*encodeOp(updateOp())), [] {
        SyncOp op = updateOp();
        op.fields->insert(QStringLiteral("a"), SyncValue::object({{QStringLiteral("z"), I(1)}, {QStringLiteral("m"), I(2)}}));
        return op;
    }());
}

TEST(SyncValueTest, BatchesReadLeniently)
{
    const SyncDeviceInfo info{QStringLiteral("Mac"), QStringLiteral("M1"), QStringLiteral("macos"), QStringLiteral("1.0")};
    EXPECT_EQ(info.fingerprint().size(), 16);
    // The four parts take 3 + 2 + 5 + 3 characters and the separators 3, which makes 16. The
    // literal is split before 1.0 because \x1f would otherwise take in the following 1 as another
    // hex digit.
    EXPECT_EQ(info.fingerprint(), QStringLiteral("Mac\x1fM1\x1fmacos\x1f" "1.0"));

    const auto bytes = encodeBatch(QStringLiteral("d1"), info, {updateOp()});
    ASSERT_TRUE(bytes);
    const auto batch = decodeBatch(*bytes);
    EXPECT_EQ(batch.device, QStringLiteral("d1"));
    EXPECT_EQ(batch.info, info);
    ASSERT_EQ(batch.ops.size(), 1);

    const QByteArray valid = R"({"id":"1","e":"p","u":"u","h":"000000000000001-0000-d1","f":{}})";
    const QByteArray bad = R"({"id":"1","e":"p","u":"u","h":"0000000000001-0000-d1","f":{}})";
    // An operation that breaks its rules is left out alone, so two of three remain. An entry that
    // is not an object at all empties the whole list, including the valid operation before it.
    EXPECT_EQ(decodeBatch("{\"v\":1,\"ops\":[" + valid + "," + bad + "," + valid + "]}").ops.size(), 2);
    EXPECT_TRUE(decodeBatch("{\"v\":1,\"ops\":[" + valid + ",5]}").ops.isEmpty());
    EXPECT_TRUE(decodeBatch(R"({"v":1})").ops.isEmpty());
    EXPECT_EQ(decodeBatch(R"({"v":1})").device, QString());
    // A member of the wrong type, here the number in "m", is left empty without losing the name
    // next to it.
    const auto onlyInfo = decodeBatch(R"({"v":1,"d":"x","i":{"n":"N","m":5},"ops":[]})");
    EXPECT_EQ(onlyInfo.info, (SyncDeviceInfo{QStringLiteral("N"), {}, {}, {}}));

    // What the writer had taken of the others' logs, and when it wrote: read back as written; a
    // batch of the version before has neither, and a malformed entry is passed over.
    const BatchPosition place{QStringLiteral("d1"), QByteArray(8, '\1'), 3};
    const QList<ChainHead> heads{{QStringLiteral("d2"), QByteArray(8, '\2'), 7, QByteArray(32, '\3')},
                                 {QStringLiteral("d3"), QByteArray(8, '\4'), 1, QByteArray(32, '\5')}};
    const auto signedBatch = decodeBatch(*encodeBatch(place, QByteArray(32, '\6'), info, {updateOp()}, heads, 1234));
    EXPECT_EQ(signedBatch.heads, heads);
    EXPECT_EQ(signedBatch.writtenAt, 1234);
    EXPECT_EQ(signedBatch.ops.size(), 1);
    const QByteArray earlier = R"({"v":2,"d":"d1","c":"0101010101010101","n":3,"p":"","ops":[]})";
    EXPECT_TRUE(decodeBatch(earlier).heads.isEmpty());
    EXPECT_EQ(decodeBatch(earlier).writtenAt, 0);
    // Only the d2 entry is well formed: 16 hex digits for 8 bytes, a position of 7 and 64 hex
    // digits for 32 bytes. In d3 the second member is too short, d4 has position 0 and a short
    // last member, and 5 is not an array. The negative "t" reads as 0, just like an absent one.
    const QByteArray mixed = R"({"v":2,"d":"d1","c":"0101010101010101","n":3,"p":"","t":-5,"w":[)"
                             R"(["d2","0202020202020202",7,")" + QByteArray(64, 'a') + R"("],)"
                             R"(["d3","02",7,")" + QByteArray(64, 'a') + R"("],["d4","0202020202020202",0,"aa"],5]})";
    ASSERT_EQ(decodeBatch(mixed).heads.size(), 1);
    EXPECT_EQ(decodeBatch(mixed).heads.first().device, QStringLiteral("d2"));
    EXPECT_EQ(decodeBatch(mixed).writtenAt, 0);

    // A bare {"v":1} reads as an empty batch, but {"v":2} needs more members than that. Text that
    // parses but has the wrong shape is badEnvelope; text that breaks off is syntax.
    const struct
    {
        const char *bytes;
        SyncBatchError::Kind kind;
    } failures[] = {
        {R"({"v":2})", SyncBatchError::Kind::badEnvelope},
        {R"({"v":"1"})", SyncBatchError::Kind::badEnvelope},
        {R"([1])", SyncBatchError::Kind::badEnvelope},
        {R"({"v":)", SyncBatchError::Kind::syntax},
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.bytes);
        try {
            decodeBatch(f.bytes);
            ADD_FAILURE() << "no error";
        } catch (const SyncBatchError &e) {
            EXPECT_EQ(e.kind(), f.kind);
        }
    }
}
