/*
 * Reads a channel with a coroutine that runs to the end and records what it saw in a Consumer: the
 * values in order, then either a normal end or the text of a runtime_error. The tests vary whether
 * the reader or the producer comes first and how the channel ends. A waiting reader is not resumed
 * inside push, so assertions on results let the event loop run first.
 */
#include "EventChannel.h"

#include "Eventually.h"

#include <QCoreApplication>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Channel = EventChannel<int>;

struct Consumer
{
    QList<int> got;
    bool ended = false;
    QString error;
};

// Reads the channel to its end.
QCoro::Task<> consume(std::shared_ptr<Channel> channel, Consumer *out)
{
    try {
        for (;;) {
            auto event = co_await Channel::next(channel);
            if (!event)
                break;
            out->got << *event;
        }
        out->ended = true;
    } catch (const std::runtime_error &e) {
        out->error = QString::fromUtf8(e.what());
    }
}

} // namespace

TEST(EventChannel, TheConsumerWakesFromTheLoopAndGetsEveryEventInOrderUpToTheEnd)
{
    auto channel = std::make_shared<Channel>();
    Consumer consumer;
    // The task handle is dropped: a QCoro task starts at once and runs on without it, so the
    // reader already waits on an empty channel here.
    consume(channel, &consumer);

    channel->push(1);
    channel->push(2);
    channel->push(3);
    // Not inside the producer's step.
    EXPECT_TRUE(consumer.got.isEmpty());
    ASSERT_EVENTUALLY(consumer.got.size() == 3);
    EXPECT_EQ(consumer.got, (QList<int>{1, 2, 3}));

    channel->push(4);
    channel->close();
    channel->push(5); // after the end: dropped
    ASSERT_EVENTUALLY(consumer.ended);
    EXPECT_EQ(consumer.got, (QList<int>{1, 2, 3, 4}));
}

TEST(EventChannel, AnErrorComesAfterWhatWasBuffered)
{
    auto channel = std::make_shared<Channel>();
    channel->push(7);
    channel->close(std::make_exception_ptr(std::runtime_error("gone")));
    channel->close(); // a second end changes nothing
    Consumer consumer;
    consume(channel, &consumer);
    ASSERT_EVENTUALLY(!consumer.error.isEmpty());
    EXPECT_EQ(consumer.got, QList<int>{7});
    EXPECT_EQ(consumer.error, QStringLiteral("gone"));
    EXPECT_FALSE(consumer.ended);
}

TEST(EventChannel, AConsumerWaitingKeepsTheChannelAliveAfterTheProducerLetsGo)
{
    Consumer consumer;
    {
        auto channel = std::make_shared<Channel>();
        // The coroutine holds its own shared_ptr, taken by value, once this scope's is gone.
        consume(channel, &consumer);
        channel->push(1);
        channel->close();
    }
    ASSERT_EVENTUALLY(consumer.ended);
    EXPECT_EQ(consumer.got, QList<int>{1});
}
