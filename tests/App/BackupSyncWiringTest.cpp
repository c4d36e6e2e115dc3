// A restore on one device of a circle, through the data screen of real containers kept in
// step by the project's relay on 127.0.0.1.
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppDefaults.h"
#include "BackupData.h"
#include "BackupServices.h"
#include "DataScreenModel.h"
#include "DataStore.h"
#include "Eventually.h"
#include "MainWindowShell.h"
#include "Note.h"
#include "RecordNumbers.h"
#include "OndravaApplication.h"
#include "SyncEngine.h"
#include "RelayDevicesTest.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace {

class BackupSyncWiringTest : public RelayDevicesTest
{
protected:
    static qint64 addNote(DataStore &store, const QString &title)
    {
        auto note = std::make_shared<Note>(Note::RebuildTag{});
        note->setId(nextRecordNumber<Note>());
        note->setTitle(title);
        store.context().insert(note);
        return note->id();
    }

    static QStringList titles(DataStore &store)
    {
        QStringList out;
        for (const auto &note : store.context().fetch<Note>())
            out << note->title();
        std::sort(out.begin(), out.end());
        return out;
    }

    // A plain backup of the store as it is now, written where the data screen can pick it.
    QString backupOf(DataStore &store, const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(BackupData::encode(BackupData::snapshot(store, false)));
        return path;
    }

    static void restore(OndravaApplication &app, const QString &path, bool onlyThisDevice)
    {
        auto *screen = qobject_cast<DataScreenModel *>(app.screens().dataScreen());
        ASSERT_NE(screen, nullptr);
        screen->pickFile(QUrl::fromLocalFile(path));
        ASSERT_EVENTUALLY(screen->restoreChoiceOpen());
        screen->restorePending(onlyThisDevice);
        ASSERT_EVENTUALLY(!screen->busy());
    }

    // A refresh that finds its engine in the save's own debounced pass only asks for another
    // pass: the devices sync in turn until both engines are idle, then once more.
    static void syncInTurn(OndravaApplication &first, OndravaApplication &second)
    {
        for (int round = 0; round < 2; ++round) {
            QCoro::waitFor(first.container().periodicRefresh());
            QCoro::waitFor(second.container().periodicRefresh());
            ASSERT_EVENTUALLY(!first.container().syncEngine().isSyncing()
                              && !second.container().syncEngine().isSyncing());
        }
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(BackupSyncWiringTest, ARestoreReachesEveryDeviceOrOnlyThisOne)
{
    auto a = device();
    auto b = device();
    DataStore &storeA = a->container().store();
    DataStore &storeB = b->container().store();
    SyncEngine &engineA = a->container().syncEngine();
    SyncEngine &engineB = b->container().syncEngine();

    const qint64 first = addNote(storeA, QStringLiteral("甲"));
    addNote(storeA, QStringLiteral("乙"));
    ASSERT_TRUE(storeA.save());
    ASSERT_TRUE(run(engineA.enable()));
    ASSERT_TRUE(engineA.admit(engineB.device(), *engineB.deviceKeys()->signingPublicKey(), {}));
    ASSERT_TRUE(run(engineB.join(*engineA.keys(), true, engineA.ownAnchor())));
    const QString older = backupOf(storeA, QStringLiteral("older.json"));

    // Later edits on the first device reach the second.
    storeA.first<Note>(Note::q(Note::f_id) == first)->setTitle(QStringLiteral("甲改"));
    addNote(storeA, QStringLiteral("丙"));
    ASSERT_TRUE(storeA.save());
    syncInTurn(*a, *b);
    ASSERT_EQ(titles(storeB), (QStringList{QStringLiteral("丙"), QStringLiteral("乙"), QStringLiteral("甲改")}));
    const QString newer = backupOf(storeB, QStringLiteral("newer.json"));

    // Restoring the older backup to every device: the circle stays and takes the backup's
    // records, the edit and the later note go everywhere.
    restore(*a, older, false);
    EXPECT_TRUE(engineA.isEnabled());
    EXPECT_EQ(titles(storeA), (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));
    syncInTurn(*a, *b);
    EXPECT_EQ(engineA.lastError(), QString());
    EXPECT_EQ(engineB.lastError(), QString());
    EXPECT_EQ(titles(storeB), (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));

    // Restoring only here: this device leaves first, the circle keeps what it had.
    restore(*b, newer, true);
    EXPECT_FALSE(engineB.isEnabled());
    EXPECT_EQ(titles(storeB), (QStringList{QStringLiteral("丙"), QStringLiteral("乙"), QStringLiteral("甲改")}));
    syncInTurn(*b, *a);
    EXPECT_TRUE(engineA.isEnabled());
    EXPECT_EQ(titles(storeA), (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));
}
