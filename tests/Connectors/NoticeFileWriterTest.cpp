/*
 * Checks that saving notices neither holds up the thread that shows them nor hides a failed save.
 * SlowDisk stands in for the disk: its function() goes into a NoticeFileWriter or a
 * NotificationCenter, where it records each write, then holds it, fails it or passes it on. A test
 * calls hold(), makes its requests, lets go with release() and then looks at the recorded writes
 * and at the file.
 */
#include "TestClock.h"
#include "NoticeFileWriter.h"

#include "AppDefaults.h"
#include "Eventually.h"
#include "FakeDesktop.h"
#include "JSON.h"
#include "DesktopAlarms.h"
#include "NotificationCenter.h"
#include "Notifier.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QThread>

#include <nlohmann/json.hpp>

#include <atomic>

namespace {

// A disk the test controls: each write waits until released, and can be made to fail.
struct SlowDisk
{
    // Guards open and the two lists, which the test and the writing thread share; fails is atomic
    // because tests set it without the lock.
    std::mutex mutex;
    std::condition_variable released;
    bool open = true;
    std::atomic<bool> fails = false;
    QList<QByteArray> writes;
    QList<Qt::HANDLE> threads;

    NoticeFileWriter::WriteFunction function()
    {
        return [this](const QString &path, const QByteArray &bytes) {
            std::unique_lock lock(mutex);
            // Recorded before the wait, so count() tells how many writes have begun, with held and
            // failed ones among them.
            writes << bytes;
            threads << QThread::currentThreadId();
            // The wait gives up the mutex, so count() and release() can take it while a write
            // hangs.
            released.wait(lock, [this] { return open; });
            // fails is read after the wait: a test can still change the outcome of a write that is
            // being held.
            return !fails && NoticeFileWriter::saveFile(path, bytes);
        };
    }
    void hold()
    {
        const std::lock_guard lock(mutex);
        open = false;
    }
    void release()
    {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        released.notify_all();
    }
    // Declared after the writer, so that a failed assertion never leaves it hanging at exit.
    struct Opener
    {
        SlowDisk &disk;
        ~Opener() { disk.release(); }
    };
    qsizetype count()
    {
        const std::lock_guard lock(mutex);
        return writes.size();
    }
};

NotificationRequest notice(int i, std::optional<QDateTime> at = std::nullopt)
{
    NotificationRequest n;
    n.identifier = QStringLiteral("n:%1").arg(i);
    n.title = QStringLiteral("提醒 %1").arg(i);
    n.at = at;
    return n;
}

nlohmann::json readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // With exceptions off, broken JSON gives a discarded value, for which is_object() is false.
    return nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
}

} // namespace

class NoticeFileWriterTest : public OndravaTest
{
protected:
    QString path = env.path(QStringLiteral("notifications.json"));
    SlowDisk disk;
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
};

TEST_F(NoticeFileWriterTest, AHeldWriteNeitherBlocksTheCallerNorLetsAnOlderStateWin)
{
    disk.hold();
    quint64 reported = 0;
    {
        NoticeFileWriter writer(path, disk.function());
        const SlowDisk::Opener opener{disk};
        // The writer is also the context object, so the handler runs on the thread the writer
        // lives on, not on the one that writes.
        QObject::connect(&writer, &NoticeFileWriter::finished, &writer, [&](quint64 number, bool ok) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            reported = number;
        });
        writer.write("1");
        // The first write must have begun before "2" comes: a state that is still waiting is
        // replaced by the next, and "1" would be lost.
        ASSERT_EVENTUALLY(disk.count() == 1);
        // The disk hangs in the first write: these return at once and only the newest waits.
        writer.write("2");
        writer.write("3");
        // Numbers count the calls to write(), not the disk writes: the fourth call gets 4, though
        // its state is the second to reach the disk.
        EXPECT_EQ(writer.write("4"), 4u);
        disk.release();
        writer.flush();
        EXPECT_EQ(disk.writes, (QList<QByteArray>{"1", "4"}));
        EXPECT_NE(disk.threads.first(), QThread::currentThreadId());
        ASSERT_EVENTUALLY(reported == 4u);

        // What is still waiting when the writer goes is written before it is gone.
        disk.hold();
        writer.write("5");
        // After "1" and "4", "5" is the third write. Once it hangs, "6" has to wait behind it.
        ASSERT_EVENTUALLY(disk.count() == 3);
        writer.write("6");
        disk.release();
    }
    EXPECT_EQ(disk.writes.last(), "6");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "6");
}

