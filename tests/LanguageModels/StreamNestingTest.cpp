#include "SSEAccumulator.h"
#include "StreamChunk.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

QByteArray nested(int depth, const QByteArray &inner = "1")
{
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

} // namespace

TEST(StreamNesting, ALineOfBracketsIsRefusedQuickly)
{
    // A line as long as the stream allows, all opening brackets.
    SSEAccumulator accumulator;
    const QByteArray line = "data: " + QByteArray(accumulator.limits().maxLineBytes - 6, '[');
    QElapsedTimer clock;
    clock.start();
    try {
        accumulator.feed(QByteArrayView(line));
        FAIL() << "a line nested four million deep was read";
    } catch (const LLMError &error) {
        EXPECT_EQ(error.kind, LLMError::Kind::server);
        EXPECT_EQ(error.message, QStringLiteral("stream line nested too deeply"));
    }
    // The full parse took seconds; one pass over the bytes takes milliseconds.
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST(StreamNesting, DepthIsCountedOutsideStringsOnly)
{
    EXPECT_TRUE(jsonNestingWithin(nested(maxStreamNesting)));
    EXPECT_FALSE(jsonNestingWithin(nested(maxStreamNesting + 1)));
    EXPECT_TRUE(jsonNestingWithin("{\"a\":\"" + QByteArray(1000, '[') + "\"}"));
    // An escaped quote does not end the string.
    EXPECT_TRUE(jsonNestingWithin("[\"\\\"" + QByteArray(1000, '{') + "\"]"));
    EXPECT_FALSE(jsonNestingWithin("[\"\\\\\"" + QByteArray(1000, '{') + "\"]"));

    // A delta nested within the limit still reads, one beyond it is refused.
    const QByteArray ok = "{\"choices\":[{\"delta\":{\"content\":\"hi\"},\"x\":" + nested(maxStreamNesting - 3) + "}]}";
    SSEAccumulator accumulator;
    const auto events = accumulator.feed(QByteArrayView("data: " + ok));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.front().fragment, QStringLiteral("hi"));
    const QByteArray deep = "{\"choices\":[{\"delta\":{\"content\":\"hi\"},\"x\":" + nested(maxStreamNesting - 2) + "}]}";
    EXPECT_THROW(accumulator.feed(QByteArrayView("data: " + deep)), LLMError);
}
