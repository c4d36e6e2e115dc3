#include "CloudStore.h"
#include "CloudTestSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

namespace {

qint64 fileSize(const QString &path)
{
    return QFileInfo(path).size();
}

// Waits up to five seconds for `done`.
bool eventually(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 5000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Another connection's commit of 8 MiB that stays in the log: the relay's uploads between two
// of the checkpointer's runs.
void writeLargeLog(const QString &database)
{
    const QString name = QStringLiteral("uploads-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS uploads(data BLOB)")));
        ASSERT_TRUE(db.transaction());
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO uploads(data) VALUES(?)")));
        for (int i = 0; i < 128; ++i) {
            q.bindValue(0, QByteArray(64 * 1024, char('a' + i % 26)));
            ASSERT_TRUE(q.exec());
        }
        ASSERT_TRUE(db.commit());
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

// A copy of the log into the database flushes both to the disk, which takes as long as the disk
// needs for everything written before: an account's commit never waits for one.
TEST(CloudLogTest, AnAccountsCommitLeavesTheRelaysLogToTheCheckpointer)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("relay.sqlite"));
    CloudStore store(database);
    QString error;
    ASSERT_TRUE(store.open(&error)) << error.toStdString();
    store.setCodeKey(QByteArray(32, 'k'));
    writeLargeLog(database);
    if (HasFatalFailure())
        return;
    const qint64 before = fileSize(database);

    ASSERT_EQ(store.storeCode(QStringLiteral("someone@example.org"), QStringLiteral("register"), QStringLiteral("123456"),
                              600000, {}),
              CloudStore::Result::ok);

    EXPECT_LT(fileSize(database), before + 1024 * 1024) << "the commit copied the log into the database";
    EXPECT_GT(fileSize(database + QStringLiteral("-wal")), 8 * 1024 * 1024);
}

namespace {

class CloudLogServerTest : public CloudServerFixture
{
protected:
    void configure() override { relayOptions.truncateLogAfterIdleMs = 300; }
    QString log() const { return relayOptions.database + QStringLiteral("-wal"); }
};

} // namespace

// What the account service and the operator's commands write, with no upload beside it, is
// copied back and the log emptied by the server's checkpointer too.
TEST_F(CloudLogServerTest, TheLogOfOtherWritesIsEmptiedOnceTheyPause)
{
    if (!qEnvironmentVariable("ONDRAVA_RELAY_TEST_DATABASE").isEmpty())
        GTEST_SKIP() << "reads the log of an SQLite file";
    ASSERT_TRUE(eventually([&] { return fileSize(log()) == 0; })) << "the log of the start was not emptied";

    const Answer sent = call("POST", QStringLiteral("/v1/account/code"),
                             json{{"email", freshEmail().toStdString()}, {"purpose", "register"}});
    ASSERT_EQ(sent.status, 200) << sent.body.toStdString();
    EXPECT_TRUE(eventually([&] { return fileSize(log()) == 0; })) << "an account's write stayed in the log";

    writeLargeLog(relayOptions.database);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(eventually([&] { return fileSize(relayOptions.database) > 8 * 1024 * 1024 && fileSize(log()) == 0; }))
        << "another connection's commit was not copied into the database";
}
