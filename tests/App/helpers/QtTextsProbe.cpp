// Qt's own texts where the program shows them, in the language the environment asks for: the
// box the program shows when it cannot start, and the folder chooser once the interface
// language is set as the main window sets it. Prints one line each:
//   button <text>     each button of the start box
//   type <text>       the folder chooser's type column for a folder
// Widgets need a QApplication, which the test programs' shared main does not make.
#include "AppLanguage.h"
#include "FolderAccess.h"
#include "KitLanguage.h"
#include "StartFailureBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    QTextStream out(stdout);

    {
        auto box = startFailureBox(QStringLiteral("无法打开记录库"), QStringLiteral("database disk image is malformed"));
        box->show();
        QCoreApplication::processEvents();
        for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
            out << "button " << button->text() << Qt::endl;
        box->close();
    }

    // The folder holds one folder; the chooser lists it.
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir(folder).mkpath(QStringLiteral("日历"));
    setKitLanguage(currentLanguage());
    DialogFolderChooser chooser;
    auto choosing = chooser.chooseFolder(QStringLiteral("选择日历文件夹"), folder);
    QFileDialog *dialog = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<QFileDialog *>(widget))
            dialog = found;
    auto *model = dialog ? dialog->findChild<QFileSystemModel *>() : nullptr;
    if (!model) {
        std::fprintf(stderr, "no dialog\n");
        return 1;
    }
    dialog->setDirectory(folder);
    const QString listed = QDir(folder).filePath(QStringLiteral("日历"));
    QElapsedTimer clock;
    clock.start();
    while (!model->index(listed).isValid() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QModelIndex name = model->index(listed);
    out << "type " << model->data(name.siblingAtColumn(2)).toString() << Qt::endl;
    dialog->reject();
    QCoreApplication::processEvents();
    return 0;
}
