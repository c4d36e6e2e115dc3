#include "AddressOpener.h"

#include <QDesktopServices>

// GIO names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

bool DesktopAddressOpener::handlesScheme(const QString &scheme)
{
    GAppInfo *info = g_app_info_get_default_for_uri_scheme(scheme.toUtf8().constData());
    if (!info)
        return false;
    g_object_unref(info);
    return true;
}

bool DesktopAddressOpener::open(const QUrl &url)
{
    return handlesScheme(url.scheme()) && QDesktopServices::openUrl(url);
}
