#include "AppCatalog.h"
#include "AppDefaults.h"
#include "AppIconProvider.h"
#include "DesktopApplications.h"
#include "Eventually.h"
#include "LauncherFolders.h"
#include "LauncherModel.h"
#include "LauncherUsage.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RecordingLauncher : public ApplicationLauncher
{
public:
    std::optional<QString> launch(const QString &desktopFile) override
    {
        launches << desktopFile;
        if (desktopFile.contains(QLatin1String("broken")))
            return QStringLiteral("没有这个程序");
        return std::nullopt;
    }
    bool reveal(const QString &path) override
    {
        revealed << path;
        return true;
    }
    QStringList launches;
    QStringList revealed;
};

class LauncherModelTest : public OndravaTest
{
protected:
    LauncherModelTest()
    {
        apps = root.path() + "/applications";
        QDir().mkpath(apps);
        add("wechat", "微信", "Network;");
        add("terminal", "终端", "System;");
        add("editor", "文本编辑器", "Utility;");
        add("broken", "坏掉的", "");
        blocker = root.path() + "/blocked";
        catalog = std::make_unique<AppCatalog>(QStringList{blocker, apps});
        rescan();
        LauncherEnvironment env;
        env.catalog = catalog.get();
        env.usage = &usage;
        env.folders = &folders;
        env.launcher = &launcher;
        env.notify = [this](const QString &text) { notices << text; };
        model = std::make_unique<LauncherModel>(env);
    }

    void add(const QString &id, const QString &name, const QString &categories)
    {
        QFile file(apps + "/" + id + ".desktop");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\nIcon=/nonexistent/" + id
                    + ".png\nCategories=" + categories + "\n")
                       .toUtf8());
    }

    void rescan()
    {
        QSignalSpy applied(catalog.get(), &AppCatalog::scanApplied);
        catalog->rescan();
        ASSERT_TRUE(applied.wait(5000));
    }

    QStringList shown(const QVariantList &items) const
    {
        QStringList out;
        for (const QVariant &item : items)
            out << item.toMap().value("name").toString();
        return out;
    }

    QTemporaryDir root;
    QString apps;
    // A file here is a folder that cannot be listed.
    QString blocker;
    std::unique_ptr<AppCatalog> catalog;
    LauncherUsage usage{appDefaults(), QStringLiteral("launcher.usage")};
    LauncherFolders folders{QString()};
    RecordingLauncher launcher;
    QStringList notices;
    std::unique_ptr<LauncherModel> model;
};

} // namespace

TEST_F(LauncherModelTest, FindsByPinyinInitialsAndCountsOnlyLaunchesThatStarted)
{
    model->setQuery(QStringLiteral("wx"));
    ASSERT_EQ(shown(model->items()), QStringList{"微信"});
    EXPECT_EQ(model->selected(), 0);
    QSignalSpy launched(model.get(), &LauncherModel::launched);
    model->activate();
    EXPECT_EQ(launcher.launches, QStringList{apps + "/wechat.desktop"});
    EXPECT_EQ(launched.size(), 1);
    EXPECT_EQ(usage.entries().value("wechat.desktop").count, 1);

    // A launch that did not start: not counted, no hiding, the reason in the heads-up message.
    EXPECT_FALSE(model->launch(QStringLiteral("broken.desktop")));
    EXPECT_EQ(launched.size(), 1);
    EXPECT_FALSE(usage.entries().contains("broken.desktop"));
    EXPECT_EQ(notices, QStringList{"无法打开「坏掉的」：没有这个程序"});

    model->setQuery(QString());
    EXPECT_EQ(shown(model->recent()), QStringList{"微信"});
    model->removeFromRecent(QStringLiteral("wechat.desktop"));
    EXPECT_TRUE(model->recent().isEmpty());

    // Only installed applications can be launched; queries are bounded.
    EXPECT_FALSE(model->launch(QStringLiteral("../../etc/passwd")));
    model->setQuery(QString(100000, u'w'));
    EXPECT_EQ(model->query().size(), 200);
}

TEST_F(LauncherModelTest, FoldersTakeOnlyInstalledAppsAndSurviveAnIncompleteScan)
{
    EXPECT_TRUE(model->createFolder({"wechat.desktop", "not-installed.desktop"}).isEmpty());
    const QString folder = model->createFolder({"wechat.desktop", "terminal.desktop"});
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(folders.folder(folder)->name, QStringLiteral("文件夹"));
    QStringList grid = shown(model->items());
    EXPECT_TRUE(grid.contains(QStringLiteral("文件夹")));
    EXPECT_FALSE(grid.contains(QStringLiteral("微信")));

    model->enterFolder(folder);
    EXPECT_EQ(shown(model->folderItems()), (QStringList{"微信", "终端"}));
    model->renameFolder(folder, QStringLiteral("  常用  "));
    EXPECT_EQ(model->openFolderName(), QStringLiteral("常用"));

    // A scan that could not list a folder takes nothing as uninstalled.
    QFile blocked(blocker);
    ASSERT_TRUE(blocked.open(QIODevice::WriteOnly));
    blocked.close();
    QFile::remove(apps + "/terminal.desktop");
    rescan();
    EXPECT_FALSE(catalog->lastScanComplete());
    EXPECT_EQ(folders.folder(folder)->apps.size(), 2);
    // A complete one does: the folder of one application is gone.
    QFile::remove(blocker);
    rescan();
    EXPECT_TRUE(catalog->lastScanComplete());
    EXPECT_FALSE(folders.folder(folder));
    EXPECT_TRUE(model->openFolder().isEmpty());
    EXPECT_TRUE(shown(model->items()).contains(QStringLiteral("微信")));
}

TEST_F(LauncherModelTest, ViewLoadsOffscreenAndShowsTheGridAndTheOpenFolder)
{
    WarningCollector warnings;
    model->createFolder({"wechat.desktop", "terminal.desktop"});
    model->launch(QStringLiteral("editor.desktop"));
    OffscreenScene scene("import Ondrava.Launcher\nLauncherView { }", QUrl(QStringLiteral("qrc:/LauncherViewTest.qml")),
                         {{"floating", true}}, QSize(760, 560));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    scene.engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider(catalog.get()));
    scene.root->setProperty("model", QVariant::fromValue<QObject *>(model.get()));
    scene.settle(100);
    EXPECT_TRUE(scene.find(QStringLiteral("launcher-recent"))->isVisible());
    EXPECT_FALSE(scene.find(QStringLiteral("launcher-folder"))->isVisible());
    model->enterFolder(folders.folders().first().id);
    scene.settle();
    EXPECT_TRUE(scene.find(QStringLiteral("launcher-folder"))->isVisible());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST(AppIconProviderTest, UnreadableIconsGiveThePlaceholder)
{
    QTemporaryDir dir;
    QFile bad(dir.filePath("bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    EXPECT_TRUE(AppIconProvider::load(dir.filePath("bad.png")).isNull());
    EXPECT_TRUE(AppIconProvider::load(QString()).isNull());
    AppIconProvider provider(nullptr);
    QSize size;
    const QImage image = provider.requestImage(QStringLiteral("nothing.desktop"), &size, {});
    EXPECT_FALSE(image.isNull());
    EXPECT_LE(size.width(), AppIconProvider::MaxSide);
}
