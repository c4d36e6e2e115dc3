/*
 * Wraps clipboard, application and settings helpers in plain functions, so that callers need not
 * know which desktop service answers. The keyring name is derived from the application identifier,
 * and the two wordings share one translation helper.
 */
#include "PlatformShims.h"

#include "AppLanguage.h"
#include "DesktopApps.h"
#include "DesktopClipboard.h"
#include "DesktopSettings.h"

#include <QGuiApplication>
#include <QLocale>

namespace {

QString platformText(const char *key)
{
    // The language the application runs in, not a task's override.
    return localizedText(QString::fromUtf8(key), interfaceLanguageFor(QLocale::system().uiLanguages()));
}

} // namespace

void copyConcealed(const QString &text, double seconds)
{
    if (!DesktopClipboard::isAvailable())
        return;
    DesktopClipboard::setConcealedText(text);
    // The count is read after the copy so that it stands for the concealed text; one read earlier
    // would already be outdated.
    DesktopClipboard::clearLater(DesktopClipboard::changeCount(), seconds);
}

QString applicationIdentifier()
{
    return QGuiApplication::desktopFileName();
}

QString keyringServiceName(const QString &base)
{
    // With an identifier ending in ".debug", "keys" becomes "keys.debug"; any other identifier, an
    // empty one included, leaves the base unchanged.
    return applicationIdentifier().endsWith(u".debug") ? base + QStringLiteral(".debug") : base;
}

bool openCalendarApp()
{
    return GioDesktopApps().launchDefault(QStringLiteral("text/calendar"));
}

bool openPrivacyPane(const QString &anchor)
{
    // Contacts and reminders are plain folders here: access is the folder's own permission,
    // which no settings page governs.
    Q_UNUSED(anchor);
    return false;
}

bool openLanguageSettings()
{
    return openDesktopSettings(QStringLiteral("region"), QStringLiteral("kcm_regionandlang"));
}

bool openNotificationSettings()
{
    return openDesktopSettings(QStringLiteral("notifications"), QStringLiteral("kcm_notifications"));
}

namespace PlatformText {
QString device()
{
    // The macro only marks the text for translation; the lookup happens in platformText().
    static const QString text = platformText(QT_TRANSLATE_NOOP("Ondrava", "电脑"));
    return text;
}
QString imagesUnsupported()
{
    static const QString text = platformText(
        QT_TRANSLATE_NOOP("Ondrava", "当前模型不支持图片，可在「设置 → 模型」的「看图补位」里选一家能看图的服务"));
    return text;
}
} // namespace PlatformText
