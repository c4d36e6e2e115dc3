#include "LLMError.h"
#include "SSEAccumulator.h"
#include "StreamChunk.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    QByteArray payload;
    bool singlePass; // read without the full parse
};

// Every payload read both ways: where the single pass answers, it must agree with the full parse.
void expectAgreement(const Case &c)
{
    SCOPED_TRACE(c.name);
    const std::optional<StreamChunk> scanned = scanStreamChunk(c.payload);
    EXPECT_EQ(scanned.has_value(), c.singlePass);
    StreamChunk parsed;
    try {
        parsed = parseStreamChunk(c.payload);
    } catch (const LLMError &) {
        EXPECT_FALSE(scanned) << "an error object must reach the full parse";
        return;
    }
    if (scanned) {
        EXPECT_EQ(*scanned, parsed);
        // Texts decoded into a stream's shared buffer read the same.
        StreamTextBuffer buffer;
        EXPECT_EQ(scanStreamChunk(c.payload, nullptr, &buffer), parsed);
    }
}

QByteArray chunk(const QByteArray &delta, const QByteArray &finish = "null")
{
    return R"({"id":"chatcmpl-1","object":"chat.completion.chunk","created":1700000000,"model":"m","choices":[{"index":0,"delta":)"
           + delta + R"(,"finish_reason":)" + finish + "}]}";
}

// Read after a payload that left its envelope, every payload gives what it gives alone,
// whether the bytes around its delta fit the envelope or not.
void expectEnvelopeChangesNothing(const Case &c)
{
    SCOPED_TRACE(c.name);
    StreamEnvelope envelope;
    ASSERT_TRUE(scanStreamChunk(chunk(R"({"content":"前"})"), &envelope));
    ASSERT_FALSE(envelope.head.isEmpty());
    EXPECT_EQ(scanStreamChunk(c.payload, &envelope), scanStreamChunk(c.payload));
    EXPECT_EQ(scanStreamChunk(c.payload, &envelope), scanStreamChunk(c.payload)); // and after it
}

} // namespace

TEST(StreamChunk, CommonShapesAgreeWithTheFullParse)
{
    const Case cases[] = {
        {"text", chunk(R"({"content":"好的，我来看看"})"), true},
        {"role and empty text", chunk(R"({"role":"assistant","content":""})"), true},
        {"escapes", chunk(R"({"content":"a\"b\\c\/d\n\t\r\b\f"})"), true},
        {"unicode escapes", chunk(R"({"content":"\u4f60\u597D \u00e9"})"), true},
        {"surrogate pair", chunk(R"({"content":"\ud83d\ude00!"})"), true},
        {"escaped nul", chunk(R"({"content":"a\u0000b"})"), true},
        {"raw four-byte character", chunk("{\"content\":\"\xF0\x9F\x98\x80 ok\"}"), true},
        {"reasoning after text", chunk(R"({"content":"Hi","reasoning_content":"先想想"})"), true},
        {"finish", chunk("{}", R"("stop")"), true},
        {"finish with escape", chunk("{}", R"("to\u006fl_calls")"), true},
        {"tool call start",
         chunk(R"({"tool_calls":[{"index":0,"id":"call_1","type":"function","function":{"name":"add_reminder","arguments":""}}]})"),
         true},
        {"argument fragment", chunk(R"({"tool_calls":[{"index":0,"function":{"arguments":"{\"title\":\"带\\n资料\","}}]})"), true},
        {"calls without and beyond an index",
         chunk(R"({"tool_calls":[{"function":{"name":"a"}},{"index":-1,"id":""},{"index":5000000},{"index":-0},{}]})"), true},
        {"members of other types", chunk(R"({"content":null,"reasoning_content":7,"tool_calls":{"index":0}})"), true},
        {"call members of other types", chunk(R"({"tool_calls":[{"index":2,"id":5,"function":{"name":null,"arguments":[1]}}]})"), true},
        {"delta not an object", chunk("null"), true},
        {"no choices", R"({"id":"x","usage":{"prompt_tokens":10,"completion_tokens":2}})", true},
        {"empty choices", R"({"choices":[]})", true},
        {"choices not a list", R"({"choices":{"delta":{"content":"x"}}})", true},
        {"first choice not an object", R"({"choices":[1,{"delta":{"content":"x"}}]})", true},
        {"second choice ignored", R"({"choices":[{"delta":{"content":"A"}},{"delta":{"content":"B"}}]})", true},
        {"other values", R"({"choices":[{"delta":{"content":"x"},"logprobs":{"p":[-0.25,1e3,1E-2,0,true,false,null]}}],"x":"\u00e9"})",
         true},
        {"long text", chunk("{\"content\":\"" + QByteArray("长文").repeated(1500) + "\"}"), true},
        {"long escaped text", chunk("{\"content\":\"" + QByteArray("a\\n").repeated(3000) + "\"}"), true},
        {"spaced out", " {\n \"choices\" : [ { \"delta\" : { \"content\" : \"x\" } , \"finish_reason\" : null } ] \r\n} ", true},
    };
    for (const auto &c : cases) {
        expectAgreement(c);
        expectEnvelopeChangesNothing(c);
    }

    const auto decoded = scanStreamChunk(chunk(R"({"content":"\u4f60\ud83d\ude00\n"})"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->content, QStringLiteral("你😀\n"));
    EXPECT_EQ(decoded->contentBytes, 3 + 4 + 1); // the reply limit counts decoded UTF-8
}

