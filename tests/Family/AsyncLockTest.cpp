#include "AsyncLock.h"

#include <QCoro/QCoroTimer>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

QCoro::Task<void> pause(std::chrono::milliseconds ms)
{
    co_await QCoro::sleepFor(ms);
}

// A run that logs when it starts and ends, optionally failing at the end.
QCoro::Task<void> logged(AsyncLock *lock, QStringList *log, QString name, bool fail, QString *error)
{
    try {
        // Built apart from the co_await: GCC 12 may destroy temporaries of that expression twice.
        auto run = lock->run<void>([=]() -> QCoro::Task<void> {
            log->append(name + QStringLiteral("+"));
            co_await pause(5ms);
            log->append(name + QStringLiteral("-"));
            if (fail)
                throw std::runtime_error("failed");
        });
        co_await run;
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
    }
}

TEST(AsyncLockTest, RunsInStartOrderAndReleasesOnFailure)
{
    AsyncLock lock;
    QStringList log;
    QString errors[4];
    auto a = logged(&lock, &log, QStringLiteral("a"), false, &errors[0]);
    auto b = logged(&lock, &log, QStringLiteral("b"), true, &errors[1]);
    auto c = logged(&lock, &log, QStringLiteral("c"), false, &errors[2]);
    auto d = logged(&lock, &log, QStringLiteral("d"), false, &errors[3]);
    EXPECT_EQ(lock.waiting(), 3);
    QCoro::waitFor(std::move(d));
    QCoro::waitFor(std::move(a));
    QCoro::waitFor(std::move(b));
    QCoro::waitFor(std::move(c));
    EXPECT_EQ(log, QStringList({"a+", "a-", "b+", "b-", "c+", "c-", "d+", "d-"}));
    // Only the failing run's caller sees its failure.
    EXPECT_EQ(errors[0], QString());
    EXPECT_EQ(errors[1], QStringLiteral("failed"));
    EXPECT_EQ(errors[2], QString());
    EXPECT_FALSE(lock.isBusy());

    // Free again: a new run takes the lock without waiting.
    bool ran = false;
    auto e = lock.run<void>([&]() -> QCoro::Task<void> {
        ran = true;
        co_return;
    });
    EXPECT_TRUE(ran);
    QCoro::waitFor(std::move(e));
    EXPECT_FALSE(lock.isBusy());
}

TEST(AsyncLockTest, HandOverIsNotOvertaken)
{
    AsyncLock lock;
    QStringList log;
    QString ignored;
    auto first = logged(&lock, &log, QStringLiteral("1"), false, &ignored);
    auto waiter = logged(&lock, &log, QStringLiteral("2"), false, &ignored);
    // Once the first run released (the waiter is resumed from the event loop), a newcomer
    // arriving before the waiter actually runs queues behind it.
    QCoro::waitFor(std::move(first));
    EXPECT_TRUE(lock.isBusy());
    auto late = logged(&lock, &log, QStringLiteral("3"), false, &ignored);
    QCoro::waitFor(std::move(late));
    QCoro::waitFor(std::move(waiter));
    EXPECT_EQ(log, QStringList({"1+", "1-", "2+", "2-", "3+", "3-"}));
}

QCoro::Task<void> takeThenNote(AsyncLock *lock, bool *took)
{
    co_await lock->acquire();
    *took = true;
}

// The lock's owner may go between a release and the waiter's turn (an account closed while a
// pass waited for the one before): the waiter must not run on in the owner that is gone.
TEST(AsyncLockTest, ALockGoneBeforeTheHandOverResumesNoWaiter)
{
    auto lock = std::make_unique<AsyncLock>();
    bool firstTook = false;
    bool waiterTook = false;
    auto first = takeThenNote(lock.get(), &firstTook);
    auto waiter = takeThenNote(lock.get(), &waiterTook);
    ASSERT_TRUE(firstTook);
    ASSERT_EQ(lock->waiting(), 1);
    lock->release();
    lock.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(waiterTook);
}

// The owner may also go while a body runs under its lock (an account closed while its check
// waits for a sync pass, which ends later): the body's end writes nothing into the lock's memory.
TEST(AsyncLockTest, ABodyThatOutlivesItsLockLeavesItsMemoryAlone)
{
    alignas(AsyncLock) std::array<unsigned char, sizeof(AsyncLock)> storage{};
    auto *lock = new (storage.data()) AsyncLock;
    auto run = lock->run<void>([]() -> QCoro::Task<void> { co_await pause(5ms); });
    ASSERT_TRUE(lock->isBusy());
    lock->~AsyncLock();
    storage.fill(0x5a);
    QCoro::waitFor(std::move(run));
    EXPECT_TRUE(std::all_of(storage.begin(), storage.end(), [](unsigned char b) { return b == 0x5a; }));
}

#ifndef NDEBUG
const char *reported = nullptr;

TEST(AsyncLockTest, BodyTakingItsOwnLockIsReportedNotHung)
{
    reported = nullptr;
    const auto previous = AsyncLock::setReentryHandler([](const char *message) { reported = message; });
    AsyncLock lock;
    QString error;
    // Named: the task reads its captures through the closure after it first suspends.
    const auto outerBody = [&]() -> QCoro::Task<void> {
        try {
            auto outerRun = lock.run<void>([&]() -> QCoro::Task<void> {
                // The hang of old: a body that runs an operation taking the same lock.
                auto inner = lock.run<void>([]() -> QCoro::Task<void> { co_return; });
                co_await inner;
            });
            co_await outerRun;
        } catch (const std::logic_error &e) {
            error = QString::fromUtf8(e.what());
        }
    };
    auto outer = outerBody();
    QCoro::waitFor(std::move(outer));
    AsyncLock::setReentryHandler(previous);
    EXPECT_NE(reported, nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("own lock")));
    EXPECT_FALSE(lock.isBusy());

    // Waiting for the lock from another task while a body runs is no re-entry.
    reported = nullptr;
    QStringList log;
    QString ignored;
    auto a = logged(&lock, &log, QStringLiteral("a"), false, &ignored);
    auto b = logged(&lock, &log, QStringLiteral("b"), false, &ignored);
    QCoro::waitFor(std::move(b));
    QCoro::waitFor(std::move(a));
    EXPECT_EQ(reported, nullptr);
}
#endif

} // namespace
