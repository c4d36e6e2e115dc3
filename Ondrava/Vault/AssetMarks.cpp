#include "AssetMarks.h"

#include "AssetService.h"

#include <QFile>

QString AssetMarks::source(const QString &serviceId)
{
    // Only catalogue ids name a file: an id from a synced record never reaches another path.
    if (!AssetService::find(serviceId))
        return {};
    const QString file = QStringLiteral(":/Ondrava/Vault/marks/svc-") + serviceId + QStringLiteral(".svg");
    return QFile::exists(file) ? QStringLiteral("qrc") + file : QString();
}

bool AssetMarks::inInk(const QString &serviceId)
{
    return serviceId == QLatin1String("icloud") || serviceId == QLatin1String("x") || serviceId == QLatin1String("github")
           || serviceId == QLatin1String("cursor");
}
