#include "DesktopApplications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>

#include <cctype>
#include <unistd.h>

// GIO names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#pragma pop_macro("signals")

namespace {

QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

template <typename T> struct GObjectDeleter
{
    void operator()(T *object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes); // decodes only once it becomes a string
    return !decoder.hasError();
}

// A key name as the key-file format takes it: no '=', '[' or ']', no space at either end,
// then an optional "[locale]".
bool isKeyName(const QByteArray &key)
{
    qsizetype i = 0;
    while (i < key.size() && key[i] != '=' && key[i] != '[' && key[i] != ']')
        ++i;
    if (i == 0 || key[0] == ' ' || key[i - 1] == ' ')
        return false;
    if (i < key.size() && key[i] == '[') {
        ++i;
        while (i < key.size() && key[i] != ']') {
            const char c = key[i];
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '@'
                  || static_cast<unsigned char>(c) >= 0x80))
                return false;
            ++i;
        }
        if (i >= key.size())
            return false;
        ++i;
    }
    return i == key.size();
}

// The "Desktop Entry" group of a desktop file, read by the key-file rules GLib applies; a file
// that breaks them is refused as a whole, as GLib refuses it.
class DesktopKeys
{
public:
    static std::optional<DesktopKeys> parse(QByteArray data)
    {
        DesktopKeys keys;
        QByteArray startGroup;
        QByteArray group;
        bool inGroup = false;
        for (QByteArray line : data.split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            qsizetype start = 0;
            while (start < line.size() && isAsciiSpace(line[start]))
                ++start;
            line = line.mid(start);
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            if (line.startsWith('[')) {
                const qsizetype close = line.indexOf(']');
                if (close > 0) {
                    qsizetype rest = close + 1;
                    while (rest < line.size() && (line[rest] == ' ' || line[rest] == '\t'))
                        ++rest;
                    if (rest == line.size()) {
                        const QByteArray name = line.mid(1, close - 1);
                        if (name.isEmpty() || name.contains('['))
                            return std::nullopt;
                        for (const char c : name) {
                            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                                return std::nullopt;
                        }
                        group = name;
                        if (!inGroup)
                            startGroup = name;
                        inGroup = true;
                        continue;
                    }
                }
            }
            const qsizetype equals = line.indexOf('=');
            if (equals <= 0)
                return std::nullopt; // neither a group, nor a key, nor a comment
            if (!inGroup)
                return std::nullopt; // a key before the first group
            qsizetype keyEnd = equals;
            while (keyEnd > 0 && isAsciiSpace(line[keyEnd - 1]))
                --keyEnd;
            const QByteArray key = line.left(keyEnd);
            if (!isKeyName(key))
                return std::nullopt;
            qsizetype valueStart = equals + 1;
            while (valueStart < line.size() && isAsciiSpace(line[valueStart]))
                ++valueStart;
            const QByteArray value = line.mid(valueStart);
            if (group == startGroup && key == "Encoding" && value.toLower() != "utf-8")
                return std::nullopt;
            if (group == "Desktop Entry")
                keys.m_values.insert(key, value); // a key given twice: the last one counts
        }
        if (startGroup != "Desktop Entry")
            return std::nullopt;
        return keys;
    }

    // The value with its escapes resolved; none when it is absent or not UTF-8.
    std::optional<QString> string(const QByteArray &key) const
    {
        const auto items = unescaped(key, ValueKind::String);
        if (!items)
            return std::nullopt;
        return QString::fromUtf8(items->front());
    }

    // The value for the first of the user's languages that has one, else the plain value.
    std::optional<QString> localeString(const QByteArray &key) const
    {
        for (const QByteArray &language : languageNames()) {
            if (const auto text = string(key + '[' + language + ']'))
                return text;
        }
        return string(key);
    }

    bool boolean(const QByteArray &key) const
    {
        QByteArray value = m_values.value(key);
        while (!value.isEmpty() && isAsciiSpace(value.back()))
            value.chop(1);
        return value == "true" || value == "1";
    }

    // A ';'-separated list; "\;" stands for a ';' inside an item, an empty last item is dropped.
    std::optional<QStringList> list(const QByteArray &key) const
    {
        const auto items = unescaped(key, ValueKind::List);
        if (!items)
            return std::nullopt;
        QStringList texts;
        texts.reserve(items->size());
        for (const QByteArray &item : *items)
            texts << QString::fromUtf8(item);
        return texts;
    }

private:
    enum class ValueKind { String, List };

