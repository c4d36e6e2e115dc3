// Holds a store open in a data folder and opens the program's folder chooser (the one of the
// calendar and contacts folders) with a preset inside that folder, as the program's default
// folders are. The user then goes into the data folder itself. Prints where the chooser
// started and the locks this process holds on the store before and after the listing:
//   start <folder>
//   before <n>
//   after <n>
// With a third argument "choose" the user then chooses the data folder; the chooser says why it
// cannot be used and ends as a cancel:
//   refused <the sentence shown>
//   chosen <folder, or nothing>
// A widgets dialog needs a QApplication, which the test programs' shared main does not make.
#include "AppDataDirectory.h"
#include "AppDefaults.h"
#include "FolderAccess.h"
#include "PersistentStore.h"
#include "ProcessLocks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextStream>

#include <QCoroTask>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER SETTINGS_FILE [choose]\n", argv[0]);
        return 2;
    }
    const QString data = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(data);
    setAppDataDirectory(data);
    setAppDefaultsFile(QString::fromLocal8Bit(argv[2]));
    QTextStream out(stdout);

    const QString path = data + QStringLiteral("/Ondrava.store");
    QString error;
    const auto store = PersistentStore::open(path, {}, &error);
    if (!store) {
        std::fprintf(stderr, "no store: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 pid = QCoreApplication::applicationPid();
    const int before = heldLocks(pid, storeFiles(path));

    DialogFolderChooser chooser;
    auto choosing = chooser.chooseFolder(QStringLiteral("选择日历文件夹"), data + QStringLiteral("/calendars"));
    QFileDialog *dialog = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<QFileDialog *>(widget))
            dialog = found;
    if (!dialog) {
        std::fprintf(stderr, "no dialog\n");
        return 1;
    }
    out << "start " << dialog->directory().absolutePath() << Qt::endl;
    out << "before " << before << Qt::endl;

    // The user goes into the data folder; its listing (names, icons, types) is made on the
    // dialog's own thread, shortly after.
    dialog->setDirectory(data);
    auto *model = dialog->findChild<QFileSystemModel *>();
    bool loaded = false;
    if (model)
        QObject::connect(model, &QFileSystemModel::directoryLoaded, [&](const QString &folder) {
            loaded = loaded || QDir(folder) == QDir(data);
        });
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500 || (!loaded && clock.elapsed() < 5000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    out << "after " << heldLocks(pid, storeFiles(path)) << Qt::endl;
    if (argc < 4 || qstrcmp(argv[3], "choose") != 0) {
        dialog->reject();
        QCoreApplication::processEvents();
        return 0;
    }

    QMetaObject::invokeMethod(dialog, "accept");
    QMessageBox *box = nullptr;
    clock.restart();
    while (!box && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<QMessageBox *>(widget); found && found->isVisible())
                box = found;
    }
    if (!box) {
        std::fprintf(stderr, "no refusal shown\n");
        return 1;
    }
    out << "refused " << box->text() << Qt::endl;
    if (!box->buttons().isEmpty())
        box->buttons().constFirst()->click();
    const std::optional<QString> chosen = QCoro::waitFor(std::move(choosing));
    out << "chosen " << chosen.value_or(QString()) << Qt::endl;
    return 0;
}
