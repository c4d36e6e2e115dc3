// The backup's save dialog in the real window over a data folder holding the open store: the
// file written is the one the user confirmed, by the folder shown and the name typed, whatever
// happens in the folder meanwhile; a file that exists is replaced only after a question naming
// its full path; the data folder is refused with the reason and the store keeps its locks.
#include "AppContainer.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "AppScreens.h"
#include "ChosenFiles.h"
#include "DataStore.h"
#include "DialogFolder.h"
#include "EncryptedBackup.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "ProcessLocks.h"
#include "StandInAuthenticator.h"
#include "Toaster.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Journey;

namespace {

class SaveChooserJourneyTest : public MainWindowJourney
{
protected:
    // The container is built on a store file, not in memory, because the second test counts locks
    // on real files. The folder x, with its subfolder and two files, is separate from the data
    // folder.
    void SetUp() override
    {
        MainWindowJourney::SetUp();
        AppContainer::Deps environment;
        environment.ownerAuthenticator = std::make_shared<StandInAuthenticator>();
        auto container = fileStoreContainer(environment);
        ASSERT_TRUE(container);
        // A failed assertion inside a helper only returns from that helper. This wrapper ends the
        // setup too, so no test goes on without a window.
        ASSERT_NO_FATAL_FAILURE(open(onboarded(std::move(container))));

        ASSERT_TRUE(QDir().mkpath(env.path(QStringLiteral("x/sub"))));
        // The canonical path exists only once the folder has been made, so mkpath comes first. The
        // tests compare this string exactly with the folder the dialog shows.
        folder = QFileInfo(env.path(QStringLiteral("x"))).canonicalFilePath();
        write(QStringLiteral("victim.txt"), "victim");
        write(QStringLiteral("app.log"), "log");
    }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Gives an empty array for a file that cannot be opened as well as for an empty one, so
    // comparisons against it use files with known content.
    QByteArray read(const QString &name) const
    {
        QFile file(QDir(folder).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The export as the user makes it, up to the save dialog, which opens in `start`.
    void openSaveDialog(const QString &start)
    {
        // The dialog takes its starting folder from this setting, so it has to be written before
        // the export is begun.
        appDefaults().setValue(QString::fromLatin1(DialogFolder::lastKey), start);
        app->screens().navigator()->goTo(QStringLiteral("data"));
        ASSERT_TRUE(click(window, waitShown(QStringLiteral("backup-export"))));
        ASSERT_TRUE(fill(window, waitShown(QStringLiteral("field-设置导入 / 导出密码")), QStringLiteral("correct horse")));
        ASSERT_TRUE(fill(window, waitShown(QStringLiteral("field-再输一次")), QStringLiteral("correct horse")));
        ASSERT_TRUE(click(window, waitShown(QStringLiteral("backup-export-go"))));
        ASSERT_NE(waitShown(QStringLiteral("save-chooser-save"), 20000), nullptr);
    }
    // The row of that name in the dialog's listing.
    QQuickItem *row(const QString &name) const
    {
        // The search stays below the list, so the same name in the name field or in a question is
        // not taken for a row. The result is null while the dialog is closed or the name is not
        // listed, which lets callers wait for a row to come or go.
        QQuickItem *list = shown(window, QStringLiteral("save-chooser-list"));
        return list ? shownBelow(list, [&](QQuickItem *at) {
            return at->objectName() == u"save-chooser-entry" && at->property("title").toString() == name;
        })
                    : nullptr;
    }
    QString shownFolder() const
    {
        QQuickItem *text = shown(window, QStringLiteral("save-chooser-folder"));
        return text ? text->property("text").toString() : QString();
    }
    QString typedName() const { return fieldText(window, QStringLiteral("文件名")); }
    bool saveEnabled() const
    {
        QQuickItem *save = shown(window, QStringLiteral("save-chooser-save"));
        return save && save->isEnabled();
    }
    QString toast() const
    {
        const auto message = app->container().toaster().message();
        return message ? *message : QString();
    }

    // A member, so it is in force before SetUp opens the window. The field names and texts looked
    // up in these tests are the Chinese ones.
    LanguageOverride chinese{QStringLiteral("zh")};
    QString folder;
};

} // namespace

TEST_F(SaveChooserJourneyTest, TheFileWrittenIsTheOneTheUserConfirmed)
{
    ASSERT_NO_FATAL_FAILURE(openSaveDialog(folder));
    EXPECT_EQ(shownFolder(), folder);
    EXPECT_TRUE(typedName().startsWith(QStringLiteral("velmor-backup-"))) << typedName().toStdString();
    EXPECT_NE(shownText(window, QStringLiteral("保存")), nullptr);
    EXPECT_NE(shownText(window, QStringLiteral("取消")), nullptr);

    // A file's row names it; 保存 asks before anything is replaced, naming the whole path.
    ASSERT_TRUE(click(window, row(QStringLiteral("victim.txt"))));
    EXPECT_EQ(typedName(), QStringLiteral("victim.txt"));
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("save-chooser-save"))));
    QQuickItem *question = waitShown(QStringLiteral("save-chooser-question"));
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->property("text").toString().contains(QDir(folder).filePath(QStringLiteral("victim.txt"))));
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("save-chooser-keep"))));
    // Declining closes the question and leaves the old bytes in place. The dialog stays open, and
    // the steps below go on in it.
    EXPECT_EQ(shown(window, QStringLiteral("save-chooser-question")), nullptr);
    EXPECT_EQ(read(QStringLiteral("victim.txt")), QByteArray("victim"));

    // A name typed is taken as typed, at once, and stays through every change of folder and of
    // the folder's listing.
    ASSERT_TRUE(fill(window, shown(window, QStringLiteral("field-文件名")), QStringLiteral("w03.png")));
    EXPECT_TRUE(saveEnabled());
    // Changes the folder behind the open dialog, first by a new file and then by a removed one.
    // Waiting for each row to appear or vanish makes sure the listing has really been refreshed
    // before the typed name is checked.
    write(QStringLiteral("b.log"), "another program");
    ASSERT_EVENTUALLY(row(QStringLiteral("b.log")) != nullptr, 3000);
    QFile::remove(QDir(folder).filePath(QStringLiteral("app.log")));
    ASSERT_EVENTUALLY(row(QStringLiteral("app.log")) == nullptr, 3000);
    EXPECT_EQ(typedName(), QStringLiteral("w03.png"));
    ASSERT_TRUE(click(window, row(QStringLiteral("sub"))));
    EXPECT_EQ(shownFolder(), folder + QStringLiteral("/sub"));
    EXPECT_EQ(typedName(), QStringLiteral("w03.png"));
    EXPECT_TRUE(saveEnabled());
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("save-chooser-up"))));
    EXPECT_EQ(shownFolder(), folder);
    EXPECT_EQ(typedName(), QStringLiteral("w03.png"));

    ASSERT_TRUE(click(window, shown(window, QStringLiteral("save-chooser-save"))));
    const QString written = QDir(folder).filePath(QStringLiteral("w03.png"));
    // The file is written some time after the click, so its content is polled. Only then is the
    // message compared, with the full path of the file in it.
    ASSERT_EVENTUALLY(EncryptedBackup::isBackup(written), 10000);
    ASSERT_EVENTUALLY(toast() == QStringLiteral("已导出到 %1").arg(written), 3000) << toast().toStdString();
    EXPECT_EQ(read(QStringLiteral("victim.txt")), QByteArray("victim"));
    EXPECT_EQ(read(QStringLiteral("b.log")), QByteArray("another program"));
    // The exact listing, in QDir's default name order, also shows that no temporary or second file
    // was left behind. The app.log from the setup is missing because it was removed above.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"b.log", "victim.txt", "w03.png"}));

    // Confirmed, the file there is replaced, and only it.
    ASSERT_NO_FATAL_FAILURE(openSaveDialog(folder));
    ASSERT_TRUE(click(window, row(QStringLiteral("victim.txt"))));
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("save-chooser-save"))));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("save-chooser-replace"))));
    const QString replaced = QDir(folder).filePath(QStringLiteral("victim.txt"));
    ASSERT_EVENTUALLY(EncryptedBackup::isBackup(replaced), 10000);
    ASSERT_EVENTUALLY(toast() == QStringLiteral("已导出到 %1").arg(replaced), 3000) << toast().toStdString();
    // The same three names as before: the replacement took over victim.txt and added nothing
    // beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"b.log", "victim.txt", "w03.png"}));
}

