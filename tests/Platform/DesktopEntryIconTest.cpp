#include "DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Points the XDG folders at a private place for the test.
class PrivateXdgFolders
{
public:
    PrivateXdgFolders() : m_data(qgetenv("XDG_DATA_HOME")), m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toLocal8Bit());
    }
    ~PrivateXdgFolders()
    {
        qputenv("XDG_DATA_HOME", m_data);
        qputenv("XDG_CONFIG_HOME", m_config);
    }
    QString data() const { return m_dir.path() + QStringLiteral("/data"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_data;
    QByteArray m_config;
};

QString read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The icon an entry names, found the way the desktop finds it: in the user's hicolor theme.
QString namedIconFile(const QString &entry, const QString &dataHome)
{
    const auto match = QRegularExpression(QStringLiteral("^Icon=(.+)$"), QRegularExpression::MultilineOption).match(entry);
    if (!match.hasMatch())
        return {};
    return dataHome + QStringLiteral("/icons/hicolor/scalable/apps/") + match.captured(1) + QStringLiteral(".svg");
}

} // namespace

// The autostart entry and the application entry name an icon that is there.
TEST(DesktopEntryIconTest, TheEntriesNameAnInstalledIcon)
{
    PrivateXdgFolders folders;
    ASSERT_FALSE(DesktopEntry::setAutostart(true, QStringLiteral("/usr/bin/ondrava")).has_value());
    const QString autostart =
        read(DesktopEntry::configFolder() + QStringLiteral("/autostart/") + QString::fromLatin1(DesktopEntry::FileName));
    const QString icon = namedIconFile(autostart, folders.data());
    ASSERT_FALSE(icon.isEmpty()) << autostart.toStdString();
    EXPECT_TRUE(read(icon).startsWith(QStringLiteral("<svg"))) << icon.toStdString();

    ASSERT_TRUE(QFile::remove(icon));
    ASSERT_FALSE(DesktopEntry::installSchemeHandler(QStringLiteral("/usr/bin/ondrava")).has_value());
    const QString application =
        read(DesktopEntry::applicationsFolder() + u'/' + QString::fromLatin1(DesktopEntry::FileName));
    EXPECT_EQ(namedIconFile(application, folders.data()), icon);
    EXPECT_TRUE(QFile::exists(icon));
}