    // The value's items with \s \n \t \r \\ resolved; none when it is absent or not UTF-8.
    // A string is one item: an unknown escape stays as written and a backslash at the end is
    // dropped. A list splits at ';' and takes "\;" as a ';' in an item: an unknown escape or a
    // backslash at the end makes the whole list unreadable. Both as GLib reads them.
    std::optional<QList<QByteArray>> unescaped(const QByteArray &key, ValueKind kind) const
    {
        const auto it = m_values.constFind(key);
        if (it == m_values.constEnd() || !isUtf8(*it))
            return std::nullopt;
        const bool isList = kind == ValueKind::List;
        const QByteArray &raw = *it;
        QList<QByteArray> items;
        QByteArray item;
        item.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (isList && raw[i] == ';') {
                items << item;
                item.clear();
                continue;
            }
            if (raw[i] != '\\') {
                item += raw[i];
                continue;
            }
            if (++i == raw.size()) {
                if (isList)
                    return std::nullopt;
                break;
            }
            switch (raw[i]) {
            case 's': item += ' '; break;
            case 'n': item += '\n'; break;
            case 't': item += '\t'; break;
            case 'r': item += '\r'; break;
            case '\\': item += '\\'; break;
            case ';':
                if (isList) {
                    item += ';';
                    break;
                }
                [[fallthrough]];
            default:
                if (isList)
                    return std::nullopt;
                item += '\\';
                item += raw[i];
                break;
            }
        }
        if (!isList || !item.isEmpty())
            items << item;
        return items;
    }

    // The user's languages from most to least wanted, each with its shorter forms
    // ("zh_CN.UTF-8", "zh_CN", "zh.UTF-8", "zh"), as GLib lists them.
    static QList<QByteArray> languageNames()
    {
        QByteArray value;
        for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            value = qgetenv(name);
            if (!value.isEmpty())
                break;
        }
        QList<QByteArray> names;
        for (const QByteArray &locale : value.split(':')) {
            if (locale.isEmpty())
                continue;
            QByteArray language = locale, territory, codeset, modifier;
            if (const qsizetype at = language.indexOf('@'); at >= 0) {
                modifier = language.mid(at);
                language.truncate(at);
            }
            if (const qsizetype dot = language.indexOf('.'); dot >= 0) {
                codeset = language.mid(dot);
                language.truncate(dot);
            }
            if (const qsizetype underscore = language.indexOf('_'); underscore >= 0) {
                territory = language.mid(underscore);
                language.truncate(underscore);
            }
            const int mask = (codeset.isEmpty() ? 0 : 1) | (territory.isEmpty() ? 0 : 2) | (modifier.isEmpty() ? 0 : 4);
            for (int i = mask; i >= 0; --i) {
                if (i & ~mask)
                    continue;
                names << language + (i & 2 ? territory : QByteArray()) + (i & 1 ? codeset : QByteArray())
                             + (i & 4 ? modifier : QByteArray());
            }
        }
        if (!names.contains("C"))
            names << "C";
        return names;
    }

    QHash<QByteArray, QByteArray> m_values;
};

// The words of a command line as a POSIX shell splits them (quotes, backslashes, comments);
// none when there is no word or a quote or backslash is left open.
std::optional<QStringList> shellWords(const QString &command)
{
    QStringList words;
    QString word;
    bool inWord = false;
    qsizetype i = 0;
    const qsizetype n = command.size();
    while (i < n) {
        const QChar c = command[i];
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
            ++i;
            continue;
        }
        if (c == u'#' && !inWord) {
            while (i < n && command[i] != u'\n')
                ++i;
            continue;
        }
        inWord = true;
        if (c == u'\'') {
            const qsizetype close = command.indexOf(u'\'', i + 1);
            if (close < 0)
                return std::nullopt;
            word += command.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (c == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar d = command[i];
                if (d == u'"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (d == u'\\' && i + 1 < n
                    && (command[i + 1] == u'"' || command[i + 1] == u'\\' || command[i + 1] == u'$'
                        || command[i + 1] == u'`' || command[i + 1] == u'\n')) {
                    if (command[i + 1] != u'\n')
                        word += command[i + 1];
                    i += 2;
                    continue;
                }
                word += d;
                ++i;
            }
            if (!closed)
                return std::nullopt;
        } else if (c == u'\\') {
            if (i + 1 >= n)
                return std::nullopt;
            if (command[i + 1] != u'\n')
                word += command[i + 1];
            i += 2;
        } else {
            word += c;
            ++i;
        }
    }
    if (inWord)
        words << word;
    if (words.isEmpty())
        return std::nullopt;
    return words;
}

bool isProgramFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

