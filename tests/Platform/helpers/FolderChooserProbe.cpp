// Holds a store open in a data folder and opens the program's folder chooser (the one of the
// calendar and contacts folders) with a preset inside that folder, as the program's default
// folders are. The user then goes into the data folder itself. Prints where the chooser
// started and the locks this process holds on the store before and after the listing:
//   start <folder>
//   before <n>
//   after <n>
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
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER SETTINGS_FILE\n", argv[0]);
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
    dialog->reject();
    QCoreApplication::processEvents();
    return 0;
}
