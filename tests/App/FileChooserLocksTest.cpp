// Every file dialog of the real window over a data folder holding the open store: each starts
// in a folder that exists, outside the data folder and the working directory, and listing the
// data folder when the user goes there keeps every lock SQLite holds on the store (the locks of
// a process go with the first close of any descriptor of the file, whoever opened it).
#include "AppCommands.h"
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "DataStore.h"
#include "FilingSheets.h"
#include "ChosenFiles.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "ProcessLocks.h"
#include "StandInAuthenticator.h"
#include "Toaster.h"
#include "UserPreferences.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QFileInfo>
#include <QUrl>

#include <functional>

using namespace Journey;

namespace {

class FileChooserLocksTest : public MainWindowJourney
{
protected:
    void SetUp() override
    {
        MainWindowJourney::SetUp();
        // The pairing screen with its picture dialog sits behind the sign-in gate.
        appDefaults().setValue(QStringLiteral("cloud.email"), QStringLiteral("xiong@example.com"));
        AppContainer::Deps environment;
        environment.ownerAuthenticator = std::make_shared<StandInAuthenticator>();
        auto container = fileStoreContainer(environment);
        ASSERT_TRUE(container);
        ASSERT_NO_FATAL_FAILURE(open(onboarded(std::move(container))));
    }

    // Qt's own dialog on screen (the test display has no desktop chooser).
    QObject *shownDialog() const
    {
        for (QObject *object : window->findChildren<QObject *>())
            if (object->inherits("QQuickFileDialogImpl") && object->property("visible").toBool())
                return object;
        return nullptr;
    }
    static int storeLocks()
    {
        return heldLocks(QCoreApplication::applicationPid(), storeFiles(DataStore::defaultPath()));
    }
    // The texts the dialog's footer shows: its labels and buttons.
    static QStringList footerTexts(QObject *dialog)
    {
        QStringList texts;
        const auto walk = [&](auto &self, QQuickItem *at) -> void {
            if (!at || !at->isVisible())
                return;
            if (const QString text = at->property("text").toString(); !text.isEmpty())
                texts << text;
            for (QQuickItem *child : at->childItems())
                self(self, child);
        };
        walk(walk, dialog->property("footer").value<QQuickItem *>());
        return texts;
    }

    // Opens the dialog as the user does, checks where it starts, goes into the data folder and
    // waits for the listing, checks the locks, and cancels.
    void checkDialog(const char *name, const std::function<void()> &open)
    {
        SCOPED_TRACE(name);
        const int before = storeLocks();
        ASSERT_GT(before, 0);
        open();
        QObject *dialog = nullptr;
        ASSERT_EVENTUALLY((dialog = shownDialog()) != nullptr, 20000);
        const QString start = dialog->property("currentFolder").toUrl().toLocalFile();
        EXPECT_TRUE(QFileInfo(start).isDir()) << start.toStdString();
        EXPECT_FALSE(ChosenFiles::inDataFolder(start)) << start.toStdString();
        EXPECT_NE(QDir::cleanPath(start), QDir::cleanPath(QDir::currentPath()));
        EXPECT_FALSE(footerTexts(dialog).contains(QStringLiteral("Filter")));

        const QString data = QFileInfo(DataStore::defaultPath()).absolutePath();
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(data));
        const auto listed = [&] {
            for (QObject *object : dialog->findChildren<QObject *>())
                if (object->inherits("QQuickFolderListModel")
                    && QDir(object->property("folder").toUrl().toLocalFile()) == QDir(data)
                    && object->property("count").toInt() > 0)
                    return true;
            return false;
        };
        ASSERT_EVENTUALLY(listed(), 5000);
        // The listing reads the folder on a thread of its own; it has had its turn once the
        // rows are made.
        QTest::qWait(300);
        EXPECT_EQ(storeLocks(), before);
        QMetaObject::invokeMethod(dialog, "reject");
        ASSERT_EVENTUALLY(!dialog->property("visible").toBool(), 3000);
    }

    LanguageOverride chinese{QStringLiteral("zh")};
};

} // namespace