TEST(StreamChunk, UnusualOrBrokenPayloadsGoToTheFullParse)
{
    const Case cases[] = {
        {"cut short", R"({"choices":[{"delta":)", false},
        {"trailing text", R"({"choices":[]} x)", false},
        {"trailing comma", R"({"choices":[],})", false},
        {"leading zero", R"({"created":01,"choices":[]})", false},
        {"lone high surrogate", chunk(R"({"content":"\ud83d x"})"), false},
        {"lone low surrogate", chunk(R"({"content":"\ude00"})"), false},
        {"bad escape", chunk(R"({"content":"\x41"})"), false},
        {"invalid byte", chunk("{\"content\":\"\xFF\"}"), false},
        {"overlong form", chunk("{\"content\":\"\xC0\x80\"}"), false},
        {"encoded surrogate", chunk("{\"content\":\"\xED\xA0\x80\"}"), false},
        {"cut character", chunk("{\"content\":\"\xE4\xBD\"}"), false},
        {"raw control character", chunk("{\"content\":\"a\tb\"}"), false},
        {"repeated member", chunk(R"({"content":"first","content":"last"})"), false},
        {"repeated choices", R"({"choices":[{"delta":{"content":"a"}}],"choices":[]})", false},
        {"escaped key", chunk(R"({"cont\u0065nt":"x"})"), false},
        {"index as text", chunk(R"({"tool_calls":[{"index":"1","function":{"name":"a"}}]})"), false},
        {"fractional index", chunk(R"({"tool_calls":[{"index":1.5,"function":{"name":"a"}}]})"), false},
        {"huge index", chunk(R"({"tool_calls":[{"index":1e300,"function":{"name":"a"}}]})"), false},
        {"call that is no object", chunk(R"({"tool_calls":[1,{"function":{"name":"a"}}]})"), false},
        {"error that is no object", R"({"error":"text","choices":[]})", false},
        {"error object", R"({"error":{"message":"overloaded"}})", false},
        {"not an object", "[1,2]", false},
        {"number out of range", R"({"x":1e400,"choices":[{"delta":{"content":"x"}}]})", false},
        {"very deep", "{\"x\":" + QByteArray(100, '[') + QByteArray(100, ']') + ",\"choices\":[]}", false},
        {"empty", "", false},
    };
    for (const auto &c : cases) {
        expectAgreement(c);
        expectEnvelopeChangesNothing(c);
    }

    // The full parse keeps the last of a repeated member, as before.
    EXPECT_EQ(parseStreamChunk(chunk(R"({"content":"first","content":"last"})")).content, QStringLiteral("last"));
}

