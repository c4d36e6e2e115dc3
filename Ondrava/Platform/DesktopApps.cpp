#include "DesktopApps.h"

// GIO names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

bool GioDesktopApps::handlesScheme(const QString &scheme)
{
    GAppInfo *info = g_app_info_get_default_for_uri_scheme(scheme.toUtf8().constData());
    if (!info)
        return false;
    g_object_unref(info);
    return true;
}

bool GioDesktopApps::launchDefault(const QString &mimeType)
{
    GAppInfo *app = g_app_info_get_default_for_type(mimeType.toUtf8().constData(), FALSE);
    if (!app)
        return false;
    // Launch errors are dropped: the application was found, which is all callers ask.
    g_app_info_launch(app, nullptr, nullptr, nullptr);
    g_object_unref(app);
    return true;
}
