/*
 * Checks the chat's diagnostics without a window: a bounded ring of recent lines, the layout log
 * that writes into it, the watchdog that reports a blocked thread together with the ring's lines,
 * and the hang log on disk. The ring links the first three, since opening a conversation sets the
 * label that a hang report carries. Clocks, probes and line sinks are passed in as functions, so a
 * test moves time by assigning a variable and compares the result as exact strings.
 */
#include "ChatLayoutLog.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

TEST(ChatLogRing, KeepsTheLastFiftyOldestFirst)
{
    ChatLogRing ring;
    EXPECT_TRUE(ring.snapshot().isEmpty());
    EXPECT_EQ(ring.conv(), QStringLiteral("none"));
    // One line more than the ring holds: 51 additions push out "1", leaving "2" to "51".
    for (int i = 1; i <= 51; ++i)
        ring.add(QString::number(i));
    auto lines = ring.snapshot();
    ASSERT_EQ(lines.size(), 50);
    EXPECT_EQ(lines.front(), QStringLiteral("2"));
    EXPECT_EQ(lines.back(), QStringLiteral("51"));
    for (int i = 52; i <= 100; ++i)
        ring.add(QString::number(i));
    lines = ring.snapshot();
    EXPECT_EQ(lines.front(), QStringLiteral("51"));
    EXPECT_EQ(lines.back(), QStringLiteral("100"));
}

TEST(ChatLayoutLog, OpenHeightAndScrollLines)
{
    ChatLogRing ring;
    // The log reads this variable through the lambda, so assigning it moves the log's time.
    double now = 0;
    ChatLayoutLog log(ring, [&] { return now; });

    log.logOpen(std::nullopt, {});
    log.logOpen(12, {QStringLiteral("user"), QStringLiteral("assistant"), QStringLiteral("user"),
                     QStringLiteral("assistant"), QStringLiteral("assistant")});
    EXPECT_EQ(ring.conv(), QStringLiteral("12"));
    // The first height of a row has no earlier one and prints a dash before the arrow; 86.5 prints
    // as 86. The same height again adds no line.
    log.height(40, QStringLiteral("markdown"), 86.5);
    log.height(40, QStringLiteral("markdown"), 86.5);
    log.height(40, QStringLiteral("markdown"), 90);
    // Opening forgets the heights, even for the same conversation: the 90 that follows is written
    // again, as a first height.
    log.logOpen(12, {});
    log.height(40, QStringLiteral("markdown"), 90);

    // The fields are content height, offset and viewport. Of the four calls the first and last are
    // written, and the last says "was 100", the content of the previous written line, not the 101
    // of the call held back.
    log.scroll({100, 10, QSizeF(300, 500)});
    now = 0.05;
    log.scroll({100, 20, QSizeF(300, 500)});
    log.scroll({101, 20, QSizeF(300, 500)});     // exactly 1 point: rate-limited
    log.scroll({102.5, 30, QSizeF(300, 500)});   // 1.5 points: at once

    const QStringList expected = {
        QStringLiteral("open conv=new messages=0 kinds=[]"),
        QStringLiteral("open conv=12 messages=5 kinds=[assistant:3,user:2]"),
        QStringLiteral("height id=40 kind=markdown -->86"),
        QStringLiteral("height id=40 kind=markdown 86->90"),
        QStringLiteral("open conv=12 messages=0 kinds=[]"),
        QStringLiteral("height id=40 kind=markdown -->90"),
        QStringLiteral("scroll offset=10 content=100 (was 0) viewport=300x500"),
        QStringLiteral("scroll offset=30 content=102 (was 100) viewport=300x500"),
    };
    EXPECT_EQ(ring.snapshot(), expected);
}

namespace {
// The defaults describe a bare row with no image, status, card, error or text, so each case below
// names just what sets it apart.
ChatRowFacts facts(const char *role, bool image = false, std::optional<QString> status = std::nullopt,
                   std::optional<QString> card = std::nullopt, bool error = false, QString content = QString())
{
    ChatRowFacts f;
    f.role = QString::fromLatin1(role);
    f.hasImage = image;
    f.toolStatus = status;
    f.cardType = card;
    f.hasError = error;
    f.content = content;
    return f;
}
} // namespace