// A delta that is one text member is read and decoded in one pass when its envelope fits; it
// must read as the member-by-member pass and the full parse read it, wherever an escape or a
// character falls against the eight-byte steps, and anything broken must leave that pass.
TEST(StreamChunk, LoneTextDeltasReadAsTheFullParseDoes)
{
    struct Text
    {
        QByteArray inside; // between the quotes
        bool valid;
    };
    QList<Text> texts = {
        {"", true},
        {"a\\\\", true}, // an escaped backslash last
        {"\\u0000", true},
        {"\\uD83D\\uDE00", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF\xEF\xBF\xBF\xE0\xA0\x80\xC2\x80\xED\x9F\xBF", true}, // the edges of each range
        {QByteArray("说").repeated(3000), true},                                  // a string of its own
        {QByteArray("a\\\"").repeated(2000), true},
        {"a\\", false}, // the closing quote escaped: cut short
        {"a\",\"x\":\"b", true}, // a second member after the text: read member by member
        {"a\",\"content\":\"b\",\"reasoning_content\":\"c", false}, // either member repeated
        {"a\tb", false},
        {"\\ud83d x", false},
        {"\\ud83d\\u0041", false},
        {"\\ude00", false},
        {"\\u12g4", false},
        {"\\x41", false},
        {"\xFF", false},
        {"\xC0\x80", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"\xE4\xBD", false},
        {"\xE4\xBD" "a", false},
    };
    // Each escape and character at each place against the steps of eight bytes, last included.
    for (const QByteArray piece : {"\\n", "\\\"", "\\u00e9", "\\u4F60", "\\ud83d\\ude00", "\xE4\xBD\xA0", "\xC3\xA9", "\xF0\x9F\x98\x80"}) {
        for (int at = 0; at <= 9; ++at) {
            texts.append({QByteArray(at, 'x') + piece + "tail", true});
            texts.append({QByteArray(at, 'x') + piece, true});
        }
    }
    for (int at = 0; at <= 9; ++at)
        texts.append({QByteArray(at, 'x') + "\\u12", false});

    StreamTextBuffer buffer;
    auto expectSame = [&](const QByteArray &delta) {
        const QByteArray payload = chunk(delta);
        SCOPED_TRACE(payload.left(160).toStdString());
        StreamEnvelope envelope;
        EXPECT_TRUE(scanStreamChunk(chunk("{}"), &envelope));
        const auto whole = scanStreamChunk(payload);
        EXPECT_EQ(scanStreamChunk(payload, &envelope, &buffer), whole);
        EXPECT_EQ(scanStreamChunk(payload, &envelope), whole);
        if (whole) {
            EXPECT_EQ(*whole, parseStreamChunk(payload));
        }
        return whole.has_value();
    };
    for (const Text &text : texts) {
        for (const char *member : {"content", "reasoning_content"})
            EXPECT_EQ(expectSame("{\"" + QByteArray(member) + "\":\"" + text.inside + "\"}"), text.valid);
        // A piece of a call's arguments, with its index before or after: the same text rules
        // (a second member there is no repeat).
        expectSame(R"({"tool_calls":[{"index":3,"function":{"arguments":")" + text.inside + "\"}}]})");
        expectSame(R"({"tool_calls":[{"function":{"arguments":")" + text.inside + R"("},"index":3}]})");
    }
    // The index of a piece, as JSON writes whole numbers or not.
    for (const char *index : {"0", "7", "123456789012345678", "1234567890123456789", "01", "-1", "1.0", "1e2", "\"1\"", ""}) {
        expectSame(R"({"tool_calls":[{"index":)" + QByteArray(index) + R"(,"function":{"arguments":"{\"a\":1}"}}]})");
        expectSame(R"({"tool_calls":[{"function":{"arguments":"{\"a\":1}"},"index":)" + QByteArray(index) + "}]}");
    }
}

