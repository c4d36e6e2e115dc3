/*
 * Drives the data screen's model through export, save, pick, unlock, preview, restore and wipe,
 * over an in-memory store, a temporary images folder and hooks that record their calls. Most flows
 * finish later on the event loop or a worker, so a test starts one, waits for busy() or a sheet
 * flag to change, and then checks toasts, records and files. The hooks share the fixture's
 * counters and its list of family steps, which is how the order of calls around a restore or wipe
 * is verified. Leftover private copies are found by listing the temporary folder. The last test
 * loads the real QML over the same model.
 */
#include "BackupServices.h"
#include "TestToasts.h"
#include "AppLanguage.h"
#include "DataScreenModel.h"
#include "EncryptedBackup.h"
#include "ExportBackupSheetModel.h"

#include "DataStore.h"
#include "Eventually.h"
#include "QmlTestHelpers.h"
#include "Records.h"
#include "StandInAuthenticator.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include <sys/resource.h>

namespace {

// The assertion ends just this helper. Opening truncates, so tests can reuse one path from case to
// case.
void writeDataFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The services hold plain pointers to the store and the toasts, and the model holds one to the
// services. Members are destroyed in reverse order of declaration, so the model goes first and the
// store after both.
class DataScreenTest : public OndravaTest
{
protected:
    // The tests compare toasts and labels with literal Chinese text, so the language is fixed for
    // the whole fixture.
    LanguageOverride chinese{QStringLiteral("zh")};
    QTemporaryDir work;
    QString images = work.filePath(QStringLiteral("images"));
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    std::shared_ptr<StandInAuthenticator> owner = std::make_shared<StandInAuthenticator>();
    // Read through a hook whenever the code asks, so a test can switch sync by assignment without
    // rebuilding the services.
    bool syncOn = false;
    int leftSync = 0;
    int replaced = 0;
    int newConversations = 0;
    TestToasts toasts;
    // The family clear's steps, each with whether the restored memory 3 was there yet.
    QStringList familySteps;
    std::unique_ptr<BackupServices> services;
    std::unique_ptr<DataScreenModel> model;
    // The TMPDIR of the process before the test; null if it was not set.
    QByteArray sharedTemp;

