#include "DesktopIconTheme.h"
#include "PrivateIconTheme.h"
#include "QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A small icon tree of two search bases and a fallback folder, made the process's icon settings
// for one test.
class DesktopIconThemeTest : public ::testing::Test
{
protected:
    DesktopIconThemeTest()
    {
        index("Main", "Inherits=Parent\n"
                      "Directories=48x48/apps,128x128/apps,256x256/apps,scalable/apps,unsized/apps\n"
                      "ScaledDirectories=64x64@2/apps\n",
              "[48x48/apps]\nSize=48\nType=Fixed\n"
              "[128x128/apps]\nSize=128\nType=Fixed\n"
              "[256x256/apps]\nSize=256\n"
              "[64x64@2/apps]\nSize=64\nScale=2\nType=Fixed\n"
              "[scalable/apps]\nSize=64\nMinSize=96\nMaxSize=512\nType=Scalable\n"
              "[unsized/apps]\nType=Fixed\n");
        // Inherits its child back: the chain must still end.
        index("Parent", "Inherits=Main,Parent\nDirectories=32x32/apps\n", "[32x32/apps]\nSize=32\n");
        index("hicolor", "Directories=128x128/apps\n", "[128x128/apps]\nSize=128\nType=Fixed\n");
    }

    QString base() const { return m_dir.filePath(QStringLiteral("icons")); }
    QString more() const { return m_dir.filePath(QStringLiteral("more")); }
    QString pixmaps() const { return m_dir.filePath(QStringLiteral("pixmaps")); }
    QString path(const char *relative) const { return m_dir.filePath(QLatin1String(relative)); }

    void index(const char *theme, const char *head, const char *groups)
    {
        write(base() + u'/' + QLatin1String(theme) + QLatin1String("/index.theme"),
              QByteArray("[Icon Theme]\nName=") + theme + '\n' + head + '\n' + groups);
    }
    static void write(const QString &path, const QByteArray &bytes = {})
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private:
    QTemporaryDir m_dir;
    const PrivateIconTheme m_theme{QStringLiteral("Main"), {base(), more()}, {pixmaps()}};
};

TEST_F(DesktopIconThemeTest, FindsTheFileTheThemeRulesChoose)
{
    for (const char *file : {
             // Exact size over larger and smaller ones.
             "icons/Main/48x48/apps/exact.png", "icons/Main/128x128/apps/exact.png", "icons/Main/256x256/apps/exact.png",
             // No exact size: 48 is 80 from 128, 256 is 128 from it.
             "icons/Main/48x48/apps/near.png", "icons/Main/256x256/apps/near.png",
             // A drawing whose range holds 128 matches; PNG before SVG before XPM in one folder.
             "icons/Main/256x256/apps/drawn.png", "icons/Main/scalable/apps/drawn.svg", "icons/Main/scalable/apps/drawn.xpm",
             "icons/Main/48x48/apps/old.xpm",
             // 64 at scale 2 is 128 pixels, though no match for scale 1.
             "icons/Main/48x48/apps/scaled.png", "icons/Main/64x64@2/apps/scaled.png",
             // A folder of no size is never looked in.
             "icons/Main/unsized/apps/unsized.png", "icons/Main/256x256/apps/unsized.png",
             // The theme's folders count under a base that holds no index of it.
             "more/Main/128x128/apps/elsewhere.png",
             "icons/Parent/32x32/apps/inherited.png",
             // The theme's own, even of another size, before hicolor's.
             "icons/Main/48x48/apps/both.png", "icons/hicolor/128x128/apps/both.png",
             "icons/hicolor/128x128/apps/plain.png",
             "pixmaps/legacy.png", "icons/hicolor/128x128/apps/legacy.png",
             "pixmaps/only-pixmap.xpm",
             // The whole name anywhere before a shorter one.
             "icons/Main/128x128/apps/gen.png", "icons/hicolor/128x128/apps/gen-full.png",
             "icons/hicolor/128x128/apps/dash.png",
         })
        write(path(file));
    const struct {
        const char *name;
        const char *file;
    } cases[] = {
        {"exact", "icons/Main/128x128/apps/exact.png"},
        {"near", "icons/Main/48x48/apps/near.png"},
        {"drawn", "icons/Main/scalable/apps/drawn.svg"},
        {"old", "icons/Main/48x48/apps/old.xpm"},
        {"scaled", "icons/Main/64x64@2/apps/scaled.png"},
        {"unsized", "icons/Main/256x256/apps/unsized.png"},
        {"elsewhere", "more/Main/128x128/apps/elsewhere.png"},
        {"inherited", "icons/Parent/32x32/apps/inherited.png"},
        {"both", "icons/Main/48x48/apps/both.png"},
        {"plain", "icons/hicolor/128x128/apps/plain.png"},
        {"legacy", "icons/hicolor/128x128/apps/legacy.png"},
        {"only-pixmap", "pixmaps/only-pixmap.xpm"},
        {"gen-full", "icons/hicolor/128x128/apps/gen-full.png"},
        {"gen-other", "icons/Main/128x128/apps/gen.png"},
        {"dash-a-b", "icons/hicolor/128x128/apps/dash.png"},
        {"missing", ""},
        {"missing-too", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DesktopIconTheme::iconPath(QString::fromLatin1(c.name), 128, DesktopIconTheme::Settings::current()),
                  *c.file ? path(c.file) : QString());
    }
}

TEST_F(DesktopIconThemeTest, WithoutAPlatformThemeHicolorIsStillSearched)
{
    write(path("icons/hicolor/128x128/apps/plain.png"));
    write(path("icons/Main/128x128/apps/themed.png"));
    for (const char *theme : {"", "NotInstalled"}) {
        SCOPED_TRACE(theme);
        QIcon::setThemeName(QLatin1String(theme));
        EXPECT_EQ(DesktopIconTheme::iconPath(QStringLiteral("plain"), 128, DesktopIconTheme::Settings::current()), path("icons/hicolor/128x128/apps/plain.png"));
        EXPECT_EQ(DesktopIconTheme::iconPath(QStringLiteral("themed"), 128, DesktopIconTheme::Settings::current()), QString());
    }
}

} // namespace
