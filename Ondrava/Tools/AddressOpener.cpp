/*
 * Opens a URL through the desktop once the given apps object, or a new GioDesktopApps when that is
 * null, handles its scheme.
 */
#include "AddressOpener.h"

#include <QDesktopServices>

DesktopAddressOpener::DesktopAddressOpener(std::shared_ptr<DesktopApps> apps)
    : m_apps(apps ? std::move(apps) : std::make_shared<GioDesktopApps>())
{
}

bool DesktopAddressOpener::handlesScheme(const QString &scheme)
{
    return m_apps->handlesScheme(scheme);
}

bool DesktopAddressOpener::open(const QUrl &url)
{
    return handlesScheme(url.scheme()) && QDesktopServices::openUrl(url);
}
