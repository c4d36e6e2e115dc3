#include "FolderAccess.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

int FolderAccess::status(const QString &path, bool writable)
{
    if (path.isEmpty())
        return notDetermined;
    const QFileInfo info(path);
    if (!info.exists())
        return notDetermined;
    if (!info.isDir() || !info.isReadable() || !info.isExecutable() || (writable && !info.isWritable()))
        return denied;
    return granted;
}

QCoro::Task<std::optional<QString>> NullFolderChooser::chooseFolder(QString, QString)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> DialogFolderChooser::chooseFolder(QString title, QString preset)
{
    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, title, preset);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->open();
    const auto result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.constFirst();
}
