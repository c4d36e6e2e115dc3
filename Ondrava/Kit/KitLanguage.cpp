#include "KitLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMutex>
#include <QThread>
#include <QTranslator>

namespace {
QMutex lock;
QString overrideLanguage;

// Qt's own texts in a Chinese interface (the buttons and labels of its file dialogs and message
// boxes): Qt's catalogue where the system has it, and the kit's own for the few Qt ships no
// Chinese for (two labels of Qt Quick's file dialog, the folder chooser's "Folder" type).
void applyQtTexts(const QString &language)
{
    static QTranslator *qtbase = nullptr;
    static QTranslator *dialogs = nullptr;
    auto *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    const auto drop = [](QTranslator *&translator) {
        if (translator)
            QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    };
    if (language == u"en") {
        drop(qtbase);
        drop(dialogs);
        return;
    }
    const auto install = [app](QTranslator *&translator, const QString &name, const QString &folder) {
        if (translator)
            return;
        translator = new QTranslator(app);
        if (translator->load(name, folder)) {
            QCoreApplication::installTranslator(translator);
        } else {
            delete translator;
            translator = nullptr;
        }
    };
    install(qtbase, QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    install(dialogs, QStringLiteral("QtQuickDialogs_zh_CN"), QStringLiteral(":/i18n"));
}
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
    {
        QMutexLocker locker(&lock);
        overrideLanguage = language;
    }
    applyQtTexts(language);
}

QString kitText(const QString &key)
{
    return QCoreApplication::translate("Ondrava", key.toUtf8().constData());
}