TEST(ChatLayoutLog, RowKinds)
{
    struct Case
    {
        ChatRowFacts row;
        const char *kind;
    };
    // Status, card, error and text refine the role. Markup alone does not make a reply "markdown":
    // the one-line "# only" and the bold text after 5000 plain characters both stay "assistant".
    const std::vector<Case> cases = {
        {facts("user", true), "user.image"},
        {facts("user"), "user"},
        {facts("tool", false, QStringLiteral("pending")), "tool.pending"},
        {facts("tool"), "tool.chip"},
        {facts("tool", false, std::nullopt, QStringLiteral("reminder")), "card.reminder"},
        {facts("card"), "card.none"},
        {facts("event"), "event"},
        {facts("assistant", false, std::nullopt, std::nullopt, true), "error"},
        {facts("assistant"), "assistant.hidden"},
        {facts("assistant", false, std::nullopt, std::nullopt, false, QStringLiteral("a\n- b")), "markdown"},
        {facts("assistant", false, std::nullopt, std::nullopt, false, QStringLiteral("# only")), "assistant"},
        {facts("assistant", false, std::nullopt, std::nullopt, false, QString(5000, u'a') + QStringLiteral("**b**")),
         "assistant"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(ChatLayoutLog::rowKind(c.row), QString::fromLatin1(c.kind));
    }
}

// The state machine driven by hand: a fake clock, probes answered when the test says so.
TEST(ChatHangWatchdog, ReportsHangsStillLinesAndEnd)
{
    ChatLogRing ring;
    ring.add(QStringLiteral("e1"));
    ring.setConv(QStringLiteral("12"));
    QStringList lines;
    double t = 0;
    // Holds the latest probe instead of running it; the watched thread counts as blocked until the
    // test calls it.
    std::function<void()> pendingAck;
    ChatHangWatchdog dog(ring, [&](const QString &l) { lines << l; }, [&] { return t; },
                         [&](std::function<void()> f) { pendingAck = std::move(f); });

    // Steps of a quarter second are exact in binary, so the waits of 1, 4 and 7 seconds are met
    // exactly. The last step may fall short of `until`, as with 0.9, which is why callers then set
    // `t` themselves.
    auto runUntil = [&](double until) {
        while (t + 0.25 <= until + 1e-9) {
            t += 0.25;
            dog.check();
        }
    };
    // Answered after 0.9 s: nothing.
    dog.check();
    runUntil(0.9);
    t = 0.9;
    pendingAck();
    EXPECT_TRUE(lines.isEmpty());

    // Answered after 7.5 s: hang, ring, still at 4 and 7, end.
    t = 10;
    // This probe goes out at 10, so the report comes at 11, the "still" lines at 14 and 17, and
    // the end at 17.5.
    dog.check();
    runUntil(17.5);
    t = 17.5;
    pendingAck();
    const QStringList expected = {
        QStringLiteral("HANG main thread blocked 1.0s conv=12 — last events:"),
        QStringLiteral("  | e1"),
        QStringLiteral("HANG still 4.0s conv=12"),
        QStringLiteral("HANG still 7.0s conv=12"),
        QStringLiteral("HANG end after 7.5s conv=12"),
    };
    EXPECT_EQ(lines, expected);
    // A stale answer changes nothing.
    dog.handleAck(1);
    EXPECT_EQ(lines.size(), expected.size());
}

// Living on a thread other than the one that answers its probes, the watchdog still reads
// and writes its probe state only on its own thread.
TEST(ChatHangWatchdog, HandlesAnswersOnItsOwnThread)
{
    ChatLogRing ring;
    QThread thread;
    thread.start();
    // Atomic because the clock below may count from either thread.
    std::atomic<int> onOwnThread{0};
    std::atomic<int> elsewhere{0};
    // The clock doubles as the detector: the watchdog reads the time when it sends a probe and
    // when it handles the answer, and each reading records its thread.
    ChatHangWatchdog dog(ring, [](const QString &) {}, [&] {
        (QThread::currentThread() == &thread ? onOwnThread : elsewhere)++;
        return 0.0;
    });
    dog.moveToThread(&thread);
    // Blocks until the check has run, so the probe is already waiting for this thread when its
    // events are processed.
    QMetaObject::invokeMethod(&dog, &ChatHangWatchdog::check, Qt::BlockingQueuedConnection);
    // The probe is answered here, on the watched thread.
    QCoreApplication::processEvents();
    // An empty call queued behind the answer: once it returns, the answer has been handled and the
    // counts are final.
    QMetaObject::invokeMethod(&dog, [] {}, Qt::BlockingQueuedConnection);
    thread.quit();
    // The thread must have ended before its QThread is destroyed.
    thread.wait();
    EXPECT_EQ(onOwnThread.load(), 2); // the probe sent, then its answer
    EXPECT_EQ(elsewhere.load(), 0);
}

class HangLogTest : public OndravaTest
{
};

TEST_F(HangLogTest, RotatesAboveFiveMebibytes)
{
    const QString folder = env.path(QStringLiteral("Logs"));
    HangLog::ensureFile(folder);
    const QString log = folder + QStringLiteral("/hang.log");
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().endsWith(" log created\n"));
    file.close();
    HangLog::ensureFile(folder); // an existing file is left alone
    EXPECT_LT(QFileInfo(log).size(), 100);

    // Exactly at the limit, 5242880 bytes. The size is looked at before writing, so the next two
    // bytes still go into this file; only the append after them finds it above the limit and moves
    // it to hang.1.log.
    ASSERT_TRUE(file.resize(5 * 1024 * 1024));
    HangLog::write(folder, "x\n");
    EXPECT_EQ(QFileInfo(log).size(), 5 * 1024 * 1024 + 2);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/hang.1.log")));
    HangLog::appendLine(folder, QDateTime(QDate(2025, 3, 5), QTime(9, 0)), QStringLiteral("HANG end"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/hang.1.log")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("2025-03-05 09:00:00.000 [R "));

    // The temporary QFile closes at the end of the statement, leaving an empty file to remove.
    QFile(folder + QStringLiteral("/chat-layout-1.log")).open(QIODevice::WriteOnly);
    HangLog::removeOldLayoutLogs(folder);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/chat-layout-1.log")));
}