    void SetUp() override
    {
        QDir().mkpath(images);
        // The private copies of picked packages go to the temporary folder; one of the test's
        // own keeps the counts below free of other tests running at the same time.
        sharedTemp = qgetenv("TMPDIR");
        QDir().mkpath(work.filePath(QStringLiteral("tmp")));
        qputenv("TMPDIR", QFile::encodeName(work.filePath(QStringLiteral("tmp"))));
        BackupServices::Deps hooks;
        hooks.owner = owner;
        hooks.store = store.get();
        hooks.imagesFolder = images;
        // The same cheap key derivation as in the package tests, since the screen's tests encrypt
        // and unlock many times.
        hooks.ops = 1;
        hooks.mem = 8192;
        hooks.appVersion = QStringLiteral("2.0");
        hooks.syncEnabled = [this] { return syncOn; };
        // Also turns the flag off, so whatever asks about sync later in the same flow sees the
        // circle as left.
        hooks.leaveSync = [this]() -> QCoro::Task<void> {
            ++leftSync;
            syncOn = false;
            familySteps << QStringLiteral("leave");
            co_return;
        };
        hooks.scheduleFamilyClear = [this](bool wipe) -> QCoro::Task<void> {
            // The bools are written as digits, so a step reads "schedule wipe=1 restored=0".
            // Looking up memory 3 at this moment shows whether the hook ran before or after the
            // records were replaced.
            familySteps << QStringLiteral("schedule wipe=%1 restored=%2").arg(wipe).arg(bool(store->memory(3)));
            co_return;
        };
        hooks.applyFamilyClear = [this]() -> QCoro::Task<void> {
            familySteps << QStringLiteral("apply restored=%1").arg(bool(store->memory(3)));
            co_return;
        };
        // The preview of an exported package names this device, which the first test looks for.
        hooks.deviceName = [] { return QStringLiteral("书房电脑"); };
        hooks.replaced = [this] { ++replaced; };
        hooks.newConversation = [this] { ++newConversations; };
        hooks.toasts = &toasts;
        services = std::make_unique<BackupServices>(std::move(hooks));
        model = std::make_unique<DataScreenModel>(services.get());
    }
    void TearDown() override
    {
        // A null value means the variable was not set, so it is removed again and not left behind
        // pointing at the deleted folder.
        if (sharedTemp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", sharedTemp);
    }

    // Saves at once, so the record is in the store before a flow starts to read it.
    void addDocument(qint64 id, const std::optional<QString> &image = {})
    {
        store->context().insert(std::make_shared<Document>(
            id, QStringLiteral("id"), QStringLiteral("证件"), QStringLiteral("1"), QStringLiteral("我"), std::nullopt,
            std::nullopt, QString(), image, QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc(),
            std::nullopt));
        ASSERT_TRUE(store->save());
    }

    // Exports through the model and saves the package at `target`.
    void exportTo(const QString &target, const QString &password)
    {
        // The sheet opens after the owner check has answered, hence the wait. From there the order
        // is fixed: startExport packs into a private folder, exportReady announces the package,
        // and saveExport copies it to the target.
        model->requestExport();
        ASSERT_EVENTUALLY(model->exportSheetOpen());
        model->startExport(true, password);
        EXPECT_FALSE(model->exportSheetOpen());
        ASSERT_EVENTUALLY(model->exportReady());
        // A package waiting for its save dialog is not a running flow, so the model is idle
        // between packing and saving.
        EXPECT_FALSE(model->busy());
        model->saveExport(QUrl::fromLocalFile(target));
        // The copy is a flow of its own, on a worker.
        EXPECT_TRUE(model->busy());
        // The flag drops as soon as the copy starts, and comes back if the copy fails.
        EXPECT_FALSE(model->exportReady());
        ASSERT_EVENTUALLY(!model->busy());
    }
};

} // namespace

TEST_F(DataScreenTest, AnExportedBackupRestoresWithItsImages)
{
    // The file's bytes matter less than its presence: the export packs it because document 1 names
    // it.
    writeDataFile(images + QStringLiteral("/a.jpg"), "photo");
    addDocument(1, QStringLiteral("a.jpg"));
    store->context().insert(std::make_shared<Memory>(1, QStringLiteral("喜欢茶"), QStringLiteral("c"), 1,
                                                     QStringLiteral("s"), QDateTime::currentDateTimeUtc(),
                                                     QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(store->save());
    const QString target = work.filePath(QStringLiteral("saved.velmor"));
    exportTo(target, QStringLiteral("12345678"));
    EXPECT_EQ(toasts.last(), QStringLiteral("已导出到 %1").arg(target));
    EXPECT_FALSE(model->exportReady());
    ASSERT_TRUE(EncryptedBackup::isBackup(target));

    // Everything changes, then the backup comes back.
    store->deleteAllRecords();
    // With records and image both gone, whatever is found after the restore came out of the
    // package.
    QFile::remove(images + QStringLiteral("/a.jpg"));
    // The model recognises a package by its content and asks for the password; a plain backup
    // would open the restore choice.
    model->pickFile(QUrl::fromLocalFile(target));
    ASSERT_EVENTUALLY(model->passwordSheetOpen());
    // A wrong password can be told before the call returns: what was shown is recorded.
    QList<bool> unlocking;
    // Records the flag at the moment of each notification, since it may already be down again by
    // the time the call returns. The connection is cut below, before the second attempt.
    const auto recorder = QObject::connect(model.get(), &DataScreenModel::passwordSheetChanged,
                                           [&] { unlocking << model->unlocking(); });
    model->unlock(QStringLiteral("wrong password"));
    ASSERT_EVENTUALLY(!model->unlocking());
    QObject::disconnect(recorder);
    // value(0) gives false when nothing was recorded, so this also fails if the signal did not
    // fire.
    EXPECT_EQ(unlocking.value(0), true);
    EXPECT_EQ(model->unlockError(), QStringLiteral("密码不对"));
    // A wrong password keeps the sheet open, so the user can try again without picking the file
    // anew.
    EXPECT_TRUE(model->passwordSheetOpen());
    // Typing again takes the old error away.
    model->clearUnlockError();
    EXPECT_TRUE(model->unlockError().isEmpty());

    model->unlock(QStringLiteral("12345678"));
    ASSERT_EVENTUALLY(model->previewOpen());
    // Unlocking swaps one sheet for the other; they are not open together.
    EXPECT_FALSE(model->passwordSheetOpen());
    EXPECT_TRUE(model->previewLine().contains(QStringLiteral("从「书房电脑」导出（岚朵 2.0）")));
    QStringList labels;
    for (const QVariant &row : model->previewRows())
        labels << row.toMap().value(QStringLiteral("label")).toString() + row.toMap().value(QStringLiteral("count")).toString();
    // Sections without records have no row, and the files come last with a label of their own.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("证件1 条"), QStringLiteral("记忆1 条"), QStringLiteral("图片和文件1 条")}));

    // A small package can be opened before the call returns: what was shown is recorded.
    QStringList shown;
    QObject::connect(model.get(), &DataScreenModel::workingChanged, [&] { shown << model->working(); });
    model->restoreEncrypted(false);
    ASSERT_EVENTUALLY(!model->busy());
    // Only the first text is compared, as the later ones depend on how the work is divided.
    EXPECT_EQ(shown.value(0), QStringLiteral("正在解密…"));
    EXPECT_EQ(model->working(), QString());
    EXPECT_EQ(toasts.last(), QStringLiteral("已恢复 1 份档案、1 条记忆、1 个文件"));
    EXPECT_TRUE(store->document(1));
    EXPECT_TRUE(QFile::exists(images + QStringLiteral("/a.jpg")));
    // The data was replaced once, and since sync was off there was no circle to leave.
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(leftSync, 0);
}

TEST_F(DataScreenTest, TheExportNeedsTheOwnerAndOneFlowRunsAtATime)
{
    owner->answer = false;
    model->requestExport();
    // A refusal changes nothing that could be waited for, so the event loop simply gets a moment
    // to deliver it.
    QTest::qWait(20);
    EXPECT_FALSE(model->exportSheetOpen());
    EXPECT_EQ(owner->asked, 1);

    // A picture to pack keeps the export running well past the next steps, however the
    // threads are scheduled.
    QByteArray photo(4 << 20, Qt::Uninitialized);
    // The generator fills 32-bit words: 4194304 bytes are 1048576 of them. The size divides by
    // four, so no byte stays uninitialised.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(photo.data()), photo.size() / 4);
    writeDataFile(images + QStringLiteral("/slow.jpg"), photo);
    addDocument(1, QStringLiteral("slow.jpg"));
    owner->answer = true;
    model->requestExport();
    ASSERT_EVENTUALLY(model->exportSheetOpen());
    model->startExport(true, QStringLiteral("12345678"));
    // Busy is set before the call returns, which is what makes the refusal below certain.
    EXPECT_TRUE(model->busy());
    EXPECT_EQ(model->working(), QStringLiteral("正在加密打包…"));
    // A second flow is refused while the first runs.
    model->wipe(false);
    // Added after the refused wipe, so a wipe that was merely postponed would take this record
    // with it. The check after the export shows that it was dropped.
    addDocument(9);
    ASSERT_EVENTUALLY(model->exportReady());
    EXPECT_TRUE(store->document(9));
    // The package waits in a private folder under its dated name.
    const QStringList folders = QDir::temp().entryList({QStringLiteral("ondrava-backup-*")}, QDir::Dirs);
    // The fixture's own temporary folder is what makes an exact count possible here.
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(QDir(QDir::temp().filePath(folders.first())).entryList(QDir::Files),
              QStringList{DataScreenModel::exportName(QDate::currentDate())});
    model->discardExport();
    EXPECT_FALSE(model->exportReady());
    // Discarding is the user's choice and shows no message; the refused wipe was silent as well.
    EXPECT_TRUE(toasts.shown.isEmpty());

    // A save that cannot be written says so and keeps the package for the save dialog again,
    // so that another folder takes it without the passwords typed again.
    model->requestExport();
    ASSERT_EVENTUALLY(model->exportSheetOpen());
    model->startExport(false, QStringLiteral("12345678"));
    ASSERT_EVENTUALLY(model->exportReady());
    int offered = 0;
    // Adds 1 when the signal finds the package ready and 0 otherwise. A failed save thus counts
    // once: the drop at its start adds nothing, the return adds one.
    QObject::connect(model.get(), &DataScreenModel::exportReadyChanged, [&] { offered += model->exportReady(); });
    model->saveExport(QUrl::fromLocalFile(work.filePath(QStringLiteral("no/such/folder/x.velmor"))));
    ASSERT_EVENTUALLY(!model->busy());
    ASSERT_EQ(toasts.shown.size(), 1);
    // Only the start and end of the message are compared, as the reason between them comes from
    // the failed write.
    EXPECT_TRUE(toasts.last().startsWith(QStringLiteral("导出失败：")));
    EXPECT_TRUE(toasts.last().endsWith(QStringLiteral("请换一个文件夹再试。")));
    EXPECT_TRUE(model->exportReady());
    EXPECT_EQ(offered, 1);
    const QString elsewhere = work.filePath(QStringLiteral("x.velmor"));
    // No new startExport here: the package that survived the failed save is the one written.
    model->saveExport(QUrl::fromLocalFile(elsewhere));
    ASSERT_EVENTUALLY(!model->busy());
    EXPECT_EQ(toasts.last(), QStringLiteral("已导出到 %1").arg(elsewhere));
    EXPECT_FALSE(model->exportReady());
    EXPECT_GT(QFileInfo(elsewhere).size(), 0);
    // The removal of the private folders is waited for, because the end of busy does not promise
    // it.
    ASSERT_EVENTUALLY(QDir::temp().entryList({QStringLiteral("ondrava-backup-*")}, QDir::Dirs).isEmpty());
}

// A save goes only where the user confirmed it: never into the data folder, whatever link
// leads there, never over a file the user was not asked about, never relative to the working
// directory; each is refused with the reason and the save dialog comes again over the same
// package.
TEST_F(DataScreenTest, ASaveGoesOnlyWhereTheUserConfirmed)
{
    // The folder is created here because the in-memory store of the fixture has no need of it.
    const QString data = QDir(env.dataDirectory()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(data));
    writeDataFile(data + QStringLiteral("/Ondrava.store"), "live records");
    const QString linked = work.filePath(QStringLiteral("linked"));
    // The link's path does not contain the data folder's, so comparing the text of the paths would
    // miss it; the target has to be resolved.
    ASSERT_TRUE(QFile::link(data, linked));
    const QString victim = work.filePath(QStringLiteral("victim.txt"));
    writeDataFile(victim, "victim");

    model->requestExport();
    ASSERT_EVENTUALLY(model->exportSheetOpen());
    model->startExport(false, QStringLiteral("12345678"));
    ASSERT_EVENTUALLY(model->exportReady());
    int offered = 0;
    QObject::connect(model.get(), &DataScreenModel::exportReadyChanged, [&] { offered += model->exportReady(); });
    // A refused target and a piece of the toast that gives the reason.
    struct Case
    {
        QUrl target;
        const char *toast;
    };
    // The data folder is tried with an existing file, with a new name and through the link. The
    // last address has no scheme, so it is no local file and would otherwise depend on the working
    // directory.
    const Case cases[] = {
        {QUrl::fromLocalFile(data + QStringLiteral("/Ondrava.store")), "数据文件夹"},
        {QUrl::fromLocalFile(data + QStringLiteral("/backup.velmor")), "数据文件夹"},
        {QUrl::fromLocalFile(linked + QStringLiteral("/backup.velmor")), "数据文件夹"},
        {QUrl::fromLocalFile(victim), "已经存在"},
        {QUrl(QStringLiteral("backup.velmor")), "无法保存到这个位置"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target.toString().toStdString());
        const int before = offered;
        toasts.shown.clear();
        model->saveExport(c.target);
        // These targets are refused before a copy starts, so the toast and the renewed offer are
        // already there when the call returns, without a wait.
        EXPECT_FALSE(model->busy());
        ASSERT_EQ(toasts.shown.size(), 1);
        EXPECT_TRUE(toasts.last().contains(QString::fromUtf8(c.toast))) << toasts.last().toStdString();
        EXPECT_TRUE(model->exportReady());
        // The package was ready before and still is, yet the signal has to fire again, as it is
        // what brings the save dialog back.
        EXPECT_EQ(offered, before + 1);
    }
    QFile live(data + QStringLiteral("/Ondrava.store"));
    ASSERT_TRUE(live.open(QIODevice::ReadOnly));
    EXPECT_EQ(live.readAll(), QByteArray("live records"));
    // One check covers the direct and the linked target, since both lead to this file.
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/backup.velmor")));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("backup.velmor"))));
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("victim"));

    // Confirmed, the file is replaced, and the message names it by its full path.
    model->saveExport(QUrl::fromLocalFile(victim), true);
    ASSERT_EVENTUALLY(!model->busy());
    EXPECT_EQ(toasts.last(), QStringLiteral("已导出到 %1").arg(victim));
    EXPECT_TRUE(EncryptedBackup::isBackup(victim));
}

// The package is written beside its target under another name and takes the target's name only
// once whole: a write that fails midway (here the file-size limit, as a full disk would) leaves
// the file that was there as it was and nothing beside it, and the package waits for another try.
TEST_F(DataScreenTest, ASaveCutShortLeavesTheFileThereWhole)
{
    // Three MiB of random bytes, so that the package is well above the one MiB limit set below and
    // the write has to break off midway.
    QByteArray photo(3 << 20, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(photo.data()), photo.size() / 4);
    writeDataFile(images + QStringLiteral("/big.jpg"), photo);
    addDocument(1, QStringLiteral("big.jpg"));
    const QString folder = work.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString victim = QDir(folder).filePath(QStringLiteral("victim.velmor"));
    writeDataFile(victim, "the backup of last year");

    model->requestExport();
    ASSERT_EVENTUALLY(model->exportSheetOpen());
    model->startExport(true, QStringLiteral("12345678"));
    ASSERT_EVENTUALLY(model->exportReady());
    {
        // The limit holds for the whole process, so it lives in its own block and is gone before
        // the checks and the second save.
        struct rlimit before {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        struct rlimit limited = before;
        // Only the soft limit is lowered. The hard one stays, so the process may raise the soft
        // one again.
        limited.rlim_cur = 1 << 20;
        // Set up before anything is changed, so that a failed assertion, which returns from the
        // test, still restores the limit and the signal.
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, SIG_DFL);
        });
        // Crossing the limit sends SIGXFSZ, which ends the process by default. When it is ignored,
        // the write fails with an error that the code can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        model->saveExport(QUrl::fromLocalFile(victim), true);
        // The wait stays inside the block, because the limit has to last until the worker has
        // given up.
        ASSERT_EVENTUALLY(!model->busy(), 10000);
    }
    EXPECT_TRUE(toasts.last().startsWith(QStringLiteral("导出失败："))) << toasts.last().toStdString();
    EXPECT_TRUE(model->exportReady());
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the backup of last year"));
    // Hidden files are listed too, so that a leftover under a dotted name would be noticed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("victim.velmor")});

