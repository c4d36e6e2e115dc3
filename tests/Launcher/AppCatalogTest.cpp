#include "AppCatalog.h"
#include "DesktopApplications.h"
#include "Eventually.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AppCatalogTest : public OndravaTest
{
protected:
    AppCatalogTest()
    {
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        qputenv("LANGUAGE", "zh_CN");
        user = root.path() + "/home/applications";
        system = root.path() + "/usr/applications";
        QDir().mkpath(user + "/vendor");
        QDir().mkpath(system);
    }

    void write(const QString &path, const QByteArray &body)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
    }

    static QByteArray entry(const QByteArray &name, const QByteArray &more = {}, const QByteArray &exec = "true")
    {
        return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + more;
    }

    static QStringList ids(const QList<InstalledApp> &apps)
    {
        QStringList out;
        for (const InstalledApp &app : apps)
            out << app.id;
        return out;
    }

    QTemporaryDir root;
    QString user;
    QString system;
};

} // namespace

TEST_F(AppCatalogTest, ListsTheFirstEntryOfEachIdAndLeavesOutWhatIsNotShownHere)
{
    write(user + "/wechat.desktop",
          entry("WeChat", "Name[zh_CN]=微信\nGenericName=Messenger\nKeywords=chat;IM;\nCategories=Network;InstantMessaging;\n"));
    write(user + "/vendor/tool.desktop", entry("Vendor Tool", "Categories=Development;\n"));
    write(user + "/nodisplay.desktop", entry("Hidden One", "NoDisplay=true\n"));
    write(user + "/hidden.desktop", entry("Gone", "Hidden=true\n"));
    write(user + "/link.desktop", "[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.org\n");
    write(user + "/tryexec.desktop", entry("Try", "TryExec=/nonexistent/program\n"));
    write(user + "/kde.desktop", entry("KDE Only", "OnlyShowIn=KDE;\n"));
    write(user + "/notgnome.desktop", entry("Not GNOME", "NotShowIn=GNOME;\n"));
    write(user + "/missing.desktop", entry("Missing", {}, "/nonexistent/program --flag"));
    write(user + "/broken.desktop", "this is [not a desktop entry\n\x01\x02");
    write(user + "/huge.desktop", entry("Huge", "Comment=" + QByteArray(DesktopApplications::MaxEntryBytes, 'x') + "\n"));
    // The user's hidden entry hides the system's one of the same id.
    write(system + "/hidden.desktop", entry("System Copy"));
    write(system + "/wechat.desktop", entry("System WeChat"));
    write(system + "/calc.desktop", entry("Calculator", "Categories=Utility;Calculator;\n", "sh -c 'echo \"$HOME; rm -rf x\"' %U"));

    const AppCatalog::Scan result = AppCatalog::scan({user, system});
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(ids(result.apps), (QStringList{"vendor-tool.desktop", "wechat.desktop", "calc.desktop"}));

    const InstalledApp &wechat = result.apps.at(1);
    EXPECT_EQ(wechat.name, QStringLiteral("微信"));
    EXPECT_EQ(wechat.aliases, (QStringList{"WeChat", "Messenger", "chat", "IM", "true"}));
    EXPECT_EQ(wechat.category, QStringLiteral("social-networking"));
    EXPECT_EQ(wechat.url, QUrl::fromLocalFile(user + "/wechat.desktop"));
    EXPECT_EQ(result.apps.at(0).category, QStringLiteral("developer-tools"));
    EXPECT_EQ(result.apps.at(2).category, QStringLiteral("utilities"));
    EXPECT_TRUE(result.apps.at(2).aliases.contains(QStringLiteral("sh")));
}

TEST_F(AppCatalogTest, AFolderThatCannotBeListedMakesTheScanIncomplete)
{
    write(system + "/calc.desktop", entry("Calculator"));
    const QString unreadable = root.path() + "/not-a-folder";
    write(unreadable, "x");
    const AppCatalog::Scan partial = AppCatalog::scan({unreadable, system});
    EXPECT_FALSE(partial.complete);
    EXPECT_EQ(ids(partial.apps), QStringList{"calc.desktop"});
    // A folder that does not exist holds nothing for certain.
    EXPECT_TRUE(AppCatalog::scan({root.path() + "/none", system}).complete);
}

TEST_F(AppCatalogTest, ScansOffTheGuiThreadQueuesOneRescanAndReplacesAppsOnlyOnChange)
{
    write(system + "/calc.desktop", entry("Calculator"));
    AppCatalog catalog({user, system});
    QSignalSpy changed(&catalog, &AppCatalog::appsChanged);
    QSignalSpy applied(&catalog, &AppCatalog::scanApplied);
    catalog.startQuery();
    EXPECT_TRUE(catalog.scanning());
    catalog.rescan();
    catalog.rescan();
    catalog.rescan();
    EXPECT_TRUE(catalog.rescanRequested());
    ASSERT_EVENTUALLY(applied.size() == 2 && !catalog.scanning());
    QTest::qWait(50);
    EXPECT_EQ(applied.size(), 2);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(ids(catalog.apps()), QStringList{"calc.desktop"});

    // Fresh and not empty: nothing to do.
    catalog.refresh(60);
    EXPECT_FALSE(catalog.scanning());
    catalog.refresh(0);
    EXPECT_TRUE(catalog.scanning());
    ASSERT_EVENTUALLY(!catalog.scanning());
    EXPECT_EQ(changed.size(), 1);

    // A new entry in a watched folder is picked up by itself.
    write(user + "/new.desktop", entry("New App"));
    ASSERT_EVENTUALLY(catalog.count() == 2, 5000);
}

TEST_F(AppCatalogTest, GioLaunchesAnEntryWithoutAShellAndReportsOneThatCannotStart)
{
    const QString marker = root.path() + "/launched; echo injected";
    // The program gets the marker path as one argument: the ';' never reaches a shell.
    write(user + "/marker.desktop", entry("Marker", {}, "touch \"" + QFile::encodeName(marker) + "\""));
    write(user + "/missing.desktop", entry("Missing", {}, "/nonexistent/program"));
    auto launcher = createApplicationLauncher();
    EXPECT_EQ(launcher->launch(user + "/marker.desktop"), std::nullopt);
    ASSERT_EVENTUALLY(QFile::exists(marker), 5000);
    EXPECT_FALSE(QFile::exists(root.path() + "/launched"));

    const auto refused = launcher->launch(user + "/missing.desktop");
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->isEmpty());
}