TEST_F(SaveChooserJourneyTest, TheDataFolderIsRefusedAndTheStoreKeepsItsLocks)
{
    const QString store = DataStore::defaultPath();
    const QString data = QFileInfo(store).absolutePath();
    const QStringList held = storeFiles(store);
    const int before = heldLocks(QCoreApplication::applicationPid(), held);
    // With no lock held at the start, the equal count at the end would prove nothing.
    ASSERT_GT(before, 0);

    // The dialog never starts in the data folder; the user goes there.
    ASSERT_NO_FATAL_FAILURE(openSaveDialog(data));
    // The data folder was stored as the last one used, yet the dialog must show another folder.
    EXPECT_FALSE(ChosenFiles::inDataFolder(shownFolder())) << shownFolder().toStdString();
    appDefaults().setValue(QString::fromLatin1(DialogFolder::lastKey), QFileInfo(data).absolutePath());
    QObject *dialog = window->findChild<QObject *>(QStringLiteral("export-file-dialog"));
    ASSERT_NE(dialog, nullptr);
    // This dialog has to be closed before the export can be started again from its beginning.
    QMetaObject::invokeMethod(dialog, "cancel");
    // Starting in the parent makes the data folder an ordinary row, so it is entered by a click as
    // a user would do it.
    ASSERT_NO_FATAL_FAILURE(openSaveDialog(QFileInfo(data).absolutePath()));
    ASSERT_TRUE(click(window, row(QFileInfo(data).fileName())));
    EXPECT_EQ(shownFolder(), QFileInfo(data).canonicalFilePath());
    ASSERT_NE(row(QStringLiteral("Ondrava.store")), nullptr);
    // One name is the existing store and the other is new, so the refusal is seen to depend on the
    // folder and not on a file being replaced. For the store, the reason must appear instead of
    // the question about replacing.
    for (const QString &name : {QStringLiteral("Ondrava.store"), QStringLiteral("backup.velmor")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(fill(window, shown(window, QStringLiteral("field-文件名")), name));
        ASSERT_TRUE(click(window, shown(window, QStringLiteral("save-chooser-save"))));
        QQuickItem *problem = waitShown(QStringLiteral("save-chooser-problem"));
        ASSERT_NE(problem, nullptr);
        EXPECT_TRUE(problem->property("text").toString().contains(QStringLiteral("数据文件夹")));
        EXPECT_EQ(shown(window, QStringLiteral("save-chooser-question")), nullptr);
    }
    EXPECT_FALSE(QFile::exists(QDir(data).filePath(QStringLiteral("backup.velmor"))));
    // Leaves time for a late write or a late closing of a file to take effect before the locks are
    // counted.
    QTest::qWait(300);
    // Under POSIX, closing any descriptor of a file drops all the record locks the process holds
    // on it. Merely opening and closing the store to look at it would therefore lower this count.
    EXPECT_EQ(heldLocks(QCoreApplication::applicationPid(), held), before);
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("save-chooser-cancel"))));
    // The test opens the store itself only after the count, since closing this file could release
    // the very locks being counted.
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An SQLite database begins with a 16-byte header, this text of 15 characters and a zero byte,
    // so a store overwritten by a backup would fail here.
    EXPECT_TRUE(file.read(16).startsWith("SQLite format 3"));
}
