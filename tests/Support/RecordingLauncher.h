#pragma once

#include "DesktopApplications.h"

#include <QStringList>

// Notes the applications it was asked to start and the files to show; one whose desktop file
// is named "broken…" does not start.
class RecordingLauncher : public ApplicationLauncher
{
public:
    std::optional<QString> launch(const QString &desktopFile) override
    {
        launches << desktopFile;
        if (desktopFile.contains(QLatin1String("broken")))
            return QStringLiteral("没有这个程序");
        return std::nullopt;
    }
    bool reveal(const QString &path) override
    {
        revealed << path;
        return true;
    }

    QStringList launches;
    QStringList revealed;
};