TEST_F(FileChooserLocksTest, EveryDialogStartsElsewhereAndListingTheStoreKeepsItsLocks)
{
    Navigator &navigator = *app->screens().navigator();
    checkDialog("statement", [&] {
        navigator.goTo(QStringLiteral("dataSources"));
        ASSERT_TRUE(click(window, waitShown(QStringLiteral("source-import-bill"))));
    });
    checkDialog("restore", [&] {
        navigator.goTo(QStringLiteral("data"));
        ASSERT_TRUE(click(window, waitShown(QStringLiteral("backup-import"))));
    });
    checkDialog("picture", [&] {
        navigator.goTo(QStringLiteral("doc"), 0);
        ASSERT_TRUE(click(window, waitShown(QStringLiteral("photo-add"))));
        ASSERT_TRUE(click(window, waitShown(QStringLiteral("image-source-file"))));
    });
    checkDialog("pairing picture", [&] {
        navigator.goTo(QStringLiteral("familyJoin"));
        ASSERT_TRUE(click(window, waitShown(QStringLiteral("pair-scan-picture"))));
    });
}

// The open dialog speaks the interface's Chinese: its buttons and labels are translated.
TEST_F(FileChooserLocksTest, TheOpenDialogSpeaksChinese)
{
    app->screens().navigator()->goTo(QStringLiteral("data"));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("backup-import"))));
    QObject *dialog = nullptr;
    ASSERT_EVENTUALLY((dialog = shownDialog()) != nullptr, 20000);
    const QStringList texts = footerTexts(dialog);
    EXPECT_TRUE(texts.contains(QStringLiteral("打开"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("取消"))) << texts.join(u'|').toStdString();
    for (const char *english : {"Save", "Open", "File name", "Filter", "Cancel", "All Files (*)"})
        EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << english;
    QMetaObject::invokeMethod(dialog, "reject");
}

// Each of the store's files picked in each dialog that reads a file: refused with the reason
// before anything opens it, so every lock SQLite holds stays, and nothing of the reader's
// follows (no password sheet, no statement, no picture, no invitation).
TEST_F(FileChooserLocksTest, EveryReaderRefusesTheStoresFilesUnopened)
{
    Navigator &navigator = *app->screens().navigator();
    const QString data = QFileInfo(DataStore::defaultPath()).absolutePath();
    const QStringList picks = {DataStore::defaultPath(), DataStore::defaultPath() + QStringLiteral("-wal"),
                               DataStore::defaultPath() + QStringLiteral("-shm"),
                               QDir(data).filePath(QStringLiteral("sync.sqlite"))};
    QStringList held = storeFiles(DataStore::defaultPath()) + storeFiles(picks.last());
    for (const QString &file : picks)
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    struct Chooser
    {
        const char *name;
        std::function<void()> open;
        std::function<bool()> followed; // whether the reader went on with the file
    };
    const std::vector<Chooser> choosers = {
        {"restore",
         [&] {
             navigator.goTo(QStringLiteral("data"));
             ASSERT_TRUE(click(window, waitShown(QStringLiteral("backup-import"))));
         },
         [&] { return shown(window, QStringLiteral("field-备份密码")) || shown(window, QStringLiteral("restore-choice")); }},
        {"statement",
         [&] {
             navigator.goTo(QStringLiteral("dataSources"));
             ASSERT_TRUE(click(window, waitShown(QStringLiteral("source-import-bill"))));
         },
         [&] { return shown(window, QStringLiteral("statement-import")) != nullptr; }},
        {"document picture",
         [&] {
             navigator.goTo(QStringLiteral("doc"), 0);
             ASSERT_TRUE(click(window, waitShown(QStringLiteral("photo-add"))));
             ASSERT_TRUE(click(window, waitShown(QStringLiteral("image-source-file"))));
         },
         [&] { return shown(window, QStringLiteral("photo-0")) != nullptr; }},
        {"chat picture",
         [&] {
             if (!shown(window, QStringLiteral("chat-photo")))
                 app->commands().toggleChat();
             ASSERT_TRUE(click(window, waitShown(QStringLiteral("chat-photo"))));
             ASSERT_TRUE(click(window, waitShown(QStringLiteral("image-source-file"))));
         },
         [&] { return shown(window, QStringLiteral("chat-draft-image")) != nullptr; }},
        {"pairing picture",
         [&] {
             navigator.goTo(QStringLiteral("familyJoin"));
             ASSERT_TRUE(click(window, waitShown(QStringLiteral("pair-scan-picture"))));
         },
         [&] {
             QObject *confirm = window->findChild<QObject *>(QStringLiteral("family-join-confirm"));
             return confirm && confirm->property("visible").toBool();
         }},
    };
    Toaster &toaster = app->container().toaster();
    // Each file in turn through every dialog: each dialog's screen is made anew between picks.
    for (const QString &file : picks) {
        for (const Chooser &chooser : choosers) {
            SCOPED_TRACE(std::string(chooser.name) + " " + QFileInfo(file).fileName().toStdString());
            const int before = heldLocks(QCoreApplication::applicationPid(), held);
            ASSERT_GT(before, 0);
            toaster.setMessage(std::nullopt);
            ASSERT_NO_FATAL_FAILURE(chooser.open());
            QObject *dialog = nullptr;
            ASSERT_EVENTUALLY((dialog = shownDialog()) != nullptr, 20000);
            dialog->setProperty("currentFolder", QUrl::fromLocalFile(data));
            dialog->setProperty("selectedFile", QUrl::fromLocalFile(file));
            QMetaObject::invokeMethod(dialog, "accept");
            ASSERT_EVENTUALLY(toaster.message().has_value(), 3000);
            EXPECT_TRUE(toaster.message()->contains(QStringLiteral("数据文件夹"))) << toaster.message()->toStdString();
            QTest::qWait(200);
            EXPECT_FALSE(chooser.followed());
            EXPECT_EQ(heldLocks(QCoreApplication::applicationPid(), held), before);
        }
    }
}

