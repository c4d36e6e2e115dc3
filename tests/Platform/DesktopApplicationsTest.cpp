/*
 * Runs the program's own desktop entry reader and GLib's over the same small files and expects
 * equal entries, or that both list nothing. The cases state no expected result: each text is
 * written to a temporary folder, read both ways under the same path and id, and GLib's answer is
 * the measure. The answers also depend on desktop, language and search path, so the fixture sets
 * these variables before each test and puts them back afterwards. The file name used for a missing
 * name is tested without GLib.
 */
#include "DesktopApplications.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

// GIO names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#pragma pop_macro("signals")

#include <gtest/gtest.h>

namespace {

// GLib returns null for a key that is absent. Turned into a null QString, it can be trimmed and
// split without a check, and it compares equal to an empty one.
QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// What the launcher listed when GLib read the entries: the reference the own reader must match.
std::optional<DesktopApplicationEntry> readThroughGio(const QString &path, const QString &id)
{
    GKeyFile *keys = g_key_file_new();
    std::optional<DesktopApplicationEntry> result;
    // A file GLib cannot parse leaves result empty, just like an entry that is not to be shown.
    if (g_key_file_load_from_file(keys, QFile::encodeName(path).constData(), G_KEY_FILE_NONE, nullptr)) {
        // GLib gives null when Type is not Application or when a program named by TryExec or Exec
        // is not found.
        if (GDesktopAppInfo *info = g_desktop_app_info_new_from_keyfile(keys)) {
            if (!g_desktop_app_info_get_nodisplay(info) && !g_desktop_app_info_get_is_hidden(info)
                && g_desktop_app_info_get_show_in(info, nullptr)) {
                DesktopApplicationEntry entry;
                entry.id = id;
                entry.path = QFileInfo(path).absoluteFilePath();
                entry.name = fromUtf8(g_app_info_get_name(G_APP_INFO(info))).trimmed();
                // g_app_info_get_name gave the translated name; this reads the untranslated Name
                // from the same key file. The string has to be freed here, and both fromUtf8 and
                // g_free accept null.
                char *plain = g_key_file_get_string(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_NAME, nullptr);
                entry.plainName = fromUtf8(plain).trimmed();
                g_free(plain);
                entry.genericName = fromUtf8(g_desktop_app_info_get_generic_name(info)).trimmed();
                // The array belongs to info and ends with a null pointer. Blank items are dropped:
                // Keywords=;a;;b gives a and b.
                if (const char *const *words = g_desktop_app_info_get_keywords(info)) {
                    for (; *words; ++words) {
                        if (!fromUtf8(*words).trimmed().isEmpty())
                            entry.keywords << fromUtf8(*words).trimmed();
                    }
                }
                // The first word of Exec counts, without its folder: env LANG=C tool gives env.
                entry.program = QFileInfo(fromUtf8(g_app_info_get_executable(G_APP_INFO(info)))).fileName();
                entry.categories = fromUtf8(g_desktop_app_info_get_categories(info)).split(u';', Qt::SkipEmptyParts);
                char *icon = g_key_file_get_string(keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_ICON, nullptr);
                entry.icon = fromUtf8(icon).trimmed();
                g_free(icon);
                result = entry;
            }
            g_object_unref(info);
        }
    }
    g_key_file_free(keys);
    return result;
}

std::string describe(const std::optional<DesktopApplicationEntry> &entry)
{
    if (!entry)
        return "(not listed)";
    return QStringList{entry->name, entry->plainName, entry->genericName, entry->keywords.join(u'|'), entry->program,
                       entry->categories.join(u'|'), entry->icon}
        .join(QStringLiteral(" / "))
        .toStdString();
}

class DesktopApplicationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the first ASSERT: a failed one ends SetUp, but TearDown still runs and
        // would unset whatever had not been saved. An unset variable is kept as nullopt, since
        // qgetenv returns an empty value both for it and for an empty one.
        for (auto &saved : environment)
            saved.value = qEnvironmentVariableIsSet(saved.name) ? std::optional(qgetenv(saved.name)) : std::nullopt;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("bin")));
        tool = dir.filePath(QStringLiteral("bin/tool"));
        write(tool, "#!/bin/sh\n");
        // The execute bit is what makes tool a program for TryExec and Exec; plain-file, next to
        // it, goes without.
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner);
        write(dir.filePath(QStringLiteral("bin/plain-file")), "");
        // GLib reads the current desktops once per process: the same value for every test.
        qputenv("XDG_CURRENT_DESKTOP", "GNOME:Ondrava");
        // Tried in the order zh_CN.UTF-8, zh_CN, zh.UTF-8, zh, en, so Name[zh_CN] wins over
        // Name[zh], and Name[fr] is passed over.
        qputenv("LANGUAGE", "zh_CN.UTF-8:en");
        // The test's folder comes first so that a bare tool is found there; the system folders are
        // kept for env.
        qputenv("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))) + ":/usr/bin:/bin");
    }

    // Later tests of this process run with the environment they started with.
    void TearDown() override
    {
        for (const auto &saved : environment) {
            if (saved.value)
                qputenv(saved.name, *saved.value);
            else
                qunsetenv(saved.name);
        }
    }

    void write(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir dir;
    QString tool;
    struct Saved
    {
        const char *name;
        std::optional<QByteArray> value;
    };
    // A variable that SetUp changes has to be named here, or its value stays for later tests.
    Saved environment[3] = {{"XDG_CURRENT_DESKTOP", {}}, {"LANGUAGE", {}}, {"PATH", {}}};
};

} // namespace

