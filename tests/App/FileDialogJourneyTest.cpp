// The file dialogs of the real window: each opens (the desktop's chooser, or Qt's own where the
// desktop has none), takes the file the user chose and does its job; one that cannot open
// says so.
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "TestSettings.h"
#include "DataStore.h"
#include "DialogFolder.h"
#include "Document.h"
#include "ExpenseRecord.h"
#include "FamilyInvite.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "SidebarNavigation.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "Note.h"
#include "OndravaApplication.h"
#include "PairQR.h"
#include "StandInAuthenticator.h"
#include "Toaster.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QUrl>
#include <QUuid>
#include <iostream>

using namespace Journey;

namespace {

class FileDialogJourneyTest : public InMemoryAppTest
{
protected:
    void SetUp() override
    {
        start();
    }
    void start()
    {
        // The owner proves who they are before a backup is written.
        AppContainer::Deps environment;
        environment.ownerAuthenticator = owner;
        auto container = onboarded(inMemoryContainer(environment));
        ASSERT_TRUE(container);
        store = &container->store();
        app = std::make_unique<OndravaApplication>(std::move(container), nullptr);
        window = activeMainWindow(*app);
        ASSERT_NE(window, nullptr);
    }
    void stop()
    {
        if (window)
            window->close();
        window = nullptr;
        app.reset();
    }
    void TearDown() override
    {
        stop();
        EXPECT_TRUE(noWarnings(warnings));
    }

    QQuickItem *waitShown(const QString &name, int ms = 5000)
    {
        QQuickItem *item = nullptr;
        (void)QTest::qWaitFor([&] { return (item = shown(window, name)) != nullptr; }, ms);
        return item;
    }
    // The file dialog of that name once it is open.
    QObject *openDialog(const QString &name)
    {
        QObject *dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            dialog = window->findChild<QObject *>(name);
            return dialog && dialog->property("visible").toBool();
        }, 3000);
        return dialog && dialog->property("visible").toBool() ? dialog : nullptr;
    }
    // What the user does in the open dialog: goes to the file's folder, picks the file and
    // confirms. The dialog is Qt's own here (the test display has no desktop chooser).
    void choose(QObject *, const QString &file)
    {
        QObject *impl = nullptr;
        for (QObject *object : window->findChildren<QObject *>())
            if (object->inherits("QQuickFileDialogImpl") && object->property("visible").toBool())
                impl = object;
        ASSERT_NE(impl, nullptr) << "no file dialog on screen";
        impl->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
        impl->setProperty("selectedFile", QUrl::fromLocalFile(file));
        QMetaObject::invokeMethod(impl, "accept");
        QCoreApplication::processEvents();
    }

    std::shared_ptr<StandInAuthenticator> owner = std::make_shared<StandInAuthenticator>();
    LanguageOverride chinese{QStringLiteral("zh")};
    WarningCollector warnings;
    DataStore *store = nullptr;
    std::unique_ptr<OndravaApplication> app;
    QQuickWindow *window = nullptr;
};

std::shared_ptr<Note> note(qint64 id, const QString &title)
{
    const QDateTime now = QDateTime::currentDateTime();
    auto made = std::make_shared<Note>(id, title, QString(), QString(), false, now, now);
    made->setUid(QUuid::createUuid().toString(QUuid::WithoutBraces));
    return made;
}

} // namespace

// A bill chosen in the data sources' file dialog is read and its rows become expenses.
TEST_F(FileDialogJourneyTest, AStatementPickedInItsDialogIsImported)
{
    QFile bill(env.path("bill.csv"));
    ASSERT_TRUE(bill.open(QIODevice::WriteOnly));
    bill.write("交易时间,交易对方,商品,收/支,金额(元)\n2026-12-01 12:00:00,食堂,午饭,支出,¥23.50\n");
    bill.close();

    app->screens().navigator()->goTo(QStringLiteral("dataSources"));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("source-import-bill"))));
    QObject *dialog = openDialog(QStringLiteral("bill-file-dialog"));
    ASSERT_NE(dialog, nullptr);
    choose(dialog, bill.fileName());
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("statement-import"))));
    ASSERT_EVENTUALLY(store->all<ExpenseRecord>().size() == 1, 3000);
}

