#include "PlatformShims.h"

#include "AppLanguage.h"
#include "DesktopApps.h"
#include "ImageEncoding.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>

namespace {

// Counts every change of the clipboard, ours and other programs', so a pending clear can
// tell whether its copy is still the latest.
quint64 &clipboardGeneration()
{
    static quint64 generation = 0;
    return generation;
}

void watchClipboard()
{
    static bool watching = false;
    if (watching || !QGuiApplication::clipboard())
        return;
    watching = true;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, qApp,
                     [] { ++clipboardGeneration(); });
}

bool startSettings(const QStringList &gnomePanel, const QStringList &kdeModule)
{
    const QString gnome = QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
    if (!gnome.isEmpty() && !gnomePanel.isEmpty())
        return QProcess::startDetached(gnome, gnomePanel);
    const QString kde = QStandardPaths::findExecutable(QStringLiteral("systemsettings"));
    if (!kde.isEmpty() && !kdeModule.isEmpty())
        return QProcess::startDetached(kde, kdeModule);
    return false;
}

QString platformText(const char *key)
{
    // The language the application runs in, not a task's override.
    return localizedText(QString::fromUtf8(key), interfaceLanguageFor(QLocale::system().uiLanguages()));
}

} // namespace

std::optional<QByteArray> downscaledJPEG(const QImage &image, double maxSide, double quality)
{
    return shrunkJPEG(image, maxSide, quality);
}

std::optional<QByteArray> downscaledJPEG(const QByteArray &encoded, double maxSide, double quality)
{
    return shrunkJPEG(readImageData(encoded), maxSide, quality);
}

void writeConcealed(QClipboard *clipboard, const QString &text)
{
    if (!clipboard)
        return;
    watchClipboard();
    auto *data = new QMimeData;
    data->setText(text);
    // The Linux convention by which clipboard managers leave an entry unrecorded.
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    clipboard->setMimeData(data, QClipboard::Clipboard);
}

quint64 clipboardChangeCount()
{
    watchClipboard();
    return clipboardGeneration();
}

void clearClipboardLater(quint64 changeCount, double seconds)
{
    watchClipboard();
    // A wall-clock deadline, rechecked often, so the clear is not delayed by a suspend.
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + qint64(std::max(0.0, seconds) * 1000);
    auto *timer = new QTimer(qApp);
    timer->setInterval(int(std::clamp(seconds * 1000, 10.0, 1000.0)));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, changeCount] {
        if (QDateTime::currentMSecsSinceEpoch() < deadline)
            return;
        timer->stop();
        timer->deleteLater();
        if (clipboardGeneration() == changeCount) {
            if (QClipboard *board = QGuiApplication::clipboard())
                board->clear();
        }
    });
    timer->start();
}

void copyConcealed(const QString &text, double seconds)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    writeConcealed(clipboard, text);
    clearClipboardLater(clipboardChangeCount(), seconds);
}

QString applicationIdentifier()
{
    return QGuiApplication::desktopFileName();
}

QString keychainServiceName(const QString &base)
{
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

bool openCalendarPrivacy()
{
    return false;
}

bool openLanguageSettings()
{
    return startSettings({QStringLiteral("region")}, {QStringLiteral("kcm_regionandlang")});
}

bool openNotificationSettings()
{
    return startSettings({QStringLiteral("notifications")}, {QStringLiteral("kcm_notifications")});
}

namespace PlatformText {
QString device()
{
    static const QString text = platformText(QT_TRANSLATE_NOOP("Ondrava", "电脑"));
    return text;
}
QString addIDPhotos()
{
    static const QString text = platformText(QT_TRANSLATE_NOOP("Ondrava", "选择或拖入证件照片"));
    return text;
}
QString pickOnePhoto()
{
    static const QString text = platformText(QT_TRANSLATE_NOOP("Ondrava", "选一张照片"));
    return text;
}
QString choosePhoto()
{
    static const QString text = platformText(QT_TRANSLATE_NOOP("Ondrava", "选择照片"));
    return text;
}
QString imagesUnsupported()
{
    static const QString text = platformText(
        QT_TRANSLATE_NOOP("Ondrava", "当前模型不支持图片，可在「设置 → 模型」的「看图补位」里选一家能看图的服务"));
    return text;
}
QString consentRevocable()
{
    static const QString text = platformText(QT_TRANSLATE_NOOP("Ondrava", "可随时在「设置 → 模型」撤回同意"));
    return text;
}
} // namespace PlatformText