    // With the limit lifted, the same package goes through without being exported again.
    model->saveExport(QUrl::fromLocalFile(victim), true);
    ASSERT_EVENTUALLY(!model->busy(), 10000);
    EXPECT_EQ(toasts.last(), QStringLiteral("已导出到 %1").arg(victim));
    // The package holds the photo and more, so it must be larger than the photo; the old text was
    // a few bytes.
    EXPECT_GT(QFileInfo(victim).size(), photo.size());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("victim.velmor")});
}

TEST_F(DataScreenTest, ALargeSaveShowsItsProgressAndOutlivesTheModel)
{
    // Random bytes keep the package as large as the image: several pieces of the copy.
    QByteArray photo(6 << 20, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(photo.data()), photo.size() / 4);
    writeDataFile(images + QStringLiteral("/big.jpg"), photo);
    addDocument(1, QStringLiteral("big.jpg"));

    QStringList shown;
    // The percentages pass while the copy runs, so they are collected as they are announced and
    // examined afterwards.
    QObject::connect(model.get(), &DataScreenModel::workingChanged, [&] { shown << model->working(); });
    const QString first = work.filePath(QStringLiteral("first.velmor"));
    exportTo(first, QStringLiteral("12345678"));
    EXPECT_EQ(toasts.last(), QStringLiteral("已导出到 %1").arg(first));
    const QRegularExpression percent(QStringLiteral("^正在导出… (\\d+)%$"));
    // One text below 100 is enough. Which percentages appear depends on the size of the pieces, so
    // none is named.
    const bool midway = std::any_of(shown.cbegin(), shown.cend(), [&](const QString &text) {
        const auto match = percent.match(text);
        return match.hasMatch() && match.captured(1).toInt() < 100;
    });
    EXPECT_TRUE(midway) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_GT(QFileInfo(first).size(), photo.size());

    // Quit while the copy runs: the worker finishes the file without the model.
    model->requestExport();
    ASSERT_EVENTUALLY(model->exportSheetOpen());
    model->startExport(true, QStringLiteral("12345678"));
    ASSERT_EVENTUALLY(model->exportReady());
    const QString second = work.filePath(QStringLiteral("second.velmor"));
    model->saveExport(QUrl::fromLocalFile(second));
    // The model goes right after the copy starts, while services and store stay. The worker
    // therefore must not rely on the model.
    model.reset();
    ASSERT_EVENTUALLY(QFile::exists(second)
                      && QDir::temp().entryList({QStringLiteral("ondrava-backup-*")}, QDir::Dirs).isEmpty());
    // Leaves time for anything still on its way to the destroyed model to arrive, so that a stray
    // call would show up in this test.
    QTest::qWait(50);
    // Both packages hold the same records and image under the same password, so equal sizes show
    // that the second copy is whole.
    EXPECT_EQ(QFileInfo(second).size(), QFileInfo(first).size());
}