// A backup is exported through the save dialog into the chosen file, then restored from it
// through the open dialog: a note written in between is gone again.
TEST_F(FileDialogJourneyTest, ABackupIsExportedAndRestoredThroughTheDialogs)
{
    store->context().insert(note(1, QStringLiteral("备份前")));
    ASSERT_TRUE(store->save());
    const QString target = env.path("backup.velmor");
    // The save dialog opens where the last dialog was left.
    appDefaults().setValue(QString::fromLatin1(DialogFolder::lastKey), QFileInfo(target).absolutePath());

    app->screens().navigator()->goTo(QStringLiteral("data"));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("backup-export"))));
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("field-设置导入 / 导出密码")), QStringLiteral("correct horse")));
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("field-再输一次")), QStringLiteral("correct horse")));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("backup-export-go"))));
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("field-文件名"), 20000), QFileInfo(target).fileName()));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("save-chooser-save"))));
    QObject *save = window->findChild<QObject *>(QStringLiteral("export-file-dialog"));
    ASSERT_NE(save, nullptr);
    ASSERT_EVENTUALLY(QFile(target).size() > 0, 5000);

    store->context().insert(note(2, QStringLiteral("备份后")));
    ASSERT_TRUE(store->save());
    ASSERT_EQ(store->all<Note>().size(), 2);

    // The rows take taps again once the export has finished.
    QObject *data = app->screens().property("dataScreen").value<QObject *>();
    ASSERT_NE(data, nullptr);
    ASSERT_EVENTUALLY(!data->property("busy").toBool() && !save->property("presented").toBool(), 5000);
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("backup-import"))));
    QObject *open = openDialog(QStringLiteral("restore-file-dialog"));
    ASSERT_NE(open, nullptr);
    choose(open, target);
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("field-备份密码")), QStringLiteral("correct horse")));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("backup-unlock"))));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("backup-restore"))));
    if (QQuickItem *confirm = waitShown(QStringLiteral("restore-choice"))) {
        ASSERT_TRUE(click(window, findVisibleItem(confirm, QStringLiteral("choice-0"))));
    }
    ASSERT_EVENTUALLY(store->all<Note>().size() == 1, 20000);
    EXPECT_EQ(store->all<Note>().constFirst()->title(), QStringLiteral("备份前"));
}

// A photo of a document comes from the image dialog into the document's strip.
TEST_F(FileDialogJourneyTest, ADocumentPhotoIsPickedInTheImageDialog)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString file = env.path("passport.png");
    ASSERT_TRUE(picture.save(file));

    app->screens().navigator()->goTo(QStringLiteral("doc"), 0);
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("photo-add"))));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("image-source-file"))));
    QObject *dialog = openDialog(QStringLiteral("image-file-dialog"));
    ASSERT_NE(dialog, nullptr);
    choose(dialog, file);
    ASSERT_NE(waitShown(QStringLiteral("photo-0")), nullptr);

    // The next photo is asked for and picked the same way.
    picture.fill(Qt::darkBlue);
    const QString second = env.path("visa.png");
    ASSERT_TRUE(picture.save(second));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("photo-add"))));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("image-source-file"))));
    dialog = openDialog(QStringLiteral("image-file-dialog"));
    ASSERT_NE(dialog, nullptr);
    choose(dialog, second);
    ASSERT_NE(waitShown(QStringLiteral("photo-1")), nullptr);
}

// A picture of a family's QR code chosen in the pairing dialog is read: the join screen asks
// whether to join that family.
TEST_F(FileDialogJourneyTest, AQRCodePictureIsPickedInThePairingDialog)
{
    const QImage code = PairQR::makeImage(FamilyInviteRoute::link(QByteArray(32, '\x04'), QStringLiteral("熊家")));
    ASSERT_FALSE(code.isNull());
    QImage picture(code.width() + 80, code.height() + 80, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).drawImage(40, 40, code);
    const QString file = env.path("code.png");
    ASSERT_TRUE(picture.save(file));

    // The join screen sits behind the sign-in gate: an account is signed in.
    stop();
    appDefaults().setValue(QStringLiteral("cloud.email"), QStringLiteral("xiong@example.com"));
    start();
    ASSERT_NE(window, nullptr);
    app->screens().navigator()->goTo(QStringLiteral("familyJoin"));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("pair-scan-picture"))));
    QObject *dialog = openDialog(QStringLiteral("pair-scan-file-dialog"));
    ASSERT_NE(dialog, nullptr);
    choose(dialog, file);
    // The alert is a popup: it hangs off the screen's object, not the window's items.
    QObject *confirm = nullptr;
    ASSERT_EVENTUALLY((confirm = window->findChild<QObject *>(QStringLiteral("family-join-confirm")))
                          && confirm->property("visible").toBool(),
                      3000)
        << app->container().toaster().messageValue().toString().toStdString();
    EXPECT_TRUE(confirm->property("title").toString().contains(QStringLiteral("熊家")));
}
