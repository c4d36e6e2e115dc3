#include "AppDataDirectory.h"

#include "OwnerOnly.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString &overridePath()
{
    static QString path;
    return path;
}
} // namespace

QString appDataDirectory()
{
    QString path = overridePath();
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Records, keys' companions and pictures: no other user of the machine looks in.
    OwnerOnly::folder(path);
    return path;
}

void setAppDataDirectory(const QString &path)
{
    overridePath() = path;
}
