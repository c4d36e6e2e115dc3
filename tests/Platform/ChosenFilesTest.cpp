// What a file the user chose may be: never one of the data folder, reached by any link, nor one
// of the files an open store uses, under any name; checked without opening anything.
#include "ChosenFiles.h"

#include "PersistentStore.h"
#include "ProcessLocks.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

// Gives each test a data folder holding images/a.jpg and a separate folder out holding bill.csv,
// so that every refusal can be set against an acceptance.
class ChosenFilesTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        data = QDir(env.dataDirectory()).absolutePath();
        QDir().mkpath(data + QStringLiteral("/images"));
        QDir().mkpath(env.path(QStringLiteral("out")));
        write(data + QStringLiteral("/images/a.jpg"));
        write(env.path(QStringLiteral("out/bill.csv")));
    }
    static void write(const QString &path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QString out(const char *name) const { return env.path(QStringLiteral("out/") + QLatin1String(name)); }
    QString data;
};

// Refusals are told apart by words of the user's message, so a change of that text has to be
// followed here. An empty refusal, which means accepted, gives false.
bool refusedAsDataFolder(const QString &refusal)
{
    return refusal.contains(QStringLiteral("数据文件夹"));
}

// A message that speaks of both counts as the data folder's, so the two helpers are never true
// together.
bool refusedAsStore(const QString &refusal)
{
    return refusal.contains(QStringLiteral("正在使用的记录库")) && !refusedAsDataFolder(refusal);
}

} // namespace

TEST_F(ChosenFilesTest, NothingOfTheDataFolderIsReadOrWrittenWhateverLinkLeadsThere)
{
    // The store, open as the program has it.
    QString error;
    // This store is open and also lies in the data folder, so both reasons to refuse it apply; the
    // checks below expect the folder's.
    const QString storePath = data + QStringLiteral("/Ondrava.store");
    auto store = PersistentStore::open(storePath, {}, &error);
    ASSERT_TRUE(store) << error.toStdString();
    ASSERT_TRUE(QFile::link(storePath, out("link.csv")));
    ASSERT_TRUE(QFile::link(data, out("data")));
    ASSERT_TRUE(QFile::link(data + QStringLiteral("/gone.velmor"), out("dangling.velmor")));
    // Counted before the first check and compared at the end. POSIX record locks are dropped when
    // a process closes any descriptor of the file, so a check that opened and closed the store
    // could take away its locks.
    const int locks = heldLocks(QCoreApplication::applicationPid(), storeFiles(storePath));

    for (const QString &path : {storePath, storePath + QStringLiteral("-wal"), storePath + QStringLiteral("-shm"),
                                data + QStringLiteral("/sync.sqlite"), data + QStringLiteral("/images/a.jpg"), data,
                                out("link.csv"), out("data/Ondrava.store"), data + QStringLiteral("/../data/x")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(refusedAsDataFolder(ChosenFiles::readRefusal(path)));
        EXPECT_TRUE(refusedAsDataFolder(ChosenFiles::saveRefusal(path)));
    }
    // A file to be written need not exist: its folder's links are followed, and a link's own.
    for (const QString &path : {data + QStringLiteral("/new.velmor"), out("data/new.velmor"), out("dangling.velmor"),
                                out("data/no/such/x.velmor")}) {
        SCOPED_TRACE(path.toStdString());
        // In the last path neither no nor no/such exists, so the link has to be found further up,
        // at out/data.
        EXPECT_TRUE(refusedAsDataFolder(ChosenFiles::saveRefusal(path)));
    }
    for (const QString &path : {data, data + QStringLiteral("/calendars"), out("data")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(ChosenFiles::folderRefusal(path).isEmpty());
    }
    // One refused address refuses the whole list, even behind an accepted one, and the link gets
    // the same message as the store's own path.
    EXPECT_EQ(ChosenFiles::readRefusal(QList<QUrl>{QUrl::fromLocalFile(out("bill.csv")), QUrl::fromLocalFile(out("link.csv"))}),
              ChosenFiles::readRefusal(storePath));

    // What lies beside the data folder is the user's.
    EXPECT_EQ(ChosenFiles::readRefusal(out("bill.csv")), QString());
    EXPECT_EQ(ChosenFiles::saveRefusal(out("bill.csv")), QString());
    EXPECT_EQ(ChosenFiles::saveRefusal(out("new.velmor")), QString());
    EXPECT_EQ(ChosenFiles::folderRefusal(env.path(QStringLiteral("out"))), QString());
    // The folder that contains the data folder is accepted: what counts is lying inside it, not
    // holding it.
    EXPECT_EQ(ChosenFiles::folderRefusal(QFileInfo(data).absolutePath()), QString());
    EXPECT_EQ(ChosenFiles::readRefusal(QList<QUrl>{QUrl::fromLocalFile(out("bill.csv"))}), QString());
    EXPECT_EQ(heldLocks(QCoreApplication::applicationPid(), storeFiles(storePath)), locks);
}

TEST_F(ChosenFilesTest, AnOpenStoreIsRefusedUnderAnyNameUntilItCloses)
{
    QString error;
    const QString elsewhere = env.path(QStringLiteral("elsewhere.store"));
    auto store = PersistentStore::open(elsewhere, {}, &error);
    ASSERT_TRUE(store) << error.toStdString();
    // A hard link is a second name of the same file, with no target to follow, so comparing paths
    // cannot expose it; the file's identity, such as device and inode, has to be compared.
    ASSERT_EQ(::link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(out("hard.csv")).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(elsewhere + QStringLiteral("-wal")).constData(),
                     QFile::encodeName(out("log.csv")).constData()),
              0);
    for (const QString &path : {elsewhere, out("hard.csv"), out("log.csv")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(refusedAsStore(ChosenFiles::readRefusal(path)));
        EXPECT_FALSE(ChosenFiles::saveRefusal(path).isEmpty());
    }
    // hard.csv outlives the store object, and once the store is closed it is an ordinary file
    // again.
    store.reset();
    EXPECT_EQ(ChosenFiles::readRefusal(out("hard.csv")), QString());
}

TEST_F(ChosenFilesTest, OnlyAbsoluteLocalAddressesHaveAPath)
{
    struct Case
    {
        QUrl address;
        QString path;
    };
    // In a local path % and # are ordinary characters, so /home/u/100%/x#1.velmor comes back
    // whole, while /home/u/a/../b.velmor is shortened to /home/u/b.velmor. A relative w03.png
    // gives an empty string with or without the file scheme.
    const Case cases[] = {
        {QUrl::fromLocalFile(QStringLiteral("/home/u/下载/a b.velmor")), QStringLiteral("/home/u/下载/a b.velmor")},
        {QUrl::fromLocalFile(QStringLiteral("/home/u/100%/x#1.velmor")), QStringLiteral("/home/u/100%/x#1.velmor")},
        {QUrl::fromLocalFile(QStringLiteral("/home/u/a/../b.velmor")), QStringLiteral("/home/u/b.velmor")},
        // Qt's own dialog hands a typed name out as a bare path.
        {QUrl(QStringLiteral("/home/u/w03.png")), QStringLiteral("/home/u/w03.png")},
        {QUrl(QStringLiteral("w03.png")), QString()},
        {QUrl::fromLocalFile(QStringLiteral("w03.png")), QString()},
        {QUrl(QStringLiteral("https://example.com/a.velmor")), QString()},
        {QUrl(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toString().toStdString());
        EXPECT_EQ(ChosenFiles::localPath(c.address), c.path);
    }
}
