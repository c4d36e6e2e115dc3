/*
 * Checks that RegularFile::read returns the bytes of a regular file, reached directly or through a
 * link, and no value for anything else or for a file above the size limit.
 */
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(RegularFileTest, ReadsOnlyRegularFiles)
{
    QTemporaryDir dir;
    const QString regular = dir.filePath("a.csv");
    QFile file(regular);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    const QString fifo = dir.filePath("fifo.csv");
    // Nobody writes to this pipe, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile::link(fifo, dir.filePath("link.csv"));
    QFile::link(regular, dir.filePath("good-link.csv"));
    QDir(dir.path()).mkdir("folder.csv");

    EXPECT_EQ(RegularFile::read(regular, 100), QByteArray("12345"));
    EXPECT_EQ(RegularFile::read(dir.filePath("good-link.csv"), 100), QByteArray("12345"));
    // Five bytes against a limit of four: the file is refused, not cut short.
    EXPECT_FALSE(RegularFile::read(regular, 4));
    for (const char *name : {"fifo.csv", "link.csv", "folder.csv", "missing.csv"})
        EXPECT_FALSE(RegularFile::read(dir.filePath(name), 100)) << name;
    EXPECT_FALSE(RegularFile::read("/dev/zero", 100));
}
