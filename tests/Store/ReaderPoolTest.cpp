#include "DataStore.h"
#include "ReaderPool.h"

#include "Eventually.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

namespace {

const QDateTime kReaderTime = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);

class ReaderPoolTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        path = env.path(QStringLiteral("readers.store"));
        QString error;
        store = DataStore::open(path, &error, nullptr, {.autosaveDelayMs = 0});
        ASSERT_TRUE(store) << error.toStdString();
    }
    void addNote(qint64 id, const QString &title)
    {
        store->context().insert(
            std::make_shared<Note>(id, title, QString(), QString(), false, kReaderTime, kReaderTime));
    }
    // The titles of every note, read off the window's thread, by number.
    QStringList readTitles()
    {
        QFuture<QStringList> read = store->readOffThread([](DataStore &reader) {
            QStringList titles;
            for (const auto &note : reader.all<Note>({}, {Note::q(Note::f_id).ascending()}))
                titles << note->title();
            return titles;
        });
        read.waitForFinished();
        return read.result();
    }

    QString path;
    std::unique_ptr<DataStore> store;
};

// The readers kept between jobs see every change saved before a job, even of records an
// earlier job read and someone still holds.
TEST_F(ReaderPoolTest, AKeptReaderSeesWhatWasSavedBeforeEachJob)
{
    addNote(1, QStringLiteral("一"));
    EXPECT_EQ(readTitles(), QStringList{QStringLiteral("一")});

    // A job that keeps a record it read past its end (which it should not).
    auto kept = std::make_shared<std::shared_ptr<Note>>();
    store->readOffThread([kept](DataStore &reader) {
             *kept = reader.first<Note>(Note::q(Note::f_id) == 1);
             return 0;
         })
        .waitForFinished();
    ASSERT_TRUE(*kept);

    // Changed, then pending at the call: saved first.
    store->first<Note>(Note::q(Note::f_id) == 1)->setTitle(QStringLiteral("改过"));
    ASSERT_TRUE(store->save());
    addNote(2, QStringLiteral("二"));
    EXPECT_EQ(readTitles(), (QStringList{QStringLiteral("改过"), QStringLiteral("二")}));
}

// Jobs at the same time get readers of their own; a few are kept when they end, and the
// others close.
TEST_F(ReaderPoolTest, NoReaderServesTwoJobsAtOnceAndAFewAreKept)
{
    addNote(1, QStringLiteral("一"));
    ASSERT_TRUE(store->save());
    const auto pool = ReaderPool::over(path);
    {
        std::vector<ReaderPool::Lease> leases;
        QSet<DataStore *> readers;
        for (int i = 0; i < ReaderPool::kept + 2; ++i) {
            leases.push_back(pool->lend());
            ASSERT_TRUE(leases.back());
            readers.insert(&*leases.back());
            EXPECT_EQ(leases.back()->all<Note>().size(), 1);
        }
        EXPECT_EQ(readers.size(), ReaderPool::kept + 2);
        EXPECT_EQ(pool->idle(), 0);
    }
    EXPECT_EQ(pool->idle(), ReaderPool::kept);

    // Many jobs on the workers: none finds its reader in another job's hands.
    std::mutex mutex;
    QSet<DataStore *> busy;
    int shared = 0;
    QList<QFuture<void>> jobs;
    for (int i = 0; i < 16; ++i) {
        jobs << QtConcurrent::run([&] {
            const ReaderPool::Lease reader = pool->lend();
            {
                const std::lock_guard lock(mutex);
                if (!reader || busy.contains(&*reader))
                    ++shared;
                if (!reader)
                    return;
                busy.insert(&*reader);
            }
            reader->all<Note>();
            QThread::msleep(5);
            const std::lock_guard lock(mutex);
            busy.remove(&*reader);
        });
    }
    for (auto &job : jobs)
        job.waitForFinished();
    EXPECT_EQ(shared, 0);
    EXPECT_LE(pool->idle(), ReaderPool::kept);

    // Closed: the kept ones close, and a reader lent after serves its job alone.
    pool->close();
    EXPECT_EQ(pool->idle(), 0);
    {
        const ReaderPool::Lease late = pool->lend();
        ASSERT_TRUE(late);
        EXPECT_EQ(late->all<Note>().size(), 1);
    }
    EXPECT_EQ(pool->idle(), 0);
}

// The store closes its readers before its own connection, which then takes the log with it.
TEST_F(ReaderPoolTest, ClosingTheStoreLeavesNoLogBehindItsReaders)
{
    addNote(1, QStringLiteral("一"));
    EXPECT_EQ(readTitles(), QStringList{QStringLiteral("一")});
    store.reset();
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
}

} // namespace