// The store's file dropped on the window, handed over at start or by another instance, pasted
// into the chat: refused with the reason, unopened, every lock kept.
TEST_F(FileChooserLocksTest, EveryOtherDoorRefusesTheStoresFilesUnopened)
{
    const QString store = DataStore::defaultPath();
    const QStringList held = storeFiles(store);
    Toaster &toaster = app->container().toaster();
    FilingSheets *filing = app->screens().filing();
    ASSERT_NE(filing, nullptr);
    const auto refused = [&](const char *door, const std::function<void()> &hand) {
        SCOPED_TRACE(door);
        const int before = heldLocks(QCoreApplication::applicationPid(), held);
        ASSERT_GT(before, 0);
        toaster.setMessage(std::nullopt);
        hand();
        ASSERT_EVENTUALLY(toaster.message().has_value(), 3000);
        EXPECT_TRUE(toaster.message()->contains(QStringLiteral("数据文件夹"))) << toaster.message()->toStdString();
        QTest::qWait(200);
        EXPECT_EQ(heldLocks(QCoreApplication::applicationPid(), held), before);
        EXPECT_EQ(filing->working(), QString());
    };
    refused("window drop", [&] { filing->fileUrls({QUrl::fromLocalFile(store)}); });
    refused("text file dropped", [&] {
        const QString link = env.path(QStringLiteral("trip.txt"));
        ASSERT_TRUE(QFile::link(store, link));
        filing->fileUrls({QUrl::fromLocalFile(link)});
    });
    refused("opened with the program", [&] { app->openFiles({store}); });
    refused("pasted into the chat", [&] {
        app->commands().toggleChat();
        QQuickItem *field = waitShown(QStringLiteral("问点什么，或让我帮你做点什么"));
        ASSERT_TRUE(click(window, field));
        auto *copied = new QMimeData;
        copied->setUrls({QUrl::fromLocalFile(store)});
        QGuiApplication::clipboard()->setMimeData(copied);
        QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    });
    EXPECT_EQ(shown(window, QStringLiteral("chat-draft-image")), nullptr);
}
