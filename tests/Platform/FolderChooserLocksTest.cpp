#include "TestEnvironment.h"
#include "TestPaths.h"

#include <QDir>
#include <QProcess>

namespace {

class FolderChooserLocksTest : public OndravaTest
{
};

} // namespace

// The folder chooser of the calendar and contacts folders over a data folder holding an open
// store: it starts outside that folder, and listing the folder when the user goes there keeps
// every lock SQLite holds on the store (a type read from a file's first bytes opens and closes
// it, and the process's locks go with that close).
TEST_F(FolderChooserLocksTest, TheChooserStartsElsewhereAndListingTheStoreKeepsItsLocks)
{
    const QString data = env.dataDirectory();
    QProcess probe;
    probe.start(TestPaths::program(u"ondrava_folder_chooser_probe"), {data, env.path(QStringLiteral("probe.ini"))});
    ASSERT_TRUE(probe.waitForFinished(30000));
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    QMap<QString, QString> said;
    for (const QString &line : QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        said.insert(line.section(u' ', 0, 0), line.section(u' ', 1));

    const QString start = said.value(QStringLiteral("start"));
    EXPECT_TRUE(QDir(start).exists()) << start.toStdString();
    EXPECT_FALSE(QDir::cleanPath(start).startsWith(QDir::cleanPath(data))) << start.toStdString();
    EXPECT_NE(QDir::cleanPath(start), QDir::cleanPath(QDir::currentPath()));
    const int before = said.value(QStringLiteral("before")).toInt();
    EXPECT_GT(before, 0);
    // A close through another descriptor would drop every lock of the process on that file;
    // the store's own background connections may take more meanwhile.
    EXPECT_GE(said.value(QStringLiteral("after")).toInt(), before);
}

// The user goes on to choose the data folder itself: the chooser says why it cannot hold
// calendars or contacts, and hands back nothing.
TEST_F(FolderChooserLocksTest, TheDataFolderChosenIsRefusedWithItsReason)
{
    const QString data = env.dataDirectory();
    QProcess probe;
    probe.start(TestPaths::program(u"ondrava_folder_chooser_probe"),
                {data, env.path(QStringLiteral("probe.ini")), QStringLiteral("choose")});
    ASSERT_TRUE(probe.waitForFinished(30000));
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    QMap<QString, QString> said;
    for (const QString &line : QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        said.insert(line.section(u' ', 0, 0), line.section(u' ', 1));
    EXPECT_TRUE(said.value(QStringLiteral("refused")).contains(QStringLiteral("数据文件夹")))
        << said.value(QStringLiteral("refused")).toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("chosen")));
    EXPECT_EQ(said.value(QStringLiteral("chosen")), QString());
}