TEST_F(DesktopApplicationsTest, ListsWhatGlibListed)
{
    // Ends with a line break so that further keys can be appended. It has no Exec, and such an
    // entry is still listed, with an empty program.
    const QByteArray head = "[Desktop Entry]\nType=Application\nName=Tool\n";
    const QByteArray toolPath = QFile::encodeName(tool);
    // OnlyShowIn and NotShowIn are weighed desktop by desktop, GNOME and then Ondrava: in "first
    // desktop decides" GNOME matches OnlyShowIn, so the entry is listed before NotShowIn=Ondrava
    // is reached. In "group given twice" the groups merge and the later Icon, merged, stands. A
    // key before the first group spoils the whole file, so that entry is not listed.
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"plain", head + "Exec=tool %U\nIcon=accessories-text-editor\nCategories=Utility;Office;\nKeywords=edit;text;\n"
                         "GenericName=Editor\n"},
        {"languages", head + "Name[zh_CN]=工具\nName[zh]=工具箱\nName[en]=Tool EN\nGenericName[zh]=编辑器\n"
                             "GenericName=Editor\nKeywords[zh_CN]=编辑;文本;\nKeywords=edit\n"},
        {"shorter language", head + "Name[zh]=工具箱\nName[fr]=Outil\n"},
        {"codeset variant", head + "Name[zh.UTF-8]=工具码\n"},
        {"badly escaped translation", head + "Name[zh_CN]=a\\qb\n"},
        {"translation not UTF-8", head + "Name[zh_CN]=\xff\xfe\n"},
        {"backslash at the end", head + "Icon=icon\\\nKeywords=a\\;b;c\\\n"},
        {"list badly escaped", head + "OnlyShowIn=KDE\\q;\n"},
        {"list escaped separator", head + "OnlyShowIn=Ondrava\\;KDE;\n"},
        {"empty list items", head + "OnlyShowIn=;;Ondrava;\nKeywords=;a;;b\n"},
        {"escapes", "[Desktop Entry]\nType=Application\nName=\\sTool\\tX\\\\\nIcon=/opt/icons/tool\\s1.png\n"
                    "Categories=Utility\\sA;Office;\n"},
        {"key given twice", head + "Icon=first\nIcon=second\n"},
        {"spaces around =", "[Desktop Entry]\nType = Application\nName =  Tool  \nIcon=\ticon \n"},
        {"CRLF, comments and blank lines", "# a comment\r\n\r\n[Desktop Entry]\r\n  # indented\r\nType=Application\r\nName=Tool\r\n"},
        {"second group ignored", head + "Actions=new;\n[Desktop Action new]\nName=New Window\nExec=missing-program\n"},
        {"group given twice", head + "[Other]\nIcon=other\n[Desktop Entry]\nIcon=merged\n"},
        {"NoDisplay", head + "NoDisplay=true\n"},
        {"NoDisplay 1", head + "NoDisplay=1\n"},
        {"NoDisplay with space", head + "NoDisplay=true  \n"},
        {"NoDisplay false", head + "NoDisplay=false\n"},
        {"NoDisplay nonsense", head + "NoDisplay=yes\n"},
        {"Hidden", head + "Hidden=true\n"},
        {"OnlyShowIn elsewhere", head + "OnlyShowIn=KDE;\n"},
        {"OnlyShowIn here", head + "OnlyShowIn=KDE;Ondrava;\n"},
        {"NotShowIn here", head + "NotShowIn=Ondrava;\n"},
        {"first desktop decides", head + "OnlyShowIn=GNOME\nNotShowIn=Ondrava;\n"},
        {"NotShowIn elsewhere", head + "NotShowIn=KDE;XFCE\n"},
        {"Link", "[Desktop Entry]\nType=Link\nName=Tool\nURL=https://example.org\n"},
        {"no Type", "[Desktop Entry]\nName=Tool\n"},
        {"Type with trailing space", "[Desktop Entry]\nType=Application \nName=Tool\n"},
        {"TryExec found", head + "TryExec=tool\n"},
        {"TryExec absolute", head + "TryExec=" + toolPath + "\n"},
        {"TryExec missing", head + "TryExec=missing-program\n"},
        {"TryExec not executable", head + "TryExec=plain-file\n"},
        {"Exec missing", head + "Exec=missing-program --flag\n"},
        {"Exec quoted path", head + "Exec=\"" + toolPath + "\" --new-window %F\n"},
        {"Exec single quotes", head + "Exec='tool' -x\n"},
        {"Exec unclosed quote", head + "Exec=tool \"unclosed\n"},
        {"Exec through env", head + "Exec=env LANG=C tool\n"},
        {"Exec escaped space", head + "Exec=tool\\s--flag\n"},
        {"Exec only spaces", head + "Exec=\\s\\s\n"},
        {"Exec a folder", head + "Exec=/usr/bin\n"},
        {"key before the group", "Type=Application\n[Desktop Entry]\nType=Application\nName=Tool\n"},
        {"other group first", "[Other]\nA=b\n[Desktop Entry]\nType=Application\nName=Tool\n"},
        {"line that is nothing", head + "garbage\n"},
        {"bad key name", head + "Na[me=x\n"},
        {"byte order mark", "\xef\xbb\xbf" + head},
        {"legacy encoding", "[Desktop Entry]\nEncoding=Legacy-Mixed\nType=Application\nName=Tool\n"},
        {"UTF-8 encoding", "[Desktop Entry]\nEncoding=UTF-8\nType=Application\nName=Tool\n"},
        {"empty", ""},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("case%1.desktop").arg(index++);
        const QString path = dir.filePath(id);
        write(path, c.text);
        const auto own = DesktopApplications::read(path, id);
        const auto gio = readThroughGio(path, id);
        // EXPECT lets the remaining cases run after a mismatch. Two empty optionals are equal, so
        // it is a match when both readers refuse.
        EXPECT_EQ(own, gio) << describe(own) << " vs GLib " << describe(gio);
    }
}

// GLib is not asked here: built from a key file, its object knows no file name to fall back on.
TEST_F(DesktopApplicationsTest, AnEntryWithoutANameTakesItsFileName)
{
    const QString path = dir.filePath(QStringLiteral("org.example.Nameless.desktop"));
    write(path, "[Desktop Entry]\nType=Application\nExec=tool\n");
    const auto entry = DesktopApplications::read(path, QStringLiteral("org.example.Nameless.desktop"));
    ASSERT_TRUE(entry);
    // Just the .desktop ending is cut off; the dots inside the name stay.
    EXPECT_EQ(entry->name, u"org.example.Nameless");
    EXPECT_EQ(entry->program, u"tool");
}
