#include "VdirFolderWatch.h"

#include "Eventually.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class VdirFolderWatchTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QStringList reads; // every file the cache parsed, in order

    QString path(const QString &name) const { return dir.filePath(name); }
    void write(const QString &name, const QByteArray &body)
    {
        QDir().mkpath(QFileInfo(path(name)).path());
        QSaveFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
        ASSERT_TRUE(file.commit());
    }
    VdirFileCache<QByteArray> cache{QStringLiteral("*.ics"), true, 20000, [this](const QString &file) {
                                        reads << QDir(dir.path()).relativeFilePath(file);
                                        QFile in(file);
                                        in.open(QIODevice::ReadOnly);
                                        return in.readAll();
                                    }};
    QStringList contents()
    {
        QStringList out;
        for (const auto &[file, body] : cache.files(dir.path()))
            out << QDir(dir.path()).relativeFilePath(file) + u'=' + QString::fromUtf8(body);
        return out;
    }
};

TEST_F(VdirFolderWatchTest, ParsesOnceAndReadsAgainOnlyWhatChanged)
{
    write("home/a.ics", "a1");
    write("home/b.ics", "b1");
    write("work/c.ics", "c1");
    write("work/notes.txt", "not a calendar");
    EXPECT_EQ(contents(), (QStringList{"home/a.ics=a1", "home/b.ics=b1", "work/c.ics=c1"}));
    EXPECT_EQ(reads.size(), 3);

    // Nothing changed: nothing is read.
    reads.clear();
    EXPECT_EQ(contents().size(), 3);
    EXPECT_TRUE(reads.isEmpty());

    // An atomic replacement (as sync tools write), an edit in place, a new file, a removal and
    // a new subfolder: each is read once, the others not at all.
    write("home/a.ics", "a2");
    {
        QFile inPlace(path("work/c.ics"));
        ASSERT_TRUE(inPlace.open(QIODevice::WriteOnly | QIODevice::Truncate));
        inPlace.write("c2-longer");
    }
    write("home/d.ics", "d1");
    ASSERT_TRUE(QFile::remove(path("home/b.ics")));
    write("trips/e.ics", "e1");
    ASSERT_EVENTUALLY(contents()
                      == (QStringList{"home/a.ics=a2", "home/d.ics=d1", "trips/e.ics=e1", "work/c.ics=c2-longer"}));
    reads.sort();
    reads.removeDuplicates();
    EXPECT_EQ(reads, (QStringList{"home/a.ics", "home/d.ics", "trips/e.ics", "work/c.ics"}));

    // A whole calendar folder going away takes its files with it.
    reads.clear();
    ASSERT_TRUE(QDir(path("work")).removeRecursively());
    ASSERT_EVENTUALLY(contents() == (QStringList{"home/a.ics=a2", "home/d.ics=d1", "trips/e.ics=e1"}));
    EXPECT_TRUE(reads.isEmpty());
}

TEST_F(VdirFolderWatchTest, AFileWrittenHereIsReadBackAtOnce)
{
    write("list/a.ics", "a1");
    EXPECT_EQ(contents(), QStringList{"list/a.ics=a1"});
    // No event loop runs between the write and the read: touching the file is enough.
    write("list/a.ics", "a2");
    write("list/b.ics", "b1");
    cache.touch(path("list/a.ics"));
    cache.touch(path("list/b.ics"));
    EXPECT_EQ(contents(), (QStringList{"list/a.ics=a2", "list/b.ics=b1"}));
}

TEST_F(VdirFolderWatchTest, AnotherOrMissingFolderStartsOver)
{
    write("one/a.ics", "a1");
    EXPECT_EQ(cache.files(path("one")).size(), 1u);
    EXPECT_TRUE(cache.files(path("none")).empty());
    // A folder that appears later is found without a watcher on it.
    write("none/b.ics", "b1");
    EXPECT_EQ(cache.files(path("none")).size(), 1u);
    // Symbolic links are not followed.
    ASSERT_TRUE(QFile::link(path("one/a.ics"), path("none/link.ics")));
    ASSERT_TRUE(QFile::link(path("one"), path("none/linked")));
    write("none/c.ics", "c1");
    cache.touch(path("none/c.ics"));
    ASSERT_EVENTUALLY(cache.files(path("none")).size() == 2u);
    QTest::qWait(50);
    EXPECT_EQ(cache.files(path("none")).size(), 2u);
}

} // namespace
