/*
 * Checks the desktop files that register the program for links and for start at login, and how the
 * light or dark choice combines with the system's. Tests that write files create an XdgFolders
 * first, so that the paths asked for afterwards lie in a temporary folder. They then read the
 * files back and compare text or modification times. The installing and autostart calls return an
 * optional that has to be empty for the test to go on.
 */
#include "Appearance.h"
#include "DesktopEntry.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// in the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because GoogleTest's ASSERT macros leave the function without a value. A failure
// here ends only this helper, and the calling test goes on.
void writeAll(const QString &path, const QByteArray &content)
{
    // The temporary folder starts out empty, so the parent folders have to be made before the file
    // can be opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Points the XDG folders at a private place for the test.
class XdgFolders
{
public:
    // The old values are read in the initialiser list, before the body replaces them.
    XdgFolders()
        : m_data(qgetenv("XDG_DATA_HOME"))
        , m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toLocal8Bit());
    }
    // The variables belong to the whole process, so later tests need the old values back. One that
    // was unset comes back empty, which the XDG specification treats alike. The temporary folder
    // goes after this body, when the members are destroyed.
    ~XdgFolders()
    {
        qputenv("XDG_DATA_HOME", m_data);
        qputenv("XDG_CONFIG_HOME", m_config);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_data, m_config;
};

} // namespace

TEST(DesktopEntryTest, QuotesExecArgumentsAsTheFormatWants)
{
    // Two layers of escaping meet in the expected text. Inside quotes a backslash goes before $, "
    // and \, and then each backslash is doubled as in any string value of a desktop file. One
    // backslash in a path therefore becomes two and then four, and $ ends up behind two. A percent
    // sign would start a field code, so it is doubled, but it needs no quotes.
    const struct
    {
        const char *path;
        const char *expected;
    } cases[] = {
        {"/usr/bin/ondrava", "/usr/bin/ondrava"},
        {"/opt/My Apps/ondrava", "\"/opt/My Apps/ondrava\""},
        {"/opt/a$b/ondrava", "\"/opt/a\\\\$b/ondrava\""},
        {"/opt/100%/ondrava", "/opt/100%%/ondrava"},
        {"/opt/say\"hi\"/x", "\"/opt/say\\\\\"hi\\\\\"/x\""},
        {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DesktopEntry::quoteExecArgument(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected));
    }
}

TEST(DesktopEntryTest, RegistersTheLinkSchemeKeepingTheUsersOtherHandlers)
{
    XdgFolders folders;
    const QString list = DesktopEntry::configFolder() + QStringLiteral("/mimeapps.list");
    // The list starts with another program registered for the scheme and with two entries that
    // have nothing to do with it.
    writeAll(list, "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
                   "x-scheme-handler/ondrava=old.desktop;\ntext/html=firefox.desktop;\n");
    ASSERT_FALSE(DesktopEntry::installSchemeHandler(QStringLiteral("/opt/x/ondrava")).has_value());

    const QString entry = QString::fromUtf8(readAll(DesktopEntry::applicationsFolder() + QStringLiteral("/ondrava.desktop")));
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=/opt/x/ondrava %U\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("MimeType=x-scheme-handler/ondrava;text/csv;application/zip;")));
    EXPECT_TRUE(entry.contains(QStringLiteral(";application/pdf;image/jpeg;image/png;")));
    // The launcher's menu offers asking by voice.
    EXPECT_TRUE(entry.contains(QStringLiteral("Actions=ask-voice;\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\n[Desktop Action ask-voice]\nName=问岚朵\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=/opt/x/ondrava --voice\n")));
    const QByteArray merged = readAll(list);
    // Compares the whole file: only the value of the scheme's line changes, while the sections,
    // their order and the blank line stay.
    EXPECT_EQ(merged, QByteArray("[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
                                 "x-scheme-handler/ondrava=ondrava.desktop;\ntext/html=firefox.desktop;\n"));

    // Running again (every start does) changes nothing and writes nothing.
    const QString entryPath = DesktopEntry::applicationsFolder() + QStringLiteral("/ondrava.desktop");
    // A day back, so that a rewrite shows in the modification time even when the test runs within
    // one second.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-1);
    for (const QString &path : {entryPath, list}) {
        QFile file(path);
        // ReadWrite keeps the content, where WriteOnly would empty the file; setFileTime needs the
        // file open.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_FALSE(DesktopEntry::installSchemeHandler(QStringLiteral("/opt/x/ondrava")).has_value());
    EXPECT_EQ(readAll(list), merged);
    // Compared in whole seconds, as a file system may keep a coarser time than the one that was
    // set.
    EXPECT_EQ(QFileInfo(entryPath).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    EXPECT_EQ(QFileInfo(list).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    // A changed program path is written.
    ASSERT_FALSE(DesktopEntry::installSchemeHandler(QStringLiteral("/opt/y/ondrava")).has_value());
    EXPECT_TRUE(readAll(entryPath).contains("Exec=/opt/y/ondrava %U\n"));
}

TEST(DesktopEntryTest, StartAtLoginIsAnAutostartEntry)
{
    XdgFolders folders;
    EXPECT_FALSE(DesktopEntry::autostartEnabled());
    ASSERT_FALSE(DesktopEntry::setAutostart(true, QStringLiteral("/usr/bin/ondrava")).has_value());
    EXPECT_TRUE(DesktopEntry::autostartEnabled());
    ASSERT_FALSE(DesktopEntry::setAutostart(false, QStringLiteral("/usr/bin/ondrava")).has_value());
    EXPECT_FALSE(DesktopEntry::autostartEnabled());
    // Switching off what is already off is no error.
    EXPECT_FALSE(DesktopEntry::setAutostart(false, QStringLiteral("/usr/bin/ondrava")).has_value());
}

TEST(AppearanceTest, OnlyLightAndDarkOverrideTheSystem)
{
    Appearance appearance;
    // A dark system makes a fallback to it differ from "light". It is set before the spy exists,
    // so it does not count as an announcement.
    appearance.setSystemDark(true);
    QSignalSpy spy(&appearance, &Appearance::changed);
    const struct
    {
        const char *choice;
        bool dark;
    } cases[] = {{"light", false}, {"dark", true}, {"Dark", true}, {"", true}, {"system", true}, {"light", false}};
    // Counted through: light, dark, "Dark" and the last light each announce. The step from "dark"
    // to "Dark" counts although both are dark here, since the choice moves to following the
    // system.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.choice);
        appearance.apply(QString::fromUtf8(c.choice));
        EXPECT_EQ(appearance.dark(), c.dark);
    }
    // "Dark", "" and "system" are one choice: no announcement between them.
    EXPECT_EQ(spy.count(), 4);
    appearance.setSystemDark(false);
    EXPECT_FALSE(appearance.dark());
}