TEST(StreamChunk, AccumulatorCountsDecodedBytesAgainstTheLimit)
{
    SSEAccumulator::Limits limits;
    limits.maxReplyBytes = 6;
    SSEAccumulator fits(limits);
    EXPECT_EQ(fits.feed(QByteArrayView("data: " + chunk(R"({"content":"\u4f60\u597d"})"))).size(), 1);
    EXPECT_EQ(fits.text(), QStringLiteral("你好"));
    EXPECT_THROW(fits.feed(QByteArrayView("data: " + chunk(R"({"content":"!"})"))), LLMError);
}

// Text and reasoning are kept as fragments and joined when read: a read in the middle of the
// stream and the finished message both see everything that came before them.
TEST(StreamChunk, AccumulatorJoinsFragmentsWhenRead)
{
    SSEAccumulator accumulator;
    auto feed = [&](const QByteArray &delta) { accumulator.feed(QByteArrayView("data: " + chunk(delta))); };
    feed(R"({"reasoning_content":"想"})");
    feed(R"({"content":"你"})");
    EXPECT_EQ(accumulator.text(), QStringLiteral("你"));
    feed(R"({"content":"好"})");
    feed(R"({"reasoning_content":"一想"})");
    feed(R"({"content":""})");
    EXPECT_EQ(accumulator.text(), QStringLiteral("你好"));
    feed(R"({"content":"！"})");
    const StreamEvent done = accumulator.finish();
    EXPECT_EQ(done.message.text(), QStringLiteral("你好！"));
    EXPECT_EQ(done.message.reasoning, std::optional<QString>(QStringLiteral("想一想")));
    EXPECT_EQ(accumulator.reasoning(), QStringLiteral("想一想"));
}

// Every fragment points into a buffer the stream shares, yet reads as what was sent, ends in a
// zero as any string does, outlives the accumulator and copies itself out when changed.
TEST(StreamChunk, FragmentsShareOneBufferAndStayIntact)
{
    QList<StreamEvent> kept;
    QString sent;
    {
        SSEAccumulator accumulator;
        for (int i = 0; i < 5000; ++i) { // several blocks and chunks
            const QString piece = QStringLiteral("第%1段 ").arg(i);
            sent += piece;
            for (const StreamEvent &event : accumulator.feed(QByteArrayView("data: " + chunk(R"({"content":")" + piece.toUtf8() + "\"}"))))
                kept << event;
        }
        EXPECT_EQ(accumulator.finish().message.text(), sent);
    }
    ASSERT_EQ(kept.size(), 5000);
    QString joined;
    for (const StreamEvent &event : kept) {
        joined += event.fragment;
        EXPECT_EQ(event.fragment.constData()[event.fragment.size()], QChar(0));
    }
    EXPECT_EQ(joined, sent);
    kept[10].fragment += QStringLiteral("改");
    EXPECT_EQ(kept[10].fragment, QStringLiteral("第10段 改"));
    EXPECT_EQ(kept[11].fragment, QStringLiteral("第11段 "));
    kept.clear();
}

TEST(StreamChunk, ToolArgumentsJoinAcrossManyFragments)
{
    SSEAccumulator accumulator;
    accumulator.feed(QByteArrayView("data: " + chunk(R"({"tool_calls":[{"index":0,"id":"c","function":{"name":"f","arguments":""}}]})")));
    QString sent;
    for (int i = 0; i < 4000; ++i) {
        const QByteArray piece = "\\\"" + QByteArray::number(i) + "\\\",";
        sent += QStringLiteral("\"%1\",").arg(i);
        accumulator.feed(QByteArrayView("data: " + chunk(R"({"tool_calls":[{"index":0,"function":{"arguments":")" + piece + "\"}}]}")));
    }
    ASSERT_EQ(accumulator.calls().size(), 1u);
    EXPECT_EQ(accumulator.calls().at(0).name, QStringLiteral("f"));
    EXPECT_EQ(accumulator.calls().at(0).args.joined().size(), sent.size());
    const StreamEvent done = accumulator.finish();
    ASSERT_TRUE(done.message.toolCalls);
    EXPECT_EQ(done.message.toolCalls->at(0).function.arguments, sent);
}
