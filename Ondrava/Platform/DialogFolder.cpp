#include "DialogFolder.h"

#include "AppDefaults.h"
#include "ChosenFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The path made absolute and clean, its links followed where it exists.
QString resolved(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The folder itself, or a file's folder; empty when neither exists or it is the data folder's.
QString usableFolder(const QString &path)
{
    if (path.trimmed().isEmpty())
        return {};
    QFileInfo info(path);
    if (!info.isDir())
        info = QFileInfo(info.absolutePath());
    if (!info.isDir() || ChosenFiles::inDataFolder(info.absoluteFilePath()))
        return {};
    return resolved(info.absoluteFilePath());
}

} // namespace

QString DialogFolder::start(const QString &preset)
{
    if (const QString folder = usableFolder(preset); !folder.isEmpty())
        return folder;
    if (const QString last = usableFolder(appDefaults().string(QString::fromLatin1(lastKey))); !last.isEmpty())
        return last;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (QFileInfo(downloads).isDir() && !ChosenFiles::inDataFolder(downloads))
        return resolved(downloads);
    return QDir::homePath();
}

void DialogFolder::remember(const QString &chosen)
{
    if (const QString folder = usableFolder(chosen); !folder.isEmpty())
        appDefaults().setValue(QString::fromLatin1(lastKey), folder);
}
