#include "KitLanguage.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMutex>

namespace {
QMutex lock;
QString overrideLanguage;
} // namespace

QString kitLanguage()
{
    {
        QMutexLocker locker(&lock);
        if (!overrideLanguage.isEmpty())
            return overrideLanguage;
    }
    const QStringList preferred = QLocale::system().uiLanguages();
    return !preferred.isEmpty() && preferred.first().startsWith(u"zh") ? QStringLiteral("zh") : QStringLiteral("en");
}

void setKitLanguage(const QString &language)
{
    QMutexLocker locker(&lock);
    overrideLanguage = language;
}

QString kitText(const QString &key)
{
    return QCoreApplication::translate("Ondrava", key.toUtf8().constData());
}