TEST_F(DataScreenTest, PlainFilesRestoreOnlyWhenTheyAreBackups)
{
    addDocument(1);
    // `restored` decides three checks: whether the choice opens, whether document 1 is gone and
    // whether memory 3 has come.
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString toast;
        bool restored;
    };
    // The order matters: the real backup comes last because it replaces document 1, which the
    // cases before it expect to find untouched.
    const Case cases[] = {
        {"empty", {}, QStringLiteral("这不是岚朵的备份文件"), false},
        {"eight bytes", "VELMORB!", QStringLiteral("这不是岚朵的备份文件"), false},
        {"a package manifest", R"({"name":"x","version":"1.0.0"})", QStringLiteral("这不是岚朵的备份文件"), false},
        {"an empty object", "{}", QStringLiteral("这不是岚朵的备份文件"), false},
        {"a backup document",
         R"({"version":1,"documents":[],"memories":[{"id":3,"content":"m","category":"c","importance":1,"source":"s","createdAt":0,"updatedAt":0}]})",
         QStringLiteral("已恢复 0 份档案、1 条记忆"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = work.filePath(QStringLiteral("plain.json"));
        writeDataFile(path, c.bytes);
        toasts.shown.clear();
        model->pickFile(QUrl::fromLocalFile(path));
        // A file that is no backup is told apart before anything offers to replace the data.
        ASSERT_EVENTUALLY(model->restoreChoiceOpen() || !toasts.shown.isEmpty());
        EXPECT_EQ(model->restoreChoiceOpen(), c.restored);
        // Called in the refused cases too, where nothing is pending; the toast and the records
        // must stay as they were.
        model->restorePending(false);
        EXPECT_FALSE(model->restoreChoiceOpen());
        ASSERT_EVENTUALLY(!model->busy() && !toasts.shown.isEmpty());
        EXPECT_EQ(toasts.last(), c.toast);
        EXPECT_EQ(bool(store->document(1)), !c.restored);
        EXPECT_EQ(bool(store->memory(3)), c.restored);
    }
    // A file larger than any backup document is refused unread.
    const QString big = work.filePath(QStringLiteral("big.mp4"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Growing the file sets its length without writing content. One byte over the maximum is the
    // smallest size that must be refused.
    ASSERT_TRUE(f.resize(DataScreenModel::maxPlainFileBytes + 1));
    f.close();
    model->pickFile(QUrl::fromLocalFile(big));
    // No wait is needed: the size settles it before the call returns.
    EXPECT_FALSE(model->restoreChoiceOpen());
    EXPECT_EQ(toasts.last(), QStringLiteral("这不是岚朵的备份文件"));
}

TEST_F(DataScreenTest, RestoringOnlyHereLeavesTheCircleFirst)
{
    syncOn = true;
    const QByteArray doc = R"({"version":1,"memories":[]})";
    const QString path = work.filePath(QStringLiteral("plain.json"));
    writeDataFile(path, doc);
    model->pickFile(QUrl::fromLocalFile(path));
    ASSERT_EVENTUALLY(model->restoreChoiceOpen());
    // True restores on this device alone, which means leaving the circle first; the hook then
    // turns the flag off.
    model->restorePending(true);
    ASSERT_EVENTUALLY(!model->busy());
    EXPECT_EQ(leftSync, 1);
    EXPECT_FALSE(model->syncOn());

    // The first round left the circle, so sync is switched on again to give the second choice the
    // same start.
    syncOn = true;
    model->pickFile(QUrl::fromLocalFile(path));
    ASSERT_EVENTUALLY(model->restoreChoiceOpen());
    model->restorePending(false);
    ASSERT_EVENTUALLY(!model->busy());
    // Still the one departure from the first round: restoring for the whole circle stays in it.
    EXPECT_EQ(leftSync, 1);
}

TEST_F(DataScreenTest, ARestoreDropsTheFamilyAroundItAndTellsTheOtherDevicesOnlyWhileSyncing)
{
    const QByteArray doc =
        R"({"version":1,"memories":[{"id":3,"content":"m","category":"c","importance":1,"source":"s","createdAt":0,"updatedAt":0}]})";
    const QString path = work.filePath(QStringLiteral("plain.json"));
    writeDataFile(path, doc);
    for (const bool onlyHere : {false, true}) {
        SCOPED_TRACE(onlyHere);
        familySteps.clear();
        syncOn = true;
        // The restore replaces the records, so the family member is put in anew for each round.
        store->context().insert(std::make_shared<Person>(
            9, QStringLiteral("奶奶"), QString(), std::nullopt, std::nullopt, std::nullopt, QString(), QString(),
            QDateTime::currentDateTimeUtc(), QString(), QString(), QString(), QString(), false, QString()));
        store->person(9)->setScope(QStringLiteral("family"));
        // The first round leaves memory 3 in the store. Without its removal the schedule step of
        // the second would read restored=1.
        if (const auto memory = store->memory(3))
            store->context().remove(memory);
        ASSERT_TRUE(store->save());
        model->pickFile(QUrl::fromLocalFile(path));
        ASSERT_EVENTUALLY(model->restoreChoiceOpen());
        model->restorePending(onlyHere);
        ASSERT_EVENTUALLY(!model->busy());
        // Leaving the personal circle first means the user's other devices keep their family.
        QStringList expected{QStringLiteral("schedule wipe=%1 restored=0").arg(!onlyHere), QStringLiteral("apply restored=1")};
        if (onlyHere)
            expected.prepend(QStringLiteral("leave"));
        // Staying in the circle gives "schedule wipe=1 restored=0", then "apply restored=1".
        // Restoring only here puts "leave" in front and turns the wipe to 0. In both, the clear is
        // scheduled before the records are replaced and applied after.
        EXPECT_EQ(familySteps, expected);
    }
    // A file that is no backup leaves the family where it was.
    familySteps.clear();
    toasts.shown.clear();
    writeDataFile(path, "{}");
    model->pickFile(QUrl::fromLocalFile(path));
    // The toast is the end of the attempt here, as no choice opens that could be waited for.
    ASSERT_EVENTUALLY(!toasts.shown.isEmpty());
    EXPECT_FALSE(model->restoreChoiceOpen());
    EXPECT_TRUE(familySteps.isEmpty());
}

TEST_F(DataScreenTest, ClosingTheSheetsRemovesThePrivateCopies)
{
    const QString package = work.filePath(QStringLiteral("p.velmor"));
    exportTo(package, QStringLiteral("12345678"));
    // The folders present before the pick are the baseline for the comparisons below.
    const QStringList before = QDir::temp().entryList({QStringLiteral("ondrava-backup-*")}, QDir::Dirs);
    model->pickFile(QUrl::fromLocalFile(package));
    ASSERT_EVENTUALLY(model->passwordSheetOpen());
    // Picking a package adds one private folder, which the password sheet works from.
    EXPECT_EQ(QDir::temp().entryList({QStringLiteral("ondrava-backup-*")}, QDir::Dirs).size(), before.size() + 1);
    model->closePasswordSheet();
    // Compared without a wait: closing the sheet removes the copy before it returns.
    EXPECT_EQ(QDir::temp().entryList({QStringLiteral("ondrava-backup-*")}, QDir::Dirs), before);

    model->pickFile(QUrl::fromLocalFile(package));
    ASSERT_EVENTUALLY(model->passwordSheetOpen());
    // After unlocking, the preview still needs the copy for a restore, so closing the preview has
    // to clean up as well.
    model->unlock(QStringLiteral("12345678"));
    ASSERT_EVENTUALLY(model->previewOpen());
    model->closePreview();
    EXPECT_EQ(QDir::temp().entryList({QStringLiteral("ondrava-backup-*")}, QDir::Dirs), before);
    EXPECT_EQ(store->context().count<Document>(), 0);
}

// The package is copied on a worker: a file picked before that copy ends wins, and the
// superseded copy leaves nothing behind.
TEST_F(DataScreenTest, AFilePickedWhileAPackageIsCopiedWins)
{
    const QString package = work.filePath(QStringLiteral("p.velmor"));
    exportTo(package, QStringLiteral("12345678"));
    const QString plain = work.filePath(QStringLiteral("plain.json"));
    writeDataFile(plain, R"({"version":1,"memories":[]})");
    const QStringList before = QDir::temp().entryList({QStringLiteral("ondrava-backup-*")}, QDir::Dirs);
    model->pickFile(QUrl::fromLocalFile(package));
    // The package still has to be copied, so its sheet is not up yet; this is the gap the second
    // pick falls into.
    EXPECT_FALSE(model->passwordSheetOpen());
    model->pickFile(QUrl::fromLocalFile(plain));
    ASSERT_EVENTUALLY(model->restoreChoiceOpen());
    // The list has to return to the baseline, so the folder of the superseded copy must go even
    // though no sheet was opened for it.
    ASSERT_EVENTUALLY(QDir::temp().entryList({QStringLiteral("ondrava-backup-*")}, QDir::Dirs) == before);
    // Checked again once that folder is gone, when a late result could have opened the sheet over
    // the newer choice.
    EXPECT_FALSE(model->passwordSheetOpen());
    model->cancelPending();
}

TEST_F(DataScreenTest, TheWipeEmptiesTheStoreAndSaysHow)
{
    addDocument(1);
    writeDataFile(images + QStringLiteral("/a.jpg"), "photo");
    // False asks for a wipe everywhere. With sync off that amounts to this device, and the toast
    // says just that.
    model->wipe(false);
    ASSERT_EVENTUALLY(!model->busy());
    EXPECT_EQ(toasts.last(), QStringLiteral("已清除"));
    EXPECT_FALSE(store->document(1));
    // A wiped store is not bare: it holds four of these records, here and after the circle's own
    // erase.
    EXPECT_EQ(store->context().count<UserCard>(), 4);
    EXPECT_FALSE(QFile::exists(images + QStringLiteral("/a.jpg")));
    // The open conversation is among what was deleted, so a new one is asked for, once.
    EXPECT_EQ(newConversations, 1);
    EXPECT_EQ(replaced, 1);

    syncOn = true;
    familySteps.clear();
    // True leaves the circle as part of the wipe, which the different toast tells the user.
    model->wipe(true);
    ASSERT_EVENTUALLY(!model->busy());
    EXPECT_EQ(leftSync, 1);
    EXPECT_EQ(toasts.last(), QStringLiteral("已清除这台设备，并已退出同步"));
    // The family goes with the records; leaving first keeps it on the user's other devices.
    EXPECT_EQ(familySteps, (QStringList{QStringLiteral("schedule wipe=0 restored=0"), QStringLiteral("leave"),
                                        QStringLiteral("apply restored=0")}));

    // Erasing everywhere while syncing tells the other devices to drop the family's data too.
    familySteps.clear();
    syncOn = true;
    // The fixture sets no eraseEverywhere hook, so this wipe passes through the schedule and apply
    // hooks even with sync on.
    model->wipe(false);
    ASSERT_EVENTUALLY(!model->busy());
    EXPECT_EQ(familySteps, (QStringList{QStringLiteral("schedule wipe=1 restored=0"), QStringLiteral("apply restored=0")}));
}

// With sync on, wiping everywhere goes through the circle's own erase, which takes the family
// clear around it; wiping this device alone never does.
TEST_F(DataScreenTest, WipingEverywhereWhileSyncingIsTheCirclesErase)
{
    // Starts from the fixture's hooks and adds the circle's erase, so the counters and family
    // steps keep recording.
    BackupServices::Deps hooks = services->deps();
    int erases = 0;
    bool erasesSucceed = true;
    // The hook refers to locals of this test, so each flow started here is waited for before the
    // body ends. Like a real erase it deletes the records itself, and reports failure without
    // touching them.
    hooks.eraseEverywhere = [&]() -> QCoro::Task<bool> {
        ++erases;
        if (erasesSucceed)
            store->deleteAllRecords();
        co_return erasesSucceed;
    };
    // The model points at the services, so it goes before they are replaced.
    model.reset();
    services = std::make_unique<BackupServices>(std::move(hooks));
    model = std::make_unique<DataScreenModel>(services.get());
    syncOn = true;
    addDocument(1);
    // The failure comes first, while there is still a document whose survival can be checked.
    erasesSucceed = false;
    model->wipe(false);
    ASSERT_EVENTUALLY(!model->busy());
    EXPECT_EQ(toasts.last(), QStringLiteral("清除失败：记录没能删除，数据保持原样"));
    EXPECT_TRUE(store->document(1));

    erasesSucceed = true;
    model->wipe(false);
    ASSERT_EVENTUALLY(!model->busy());
    EXPECT_EQ(erases, 2);
    EXPECT_TRUE(familySteps.isEmpty()) << "the circle's erase clears the family itself";
    EXPECT_EQ(toasts.last(), QStringLiteral("已清除"));
    EXPECT_FALSE(store->document(1));
    EXPECT_EQ(store->context().count<UserCard>(), 4);
    // Erasing everywhere does not leave the circle.
    EXPECT_TRUE(syncOn);

    model->wipe(true);
    // The erase count stays at 2 and the departure count rises to 1: this device alone takes the
    // other path.
    ASSERT_EVENTUALLY(!model->busy());
    EXPECT_EQ(erases, 2);
    EXPECT_EQ(leftSync, 1);
}

TEST_F(DataScreenTest, TheExportSheetChecksThePasswords)
{
    ExportBackupSheetModel sheet;
    sheet.setServices(services.get());
    // The problem and its display are separate: a problem blocks the export at once, but is shown
    // only when the user has typed far enough for it to help.
    struct Case
    {
        QString password;
        QString confirm;
        QString problem;
        bool shown;
    };
    // Length is counted in characters as the user sees them. Eight Chinese characters pass,
    // although they are 24 bytes in UTF-8; seven thumbs with a skin tone fail, although they take
    // 28 UTF-16 units. Spaces count and are not trimmed: " 1234567 " has nine characters, and
    // would have seven without them.
    const Case cases[] = {
        {QString(), QString(), QStringLiteral("密码至少 8 位"), false},
        {QStringLiteral("1234567"), QStringLiteral("1234567"), QStringLiteral("密码至少 8 位"), true},
        // Still typing the first field: the mismatch waits for the second one.
        {QStringLiteral("12345678"), QString(), QStringLiteral("两次输入的密码不一样"), false},
        {QStringLiteral("12345678"), QStringLiteral("1234"), QStringLiteral("两次输入的密码不一样"), true},
        {QStringLiteral("12345678"), QStringLiteral("12345678"), QString(), false},
        {QStringLiteral("八个汉字八个汉字"), QStringLiteral("八个汉字八个汉字"), QString(), false},
        {QStringLiteral("👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽"), QStringLiteral("👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽"), QStringLiteral("密码至少 8 位"), true},
        {QStringLiteral(" 1234567 "), QStringLiteral(" 1234567 "), QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        sheet.setPassword(c.password);
        sheet.setConfirm(c.confirm);
        EXPECT_EQ(sheet.problem(), c.problem);
        EXPECT_EQ(sheet.showProblem(), c.shown);
        // The button follows the problem itself, not whether it is shown: an empty sheet shows
        // nothing and still cannot export.
        EXPECT_EQ(sheet.canExport(), c.problem.isEmpty());
    }
    writeDataFile(images + QStringLiteral("/a.jpg"), QByteArray(2048, 'a'));
    addDocument(1, QStringLiteral("a.jpg"));
    sheet.estimateSize();
    // Only the number of files is compared; the size in front of it also depends on the records.
    EXPECT_TRUE(sheet.sizeText().endsWith(QStringLiteral("，1 个文件"))) << sheet.sizeText().toStdString();
}

TEST_F(DataScreenTest, ThePreviewShowsOnlyCountsAboveZero)
{
    EncryptedBackup::Manifest m;
    // Two sections, one of them at zero, so a single row is expected until a file is listed.
    m.counts = {{QStringLiteral("people"), 2}, {QStringLiteral("assets"), 0}};
    QStringList labels;
    for (const QVariant &row : DataScreenModel::rowsOf(m))
        labels << row.toMap().value(QStringLiteral("label")).toString();
    EXPECT_EQ(labels, QStringList{QStringLiteral("亲友")});
    // The row for files follows the manifest's list, as the counts here have no entry for them:
    // one for people and one for files make two.
    m.files = {EncryptedBackup::FileEntry{}};
    EXPECT_EQ(DataScreenModel::rowsOf(m).size(), 2);
}

// Every view offscreen, light and dark, with its sheets open, and no QML warning.
TEST_F(DataScreenTest, TheScreenAndItsSheetsLoadCleanly)
{
    // A small wrapper that takes the model and the theme as properties from outside, so the same
    // text serves the four combinations below.
    const QByteArray qml = "import QtQuick\nimport Ondrava.Kit\nimport Ondrava.Backup\nItem {\n"
                           "required property DataScreenModel model\n"
                           "property bool dark: false\n"
                           "Component.onCompleted: Theme.dark = dark\n"
                           "DataScreen { objectName: \"view\"; anchors.fill: parent; model: parent.model }\n}\n";
    {
        // Compiled alone first, so that a mistake in the QML is reported with its own message and
        // not as a scene that failed to load. The engine goes at the end of the block.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent probe(&engine);
        probe.setData(qml, QUrl(QStringLiteral("qrc:/backup-test/Probe.qml")));
        ASSERT_FALSE(probe.isError()) << probe.errorString().toStdString();
    }
    // Exported once and picked again in each combination, since packing has nothing to do with the
    // look.
    const QString package = work.filePath(QStringLiteral("p.velmor"));
    exportTo(package, QStringLiteral("12345678"));
    for (const bool dark : {false, true}) {
        for (const bool sync : {false, true}) {
            SCOPED_TRACE(std::string(dark ? "dark" : "light") + (sync ? " sync" : ""));
            syncOn = sync;
            // The flag is a plain variable of the test, so the signal is what tells the model that
            // it changed.
            emit services->syncChanged();
            // Declared outside the scene's block, so that warnings given while the scene is torn
            // down are collected too.
            WarningCollector warnings;
            {
                OffscreenScene s(qml, QUrl(QStringLiteral("qrc:/backup-test/Scene.qml")),
                                 {{QStringLiteral("model"), QVariant::fromValue(model.get())},
                                  {QStringLiteral("dark"), dark}},
                                 QSize(720, 900));
                ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
                ASSERT_TRUE(s.find(QStringLiteral("backup-export")));
                model->requestExport();
                ASSERT_EVENTUALLY(model->exportSheetOpen());
                // The model's flag turns before the sheet is necessarily drawn, so the scene gets
                // a moment before its buttons are looked up.
                s.settle(40);
                EXPECT_TRUE(s.find(QStringLiteral("backup-export-go")));
                model->closeExportSheet();
                model->pickFile(QUrl::fromLocalFile(package));
                ASSERT_EVENTUALLY(model->passwordSheetOpen());
                s.settle(40);
                EXPECT_TRUE(s.find(QStringLiteral("backup-unlock")));
                model->unlock(QStringLiteral("12345678"));
                ASSERT_EVENTUALLY(model->previewOpen());
                s.settle(40);
                // With sync on, the preview has a button for restoring here alone; without it, a
                // single restore button.
                EXPECT_TRUE(s.find(sync ? QStringLiteral("backup-restore-here") : QStringLiteral("backup-restore")));
                model->closePreview();
                model->setConfirmWipe(true);
                s.settle(40);
                EXPECT_TRUE(s.find(QStringLiteral("choice-cancel")));
                // One confirmation is closed before the other opens, so each is drawn by itself.
                model->setConfirmWipe(false);
                model->setConfirmWipeEverywhere(true);
                s.settle(40);
                model->setConfirmWipeEverywhere(false);
                writeDataFile(work.filePath(QStringLiteral("x.json")), R"({"version":1,"memories":[]})");
                model->pickFile(QUrl::fromLocalFile(work.filePath(QStringLiteral("x.json"))));
                // The plain file brings up the remaining sheet, the choice of how to restore; it
                // is cancelled, so the records stay for the next round.
                ASSERT_EVENTUALLY(model->restoreChoiceOpen());
                s.settle(40);
                model->cancelPending();
                s.settle(40);
            }
            // Read after the scene is gone, so the check covers its loading, its sheets and its
            // end.
            EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
        }
    }
}
