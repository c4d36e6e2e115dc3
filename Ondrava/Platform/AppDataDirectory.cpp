#include "AppDataDirectory.h"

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
    QDir().mkpath(path);
    return path;
}

void setAppDataDirectory(const QString &path)
{
    overridePath() = path;
}
