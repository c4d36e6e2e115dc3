/*
 * Copies the page for the interface language from the resources to the cache folder and opens that
 * copy. An empty URL from page() stands for a failure at any step, which open() turns into a
 * message.
 */
#include "PrivacyPolicy.h"

#include "AppLanguage.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

QUrl PrivacyPolicy::page()
{
    const bool english = currentLanguage() == QLatin1String("en");
    QFile shipped(english ? QStringLiteral(":/Ondrava/Chat/privacy/privacy-en.html")
                          : QStringLiteral(":/Ondrava/Chat/privacy/privacy-zh.html"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty() || !shipped.open(QIODevice::ReadOnly) || !QDir().mkpath(folder))
        return {};
    const QString path = QDir(folder).filePath(english ? QStringLiteral("privacy-en.html") : QStringLiteral("privacy.html"));
    // The target is replaced only on commit, so a failed write leaves an earlier copy whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(shipped.readAll()) < 0 || !file.commit())
        return {};
    return QUrl::fromLocalFile(path);
}

QString PrivacyPolicy::open()
{
    const QUrl url = page();
    if (url.isEmpty() || !QDesktopServices::openUrl(url))
        return tr("无法打开隐私政策");
    return {};
}
