#include "FolderAccess.h"

#include "ChosenFiles.h"
#include "DialogFolder.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>

namespace {

// Icons and types from names alone. Qt's own provider reads a file's first bytes when its name
// does not tell the type, which opens and closes every such file the dialog lists; for a
// SQLite file of this process (the store) that close drops the store's locks.
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override
    {
        return QFileIconProvider::icon(info.isDir() ? QFileIconProvider::Folder : QFileIconProvider::File);
    }
    QString type(const QFileInfo &info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
};

} // namespace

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

QCoro::Task<std::optional<QString>> FolderChooser::chooseFolder(QString title, QString preset)
{
    QCoro::Task<std::optional<QString>> asking = askFolder(title, preset);
    const std::optional<QString> chosen = co_await asking;
    if (!chosen)
        co_return std::nullopt;
    const QString refusal = ChosenFiles::folderRefusal(*chosen);
    if (refusal.isEmpty())
        co_return chosen;
    QCoro::Task<void> telling = tellRefusal(title, refusal);
    co_await telling;
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> NullFolderChooser::askFolder(QString, QString)
{
    co_return std::nullopt;
}

QCoro::Task<void> NullFolderChooser::tellRefusal(QString, QString)
{
    co_return;
}

QCoro::Task<std::optional<QString>> DialogFolderChooser::askFolder(QString title, QString preset)
{
    // Kept for the process: a dialog's listing thread may still ask it while the dialog goes.
    static auto *const icons = new NameOnlyIconProvider;
    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, title, DialogFolder::start(preset));
    dialog->setIconProvider(icons);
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
    DialogFolder::remember(chosen.constFirst());
    co_return chosen.constFirst();
}

QCoro::Task<void> DialogFolderChooser::tellRefusal(QString title, QString text)
{
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Warning, title, text);
    box->setObjectName(QStringLiteral("folder-refusal"));
    // Qt's own button texts are English here.
    box->addButton(QCoreApplication::translate("ChosenFiles", "知道了"), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    co_await qCoro(box.data(), &QDialog::finished);
}
