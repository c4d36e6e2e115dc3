// The list of left circles reaches the keyring only on its writer thread, in the order the
// changes were made, and a refused write is reported and never taken for stored.
#include "CircleRekey.h"
#include "FamilyVault.h"

#include <QCoro/QCoroTask>

#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

namespace {

const QString key = QStringLiteral("personal.oldCircles");

// A vault that is slow to write, notes on which thread it is asked, and can refuse.
class WatchedVault : public FamilyVault
{
public:
    Item load(const QString &k) override
    {
        std::lock_guard lock(m_lock);
        threads << QThread::currentThread();
        return m_inner.load(k);
    }
    bool save(const QString &k, const std::optional<QByteArray> &bytes) override
    {
        QThread::msleep(30);
        std::lock_guard lock(m_lock);
        threads << QThread::currentThread();
        if (refuse)
            return false;
        written << bytes.value_or(QByteArray());
        return m_inner.save(k, bytes);
    }

    QList<QThread *> threads;
    QList<QByteArray> written;
    bool refuse = false;

private:
    std::mutex m_lock;
    MemoryFamilyVault m_inner;
};

qint64 now()
{
    return 1'800'000'000'000;
}

TEST(OldCirclesTest, WritesRunOffTheGuiThreadInTheOrderMade)
{
    auto vault = std::make_shared<WatchedVault>();
    OldCircles circles(vault, key, now);
    QCoro::waitFor(circles.preload());
    const OldCircle first = OldCircle::fresh(QByteArray(32, 1), now(), std::nullopt);
    const OldCircle second = OldCircle::fresh(QByteArray(32, 2), now(), std::nullopt);
    // The second change is made while the first is still being written.
    auto writingFirst = circles.update(first);
    auto writingSecond = circles.update(second);
    EXPECT_TRUE(QCoro::waitFor(std::move(writingFirst)));
    EXPECT_TRUE(QCoro::waitFor(std::move(writingSecond)));

    ASSERT_EQ(vault->written.size(), 2);
    EXPECT_EQ(OldCircles::decode(vault->written.at(0)), QList<OldCircle>{first});
    EXPECT_EQ(OldCircles::decode(vault->written.at(1)), (QList<OldCircle>{first, second}));
    for (QThread *thread : std::as_const(vault->threads))
        EXPECT_NE(thread, QThread::currentThread());
    EXPECT_EQ(OldCircles(vault, key, now).all(), (QList<OldCircle>{first, second}));
}

TEST(OldCirclesTest, ARefusedWriteFailsAndTheStoredListStays)
{
    auto vault = std::make_shared<WatchedVault>();
    const OldCircle first = OldCircle::fresh(QByteArray(32, 1), now(), std::nullopt);
    OldCircles circles(vault, key, now);
    ASSERT_TRUE(QCoro::waitFor(circles.update(first)));
    vault->refuse = true;
    EXPECT_FALSE(QCoro::waitFor(circles.update(OldCircle::fresh(QByteArray(32, 2), now(), std::nullopt))));
    EXPECT_EQ(circles.all(), QList<OldCircle>{first}) << "the list reads what the vault holds";
    // The waiting form lands after what is queued and says the same.
    EXPECT_FALSE(circles.save({}));
    vault->refuse = false;
    EXPECT_TRUE(circles.save({}));
    EXPECT_TRUE(circles.all().isEmpty());
}

} // namespace
