#pragma once

#include "DesktopPermissions.h"

#include <QList>
#include <QSet>

// Desktop permissions as the test grants them; notes what was asked for and which settings
// pages were opened.
class TestPermissionProbe : public PermissionProbe
{
public:
    bool granted(DesktopPermission p) override { return grantedSet.contains(p); }
    void request(DesktopPermission p) override
    {
        requested << p;
        if (grantOnRequest.contains(p))
            grantedSet << p;
    }
    bool openSettings(DesktopPermission p) override
    {
        settingsOpened << p;
        return true;
    }

    QSet<DesktopPermission> grantedSet;
    QList<DesktopPermission> requested;
    QList<DesktopPermission> settingsOpened;
    // What the desktop's own step grants (the accessibility bus switched on).
    QSet<DesktopPermission> grantOnRequest;
};
