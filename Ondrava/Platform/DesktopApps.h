#pragma once

#include <QString>

// The applications of the desktop that take addresses and files.
class DesktopApps
{
public:
    virtual ~DesktopApps() = default;
    // Whether an installed application takes addresses of this scheme.
    virtual bool handlesScheme(const QString &scheme) = 0;
    // Starts the default application for files of this type; false when there is none.
    virtual bool launchDefault(const QString &mimeType) = 0;
};

// GIO's view of the installed applications.
class GioDesktopApps : public DesktopApps
{
public:
    bool handlesScheme(const QString &scheme) override;
    bool launchDefault(const QString &mimeType) override;
};