TEST_F(NoticeFileWriterTest, NoticesShownWhileTheDiskHangsReachTheFileByExit)
{
    disk.hold();
    auto center = std::make_unique<NotificationCenter>(path, desktop, Clock::system(), nullptr, disk.function());
    const SlowDisk::Opener opener{disk};
    for (int i = 0; i < 200; ++i)
        EXPECT_FALSE(center->add(notice(i)));
    EXPECT_EQ(desktop->titles.size(), 200);
    EXPECT_LE(disk.count(), 1); // the GUI thread went on without waiting for any write
    disk.release();
    center.reset();
    const auto j = readFile(path);
    ASSERT_TRUE(j.is_object());
    ASSERT_FALSE(j["delivered"].empty());
    EXPECT_EQ(j["delivered"][0]["identifier"], "n:199");
    // Two hundred changes make at most three writes, because a newer state takes the place of the
    // waiting one.
    EXPECT_LE(disk.count(), 3);
}

TEST_F(NoticeFileWriterTest, AFailedWriteIsReportedAndALaterRequestRefusedUntilTheDiskRecovers)
{
    const QDateTime now(QDate(2026, 12, 15), QTime(8, 0));
    const TestClock clock(now);
    auto center = std::make_unique<NotificationCenter>(path, desktop, clock, nullptr, disk.function());
    disk.fails = true;
    // Accepted, since add() does not wait for the disk; the failure comes out through saved().
    EXPECT_FALSE(center->add(notice(1, now.addSecs(3600))));
    EXPECT_FALSE(QCoro::waitFor(center->saved()));
    // The file is known not to take changes: a request for later is refused and not kept.
    // The disk holds the write the refusal starts until it has recovered.
    disk.hold();
    EXPECT_EQ(center->add(notice(2, now.addSecs(3600))), QStringLiteral("通知没能保存"));
    EXPECT_EQ(center->pending().size(), 1);

    // Cleared before the release, so the held write itself succeeds.
    disk.fails = false;
    disk.release();
    ASSERT_EVENTUALLY(QCoro::waitFor(center->saved())); // the refusal wrote the state again
    EXPECT_FALSE(center->add(notice(2, now.addSecs(3600))));
    EXPECT_TRUE(QCoro::waitFor(center->saved()));
    center.reset();
    EXPECT_EQ(readFile(path)["pending"].size(), 2u);
}

TEST_F(NoticeFileWriterTest, AnAlarmTheFileCouldNotTakeIsNotSet)
{
    auto center = std::make_unique<NotificationCenter>(path, desktop, Clock::system(), nullptr, disk.function());
    const QDateTime now = QDateTime::currentDateTime();
    Notifier notifier(*center, appDefaults());
    DesktopAlarms alarms(notifier, appDefaults());
    disk.fails = true;
    // The pointer and the time are parameters because a coroutine copies those into its frame,
    // while captures would stay in the lambda object.
    const QString answer = QCoro::waitFor([](DesktopAlarms *alarms, QDateTime at) -> QCoro::Task<QString> {
        try {
            co_return (co_await alarms->setAlarm(QString(), at)).second;
        } catch (const ToolError &error) {
            co_return error.message();
        }
    }(&alarms, now.addSecs(3600)));
    EXPECT_EQ(answer, QStringLiteral("通知没能保存"));
    // The alarm lies an hour ahead, so an empty list cannot mean that it was delivered.
    EXPECT_TRUE(center->pending().isEmpty());
}