// Where the program is: a path as given, else the first match along $PATH.
bool findProgram(const QString &program)
{
    if (program.contains(u'/'))
        return isProgramFile(program);
    QString path = qEnvironmentVariable("PATH");
    if (!qEnvironmentVariableIsSet("PATH"))
        path = QStringLiteral("/bin:/usr/bin:.");
    for (const QString &dir : path.split(u':')) {
        if (isProgramFile((dir.isEmpty() ? QStringLiteral(".") : dir) + u'/' + program))
            return true;
    }
    return false;
}

// OnlyShowIn and NotShowIn against the desktops in $XDG_CURRENT_DESKTOP, first one deciding.
bool shownHere(const DesktopKeys &keys)
{
    const auto only = keys.list("OnlyShowIn");
    const auto notIn = keys.list("NotShowIn");
    const QString current = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    for (const QString &desktop : current.isEmpty() ? QStringList() : current.split(u':')) {
        if (only && only->contains(desktop))
            return true;
        if (notIn && notIn->contains(desktop))
            return false;
    }
    return !only;
}

class GioApplicationLauncher : public ApplicationLauncher
{
public:
    std::optional<QString> launch(const QString &desktopFile) override
    {
        GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(QFile::encodeName(desktopFile).constData()));
        if (!info)
            return QCoreApplication::translate("DesktopApplications", "这个应用的启动项无法使用");
        GError *error = nullptr;
        GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
        const gboolean started = g_app_info_launch(G_APP_INFO(info.get()), nullptr, context.get(), &error);
        if (started)
            return std::nullopt;
        const QString reason = error ? fromUtf8(error->message) : QString();
        g_clear_error(&error);
        return reason.isEmpty() ? QCoreApplication::translate("DesktopApplications", "应用没有启动") : reason;
    }

    bool reveal(const QString &path) override
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call.setArguments({QStringList{QUrl::fromLocalFile(path).toString()}, QString()});
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
        return reply.type() == QDBusMessage::ReplyMessage;
    }
};

} // namespace

namespace DesktopApplications {

std::optional<DesktopApplicationEntry> read(const QString &path, const QString &id)
{
    const QFileInfo file(path);
    if (!file.isFile() || file.size() > MaxEntryBytes)
        return std::nullopt;
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto keys = DesktopKeys::parse(input.readAll());
    if (!keys)
        return std::nullopt;
    // The checks GLib makes before it takes a file for an application.
    if (keys->string("Type") != QLatin1String("Application"))
        return std::nullopt;
    if (const auto tryExec = keys->string("TryExec"); tryExec && !tryExec->isEmpty() && !findProgram(*tryExec))
        return std::nullopt;
    const auto exec = keys->string("Exec");
    if (exec && !exec->isEmpty()) {
        const auto words = shellWords(*exec);
        if (!words || !findProgram(words->first()))
            return std::nullopt;
    }
    if (keys->boolean("NoDisplay") || keys->boolean("Hidden") || !shownHere(*keys))
        return std::nullopt;

    DesktopApplicationEntry entry;
    entry.id = id;
    entry.path = file.absoluteFilePath();
    entry.name = keys->localeString("Name").value_or(QString()).trimmed();
    entry.plainName = keys->string("Name").value_or(QString()).trimmed();
    entry.genericName = keys->localeString("GenericName").value_or(QString()).trimmed();
    if (const auto words = keys->localeString("Keywords")) {
        QString list = *words;
        if (list.endsWith(u';'))
            list.chop(1);
        for (const QString &word : list.split(u';')) {
            if (!word.trimmed().isEmpty())
                entry.keywords << word.trimmed();
        }
    }
    // The program as GLib names it: Exec up to its first space, quotes and all.
    if (exec) {
        qsizetype from = 0;
        while (from < exec->size() && exec->at(from) == u' ')
            ++from;
        const qsizetype to = exec->indexOf(u' ', from);
        entry.program = QFileInfo(exec->mid(from, to < 0 ? -1 : to - from)).fileName();
    }
    entry.categories = keys->string("Categories").value_or(QString()).split(u';', Qt::SkipEmptyParts);
    entry.icon = keys->string("Icon").value_or(QString()).trimmed();
    if (entry.name.isEmpty())
        entry.name = entry.plainName.isEmpty() ? QFileInfo(id).completeBaseName() : entry.plainName;
    return entry;
}

QStringList applicationFolders()
{
    QStringList folders;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    folders << home + QStringLiteral("/applications");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &dir : dirs.split(u':', Qt::SkipEmptyParts))
        folders << QDir::cleanPath(dir) + QStringLiteral("/applications");
    folders.removeDuplicates();
    return folders;
}

} // namespace DesktopApplications

std::unique_ptr<ApplicationLauncher> createApplicationLauncher()
{
    return std::make_unique<GioApplicationLauncher>();
}
