#include "DesktopEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace DesktopEntry {
namespace {

const QString SchemeMime = QStringLiteral("x-scheme-handler/ondrava");
// Files the program files when they are opened with it: statements, PDFs and pictures.
const QString FileMimes = QStringLiteral(
    "text/csv;application/zip;application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;application/pdf;"
    "image/jpeg;image/png;image/heic;image/heif;image/tiff;image/webp;image/bmp;");

QString entryText(const QString &executable, bool autostart)
{
    QString exec = quoteExecArgument(executable);
    QStringList lines{
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=Ondrava"),
        QStringLiteral("Name[zh_CN]=岚朵"),
        QStringLiteral("Icon=%1").arg(QLatin1String(IconName)),
        QStringLiteral("Categories=Utility;"),
    };
    if (autostart) {
        lines << QStringLiteral("Exec=%1").arg(exec) << QStringLiteral("X-GNOME-Autostart-enabled=true");
    } else {
        lines << QStringLiteral("Exec=%1 %U").arg(exec) << QStringLiteral("MimeType=%1;%2").arg(SchemeMime, FileMimes)
              << QStringLiteral("StartupNotify=false") << QStringLiteral("Actions=ask-voice;") << QString()
              << QStringLiteral("[Desktop Action ask-voice]") << QStringLiteral("Name=问岚朵")
              << QStringLiteral("Name[en]=Ask Ondrava")
              << QStringLiteral("Exec=%1 %2").arg(exec, QString::fromLatin1(VoiceSwitch));
    }
    return lines.join(u'\n') + u'\n';
}

std::optional<QString> writeFile(const QString &path, const QByteArray &content)
{
    // Every start installs the entry: rewriting (and syncing) an unchanged file only slows it.
    QFile current(path);
    if (current.size() == content.size() && current.open(QIODevice::ReadOnly) && current.readAll() == content)
        return std::nullopt;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QCoreApplication::translate("DesktopEntry", "无法创建文件夹 %1").arg(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return QCoreApplication::translate("DesktopEntry", "无法写入 %1：%2").arg(path, file.errorString());
    return std::nullopt;
}

// The program's own icon, the tray's four-pointed star on the accent colour: the entries name
// it, and no icon theme has it.
const char *const IconSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">"
    "<rect x=\"2\" y=\"2\" width=\"60\" height=\"60\" rx=\"14\" fill=\"#2E5E4E\"/>"
    "<path d=\"M32 8Q38 26 56 32Q38 38 32 56Q26 38 8 32Q26 26 32 8Z\" fill=\"#CFE8DF\"/>"
    "</svg>\n";

std::optional<QString> installIcon()
{
    return writeFile(iconPath(), QByteArray(IconSvg));
}

// Sets the scheme's default handler in mimeapps.list, keeping every other line as it was.
QByteArray withDefaultHandler(const QByteArray &existing)
{
    const QString key = SchemeMime + u'=';
    const QString entry = key + QString::fromLatin1(FileName) + u';';
    QStringList lines = QString::fromUtf8(existing).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    int section = -1;
    int end = lines.size();
    for (int i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (trimmed.startsWith(u'[')) {
            if (section >= 0) {
                end = i;
                break;
            }
            if (trimmed == QStringLiteral("[Default Applications]"))
                section = i;
        }
    }
    if (section < 0) {
        if (!lines.isEmpty())
            lines << QString();
        lines << QStringLiteral("[Default Applications]") << entry;
    } else {
        bool replaced = false;
        for (int i = section + 1; i < end; ++i) {
            if (lines[i].trimmed().startsWith(key)) {
                lines[i] = entry;
                replaced = true;
            }
        }
        if (!replaced) {
            int at = end;
            while (at > section + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, entry);
        }
    }
    return (lines.join(u'\n') + u'\n').toUtf8();
}

} // namespace

QString quoteExecArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString value = argument;
    value.replace(u'%', QStringLiteral("%%"));
    bool needsQuotes = false;
    for (QChar c : value)
        needsQuotes = needsQuotes || reserved.contains(c);
    if (needsQuotes) {
        QString quoted;
        for (QChar c : value) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        value = u'"' + quoted + u'"';
    }
    // The file format itself escapes backslashes once more.
    value.replace(u'\\', QStringLiteral("\\\\"));
    return value;
}

QString applicationsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
}

QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString iconPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/icons/hicolor/scalable/apps/") + QString::fromLatin1(IconName) + QStringLiteral(".svg");
}

std::optional<QString> installSchemeHandler(const QString &executable)
{
    if (auto error = installIcon())
        return error;
    const QString entryPath = applicationsFolder() + u'/' + QString::fromLatin1(FileName);
    if (auto error = writeFile(entryPath, entryText(executable, false).toUtf8()))
        return error;
    const QString listPath = configFolder() + QStringLiteral("/mimeapps.list");
    QByteArray existing;
    QFile list(listPath);
    if (list.exists()) {
        if (!list.open(QIODevice::ReadOnly))
            return QCoreApplication::translate("DesktopEntry", "无法读取 %1：%2").arg(listPath, list.errorString());
        existing = list.readAll();
        list.close();
    }
    const QByteArray updated = withDefaultHandler(existing);
    if (updated == existing)
        return std::nullopt;
    return writeFile(listPath, updated);
}

std::optional<QString> setAutostart(bool enabled, const QString &executable)
{
    const QString path = configFolder() + QStringLiteral("/autostart/") + QString::fromLatin1(FileName);
    if (enabled) {
        if (auto error = installIcon())
            return error;
        return writeFile(path, entryText(executable, true).toUtf8());
    }
    QFile file(path);
    if (file.exists() && !file.remove())
        return QCoreApplication::translate("DesktopEntry", "无法删除 %1：%2").arg(path, file.errorString());
    return std::nullopt;
}

bool autostartEnabled()
{
    return QFile::exists(configFolder() + QStringLiteral("/autostart/") + QString::fromLatin1(FileName));
}

} // namespace DesktopEntry
