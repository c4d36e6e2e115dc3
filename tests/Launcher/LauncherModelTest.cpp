#include "AppCatalog.h"
#include "AppLanguage.h"
#include "AppDefaults.h"
#include "AppIconCache.h"
#include "AppIconProvider.h"
#include "DesktopApplications.h"
#include "Eventually.h"
#include "FindItem.h"
#include "LoadedLibraries.h"
#include "LauncherFolders.h"
#include "LauncherModel.h"
#include "LauncherUsage.h"
#include "PrivateIconTheme.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"
#include "RecordingLauncher.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LauncherModelTest : public OndravaTest
{
protected:
    // New folders are checked by their Chinese default name.
    LanguageOverride chinese{u"zh"_qs};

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
        icons = std::make_unique<AppIconCache>(catalog.get());
        rescan();
        LauncherDeps env;
        env.catalog = catalog.get();
        env.icons = icons.get();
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
    std::unique_ptr<AppIconCache> icons;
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

TEST_F(LauncherModelTest, DropsMakeAndFillFoldersAndTakeOnlyInstalledApps)
{
    // Dropped on a loose application: a new folder, target first.
    ASSERT_TRUE(model->dropOnTile("wechat.desktop", "app", "terminal.desktop"));
    ASSERT_EQ(folders.folders().size(), 1);
    const LauncherFolder folder = folders.folders().first();
    EXPECT_EQ(folder.apps, (QStringList{"terminal.desktop", "wechat.desktop"}));
    EXPECT_TRUE(model->openFolder().isEmpty());

    struct Case
    {
        const char *dragged, *kind, *target;
        bool taken;
    } cases[] = {
        {"editor.desktop", "app", "editor.desktop", false},   // onto itself
        {"missing.desktop", "folder", "", false},             // not installed
        {"editor.desktop", "folder", "NO-SUCH-FOLDER", false}, // folder gone
        {"editor.desktop", "app", "../../etc/passwd", false},  // target not installed
    };
    for (const Case &c : cases) {
        const QString target = QString::fromLatin1(c.target).isEmpty() ? folder.id : QString::fromLatin1(c.target);
        EXPECT_EQ(model->dropOnTile(c.dragged, c.kind, target), c.taken) << c.dragged << " on " << c.target;
    }
    EXPECT_EQ(folders.folders().size(), 1);
    EXPECT_EQ(folders.folders().first().apps.size(), 2);

    // Onto an application inside a folder: it joins that folder.
    ASSERT_TRUE(model->dropOnTile("editor.desktop", "app", "wechat.desktop"));
    EXPECT_EQ(folders.folder(folder.id)->apps.last(), QStringLiteral("editor.desktop"));
    EXPECT_EQ(model->folderOf("editor.desktop"), folder.id);
    EXPECT_TRUE(model->folderTargets("editor.desktop").isEmpty());
    EXPECT_EQ(model->folderTargets("broken.desktop").size(), 1);

    // Out onto the backdrop of the open folder: only its own applications.
    model->enterFolder(folder.id);
    EXPECT_FALSE(model->dropOnBackdrop("broken.desktop"));
    EXPECT_TRUE(model->dropOnBackdrop("editor.desktop"));
    EXPECT_EQ(model->openFolder(), folder.id);
    // A folder of two losing one falls apart and closes.
    EXPECT_TRUE(model->dropOnBackdrop("wechat.desktop"));
    EXPECT_TRUE(folders.folders().isEmpty());
    EXPECT_TRUE(model->openFolder().isEmpty());
}

TEST_F(LauncherModelTest, NewFolderPairsWithTheNextLooseAppByNameAndStartsRenaming)
{
    // Sort keys: huaidiaode (坏掉的) < weixin (微信) < wenbenbianjiqi (文本编辑器) < zhongduan (终端).
    model->newFolder("editor.desktop");
    ASSERT_EQ(folders.folders().size(), 1);
    EXPECT_EQ(folders.folders().first().apps, (QStringList{"editor.desktop", "terminal.desktop"}));
    EXPECT_EQ(model->openFolder(), folders.folders().first().id);
    EXPECT_TRUE(model->renaming());

    // Escape: first the renaming, then the folder, then the launcher's own turn.
    EXPECT_TRUE(model->cancel());
    EXPECT_FALSE(model->renaming());
    EXPECT_TRUE(model->cancel());
    EXPECT_TRUE(model->openFolder().isEmpty());
    EXPECT_FALSE(model->cancel());

    // No loose key is greater: the first loose candidate.
    model->newFolder("wechat.desktop");
    ASSERT_EQ(folders.folders().size(), 2);
    EXPECT_EQ(folders.folders().last().apps, (QStringList{"wechat.desktop", "broken.desktop"}));
    // Nothing loose is left to pair with.
    model->closeFolder();
    const auto before = folders.folders();
    model->newFolder("editor.desktop");
    EXPECT_EQ(folders.folders(), before);
}

TEST_F(LauncherModelTest, ArrowsStepRowsAndCtrlDigitsOpenTheNumberedTile)
{
    for (const char *id : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})
        add(QStringLiteral("app-%1").arg(id), QStringLiteral("应用%1").arg(id), "Utility;");
    rescan();
    model->setQuery(QStringLiteral("应用"));
    ASSERT_EQ(model->items().size(), 10);
    model->setColumns(4);
    struct Case
    {
        int from, rows, to;
    } cases[] = {{1, 1, 5}, {5, -1, 1}, {1, -1, 1}, {6, 1, 9}, {9, 1, 9}, {8, 1, 8}};
    for (const Case &c : cases) {
        while (model->selected() != c.from)
            model->moveSelection(c.from > model->selected() ? 1 : -1);
        model->moveRow(c.rows);
        EXPECT_EQ(model->selected(), c.to) << c.from << " by " << c.rows;
    }

    // Numbered over the recent row, then the grid.
    model->setQuery(QString());
    ASSERT_TRUE(model->launch("editor.desktop"));
    ASSERT_TRUE(model->launch("terminal.desktop"));
    launcher.launches.clear();
    model->quickOpen(1);
    EXPECT_EQ(launcher.launches, QStringList{apps + "/terminal.desktop"});
    model->quickOpen(0);
    model->quickOpen(99);
    EXPECT_EQ(launcher.launches.size(), 1);
    model->quickOpen(3);
    EXPECT_EQ(launcher.launches.size(), 2);
    EXPECT_EQ(launcher.launches.last(), apps + "/" + model->items().first().toMap().value("id").toString());

    // The eight last launched; two of them uninstalled leave six, older ones do not move up.
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(1);
    const QStringList ten = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    for (int i = 0; i < ten.size(); ++i)
        usage.record(QStringLiteral("app-%1.desktop").arg(ten[i]), base.addSecs(i));
    QFile::remove(apps + "/app-j.desktop");
    QFile::remove(apps + "/app-e.desktop");
    rescan();
    EXPECT_EQ(shown(model->recent()), (QStringList{"应用i", "应用h", "应用g", "应用f", "应用d", "应用c"}));
}

TEST_F(LauncherModelTest, TheRecentRowIsPartOfTheSelectionAndRowsStepSectionBySection)
{
    // Three recent applications (0–2) over a grid of ten (3–12), six columns.
    for (const char *id : {"a", "b", "c", "d", "e", "f"})
        add(QStringLiteral("app-%1").arg(id), QStringLiteral("应用%1").arg(id), "Utility;");
    rescan();
    const QDateTime base = QDateTime::currentDateTimeUtc();
    usage.record(QStringLiteral("app-c.desktop"), base);
    usage.record(QStringLiteral("app-b.desktop"), base.addSecs(1));
    usage.record(QStringLiteral("app-a.desktop"), base.addSecs(2));
    model->prepare();
    ASSERT_EQ(shown(model->recent()), (QStringList{"应用a", "应用b", "应用c"}));
    ASSERT_EQ(model->items().size(), 10);
    model->setColumns(6);

    // A fresh launcher has the most recent application selected: Return opens it.
    EXPECT_EQ(model->selected(), 0);
    model->activate();
    EXPECT_EQ(launcher.launches, QStringList{apps + "/app-a.desktop"});

    struct Case
    {
        int from, rows, step, to;
    } cases[] = {
        {1, 1, 0, 4},   // down from the recent row into the grid, same column
        {4, -1, 0, 1},  // and back up
        {10, -1, 0, 4}, // up within the grid
        {8, 1, 0, 12},  // down to a shorter last row: its last tile
        {12, 1, 0, 12}, // nothing below the last row
        {12, 0, 1, 12}, // nor to the right of the last tile
        {0, -1, 0, 0},  // nothing above the first row
        {0, 0, -1, 0},
        {3, 0, -1, 2},  // left from the grid's first tile to the last recent one
        {2, 0, 1, 3},
    };
    for (const Case &c : cases) {
        while (model->selected() != c.from)
            model->moveSelection(c.from > model->selected() ? 1 : -1);
        if (c.rows != 0)
            model->moveRow(c.rows);
        else
            model->moveSelection(c.step);
        EXPECT_EQ(model->selected(), c.to) << c.from << " by " << c.rows << "/" << c.step;
    }

    // A short recent row above: up from the grid lands on its last tile.
    model->setColumns(4);
    while (model->selected() != 6)
        model->moveSelection(model->selected() < 6 ? 1 : -1);
    model->moveRow(-1);
    EXPECT_EQ(model->selected(), 2);

    // Typing starts over at the first hit; the next showing at the first recent one.
    model->setQuery(QStringLiteral("应用"));
    EXPECT_EQ(model->selected(), 0);
    model->moveSelection(3);
    model->prepare();
    EXPECT_EQ(model->selected(), 0);
}

TEST_F(LauncherModelTest, ARescanChangesOnlyTheGridTilesThatCameOrWent)
{
    model->createFolder({"wechat.desktop", "terminal.desktop"});
    auto *grid = qobject_cast<QAbstractItemModel *>(model->grid());
    ASSERT_TRUE(grid);
    QAbstractItemModelTester tester(grid, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(grid, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(grid, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(grid, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(grid, &QAbstractItemModel::dataChanged);
    QSignalSpy recentChanged(model.get(), &LauncherModel::recentChanged);

    add("calculator", "计算器", "Utility;");
    rescan();
    ASSERT_EQ(shown(model->items()), (QStringList{"文件夹", "坏掉的", "计算器", "文本编辑器"}));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), 2);
    EXPECT_EQ(inserted.first().at(2).toInt(), 2);
    EXPECT_EQ(grid->data(grid->index(2, 0), LauncherTileModel::TileRole).toMap().value("id"),
              QStringLiteral("calculator.desktop"));

    QFile::remove(apps + "/broken.desktop");
    rescan();
    EXPECT_EQ(shown(model->items()), (QStringList{"文件夹", "计算器", "文本编辑器"}));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().at(1).toInt(), 1);
    EXPECT_EQ(removed.first().at(2).toInt(), 1);
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(inserted.size(), 1);
    // Nothing was launched: the recent row is left alone.
    EXPECT_EQ(recentChanged.size(), 0);

    // A query and its clearing change the grid row by row too.
    model->setQuery(QStringLiteral("jsq"));
    EXPECT_EQ(shown(model->items()), QStringList{"计算器"});
    model->setQuery(QString());
    EXPECT_EQ(shown(model->items()), (QStringList{"文件夹", "计算器", "文本编辑器"}));
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(LauncherModelTest, ViewLoadsOffscreenAndShowsTheGridAndTheOpenFolder)
{
    WarningCollector warnings;
    model->createFolder({"wechat.desktop", "terminal.desktop"});
    model->launch(QStringLiteral("editor.desktop"));
    OffscreenScene scene("import Ondrava.Launcher\nLauncherView { }", QUrl(QStringLiteral("qrc:/LauncherViewTest.qml")),
                         {{"floating", true}}, QSize(760, 560));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    scene.engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider(icons.get()));
    scene.root->setProperty("model", QVariant::fromValue<QObject *>(model.get()));
    scene.settle(100);
    EXPECT_TRUE(scene.find(QStringLiteral("launcher-recent"))->isVisible());
    EXPECT_FALSE(scene.find(QStringLiteral("launcher-folder"))->isVisible());
    // A rescan that adds an application keeps the tiles that stay, with their icons.
    QQuickItem *grid = scene.find(QStringLiteral("launcher-grid"));
    ASSERT_TRUE(grid);
    const auto tileAt = [grid](int row) {
        QQuickItem *tile = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, row));
        return tile;
    };
    QQuickItem *firstTile = tileAt(0);
    ASSERT_TRUE(firstTile);
    add("calculator", "计算器", "Utility;");
    rescan();
    scene.settle();
    EXPECT_EQ(grid->property("count").toInt(), 4);
    EXPECT_EQ(tileAt(0), firstTile);
    EXPECT_EQ(tileAt(2)->property("item").toMap().value("name"), QStringLiteral("计算器"));
    // A keystroke shows its hits in the tiles already made, place by place.
    model->setQuery(QStringLiteral("jsq"));
    scene.settle(100);
    EXPECT_EQ(grid->property("count").toInt(), 1);
    EXPECT_EQ(tileAt(0), firstTile);
    EXPECT_EQ(firstTile->property("item").toMap().value("name"), QStringLiteral("计算器"));
    model->setQuery(QString());
    scene.settle(100);
    EXPECT_EQ(grid->property("count").toInt(), 4);
    EXPECT_EQ(tileAt(0), firstTile);
    // Ctrl+1 in the search field opens the first numbered tile: the recent one.
    launcher.launches.clear();
    QTest::keyClick(scene.window.get(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(launcher.launches, QStringList{apps + "/editor.desktop"});

    // Both context menus open over the tiles.
    const QVariantMap folderTile = model->items().first().toMap();
    ASSERT_EQ(folderTile.value("kind"), QStringLiteral("folder"));
    QMetaObject::invokeMethod(scene.root, "openMenu", Q_ARG(QVariant, folderTile), Q_ARG(QVariant, QStringLiteral("all")));
    scene.settle();
    EXPECT_TRUE(scene.root->property("folderMenuOpen").toBool());
    QTest::keyClick(scene.window.get(), Qt::Key_Escape);
    scene.settle(300);
    QMetaObject::invokeMethod(scene.root, "openMenu", Q_ARG(QVariant, model->recent().first()),
                              Q_ARG(QVariant, QStringLiteral("recent")));
    scene.settle();
    EXPECT_TRUE(scene.root->property("appMenuOpen").toBool());
    EXPECT_FALSE(scene.root->property("folderMenuOpen").toBool());
    QTest::keyClick(scene.window.get(), Qt::Key_Escape);
    scene.settle(300);

    model->enterFolder(folders.folders().first().id);
    // It fades in: visible from its first frame on, which a loaded machine may draw late.
    ASSERT_EVENTUALLY(scene.find(QStringLiteral("launcher-folder"))->isVisible());
    // Renaming shows the name field, focused, with the old name.
    model->setRenaming(true);
    scene.settle(100);
    QQuickItem *nameField = scene.find(QStringLiteral("launcher-folder-name-field"));
    ASSERT_TRUE(nameField);
    EXPECT_TRUE(nameField->isVisible());
    EXPECT_TRUE(nameField->hasActiveFocus());
    EXPECT_EQ(nameField->property("text").toString(), QStringLiteral("文件夹"));
    nameField->setProperty("text", QStringLiteral("聊天"));
    QTest::keyClick(scene.window.get(), Qt::Key_Return);
    EXPECT_EQ(model->openFolderName(), QStringLiteral("聊天"));
    EXPECT_FALSE(model->renaming());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(LauncherModelTest, TheRecentRowWrapsInsideTheCardAndTilesShowAPlaceholderUntilTheirIconIsRead)
{
    for (const char *id : {"a", "b", "c", "d", "e", "f", "g", "h"})
        add(QStringLiteral("app-%1").arg(id), QStringLiteral("应用%1").arg(id), "Utility;");
    rescan();
    const QDateTime base = QDateTime::currentDateTimeUtc();
    int second = 0;
    for (const char *id : {"a", "b", "c", "d", "e", "f", "g", "h"})
        usage.record(QStringLiteral("app-%1.desktop").arg(id), base.addSecs(++second));
    model->prepare();
    ASSERT_EQ(model->recent().size(), LauncherModel::RecentLimit);
    for (const QVariant &item : model->recent())
        ASSERT_EVENTUALLY(icons->contains(item.toMap().value("id").toString()));

    WarningCollector warnings;
    {
        // Without icons in memory the tiles draw the placeholder until their icon arrives.
        LauncherDeps cold;
        cold.catalog = catalog.get();
        cold.usage = &usage;
        cold.folders = &folders;
        cold.launcher = &launcher;
        LauncherModel coldModel(cold);
        OffscreenScene scene("import Ondrava.Launcher\nLauncherView { }", QUrl(QStringLiteral("qrc:/LauncherColdTest.qml")),
                             {{"floating", true}}, QSize(896, 620));
        ASSERT_TRUE(scene.root) << scene.errors.toStdString();
        scene.engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider(icons.get()));
        scene.root->setProperty("model", QVariant::fromValue<QObject *>(&coldModel));
        QQuickItem *recent = scene.find(QStringLiteral("launcher-recent"));
        ASSERT_TRUE(recent);
        const QList<QQuickItem *> placeholders = findItemsTopDown(recent, QStringLiteral("launcher-icon-placeholder"));
        ASSERT_EQ(placeholders.size(), LauncherModel::RecentLimit);
        EXPECT_TRUE(placeholders.first()->isVisible());
        for (QQuickItem *placeholder : placeholders)
            ASSERT_EVENTUALLY(!placeholder->isVisible());
    }

    // The card on a 1280-wide screen holds six columns: the eight recent tiles take two rows.
    OffscreenScene scene("import Ondrava.Launcher\nLauncherView { }", QUrl(QStringLiteral("qrc:/LauncherWrapTest.qml")),
                         {{"floating", true}}, QSize(LauncherModel::panelSize(QRect(0, 0, 1280, 800)).width(), 620));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    scene.engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider(icons.get()));
    scene.root->setProperty("model", QVariant::fromValue<QObject *>(model.get()));
    QQuickItem *recent = scene.find(QStringLiteral("launcher-recent"));
    ASSERT_TRUE(recent);
    // Icons in memory are there in the first frame.
    for (QQuickItem *placeholder : findItemsTopDown(recent, QStringLiteral("launcher-icon-placeholder")))
        EXPECT_FALSE(placeholder->isVisible());
    scene.settle(100);
    QQuickItem *grid = scene.find(QStringLiteral("launcher-grid"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(model->columns(), 6);
    QList<QQuickItem *> tiles;
    for (QQuickItem *child : recent->childItems())
        if (child->property("item").isValid())
            tiles << child;
    ASSERT_EQ(tiles.size(), LauncherModel::RecentLimit);
    for (QQuickItem *tile : tiles) {
        const QRectF box = tile->mapRectToItem(grid, QRectF(0, 0, tile->width(), tile->height()));
        EXPECT_GE(box.left(), 0);
        EXPECT_LE(box.right(), grid->width());
    }
    EXPECT_GT(tiles.last()->y(), tiles.first()->y());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(LauncherModelTest, DraggingATileOntoAnotherWithTheMouseMakesAFolder)
{
    WarningCollector warnings;
    OffscreenScene scene("import Ondrava.Launcher\nLauncherView { }", QUrl(QStringLiteral("qrc:/LauncherDragTest.qml")),
                         {{"floating", true}}, QSize(760, 560));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    scene.engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider(icons.get()));
    scene.root->setProperty("model", QVariant::fromValue<QObject *>(model.get()));
    scene.settle(100);
    QQuickItem *grid = scene.find(QStringLiteral("launcher-grid"));
    ASSERT_TRUE(grid);
    // The grid in name order: 坏掉的, 微信, 文本编辑器, 终端; cells of 124 × 126.
    ASSERT_EQ(shown(model->items()), (QStringList{"坏掉的", "微信", "文本编辑器", "终端"}));
    auto cellCentre = [&](int index) { return grid->mapToScene(QPointF(index * 124 + 58, 58)).toPoint(); };
    const QPoint from = cellCentre(2);
    const QPoint to = cellCentre(1);
    QTest::mousePress(scene.window.get(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 12; ++step) {
        QTest::mouseMove(scene.window.get(), from + (to - from) * step / 12);
        scene.settle(5);
    }
    QTest::mouseRelease(scene.window.get(), Qt::LeftButton, {}, to);
    scene.settle(50);
    ASSERT_EQ(folders.folders().size(), 1);
    EXPECT_EQ(folders.folders().first().apps, (QStringList{"wechat.desktop", "editor.desktop"}));
    EXPECT_EQ(shown(model->items()).first(), QStringLiteral("文件夹"));
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST(LauncherPanelTest, TheCardIsSevenTenthsOfTheScreenWithinItsBounds)
{
    struct Case
    {
        QSize area, card;
    } cases[] = {
        {{1440, 875}, {1008, 630}},
        {{2560, 1415}, {1480, 1000}},
        {{1024, 743}, {760, 535}},
        {{700, 400}, {700, 400}}, // never larger than the screen
    };
    for (const Case &c : cases)
        EXPECT_EQ(LauncherModel::panelSize(QRect(QPoint(0, 30), c.area)), c.card) << c.area.width();
}

TEST_F(LauncherModelTest, IconsAreReadAheadAfterEveryScanAndUnreadableOnesGiveTheGenericIcon)
{
    QTemporaryDir dir;
    QFile bad(dir.filePath("bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    EXPECT_TRUE(AppIconCache::load(dir.filePath("bad.png"), DesktopIconTheme::Settings::current()).isNull());
    EXPECT_TRUE(AppIconCache::load(QString(), DesktopIconTheme::Settings::current()).isNull());

    // Every application of the scan is in memory before any tile asks for it.
    for (const char *id : {"wechat.desktop", "terminal.desktop", "editor.desktop", "broken.desktop"})
        ASSERT_EVENTUALLY(icons->contains(QString::fromLatin1(id)));
    // The next scan's icons are read ahead too, after the reading thread has ended.
    QTest::qWait(AppIconCache::WorkerIdleMs + 300);
    add("calculator", "计算器", "Utility;");
    EXPECT_FALSE(icons->contains(QStringLiteral("calculator.desktop")));
    rescan();
    ASSERT_EVENTUALLY(icons->contains(QStringLiteral("calculator.desktop")));
    const QImage image = icons->icon(QStringLiteral("calculator.desktop"));
    EXPECT_FALSE(image.isNull());
    EXPECT_LE(image.width(), AppIconCache::MaxSide);
    EXPECT_TRUE(model->iconReady(QStringLiteral("image://appicon/calculator.desktop")));
    EXPECT_FALSE(model->iconReady(QStringLiteral("image://appicon/not-installed.desktop")));
}

namespace {

// A PNG file of one colour, made by hand: Qt's image writer asks every image-format plugin
// whether it writes the format, which would load them before the reads under test.
void writePicture(const QString &path, QSize size)
{
    const auto crc = [](const QByteArray &bytes) {
        quint32 c = 0xFFFFFFFF;
        for (const char byte : bytes) {
            c ^= quint8(byte);
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
        }
        return ~c;
    };
    const auto big = [](quint32 value) {
        const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        return QByteArray(bytes, 4);
    };
    const auto chunk = [&](const char *type, const QByteArray &data) {
        const QByteArray typed = type + data;
        return big(data.size()) + typed + big(crc(typed));
    };
    QByteArray rows;
    for (int y = 0; y < size.height(); ++y)
        rows += char(0) + QByteArray(size.width() * 3, char(0x60));
    // qCompress puts the length before the zlib stream.
    const QByteArray pixels = qCompress(rows).mid(4);
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8)
                           + chunk("IHDR", big(size.width()) + big(size.height()) + QByteArray("\x08\x02\0\0\0", 5))
                           + chunk("IDAT", pixels) + chunk("IEND", {});
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
}

} // namespace

// A reader that guesses the format asks every image-format plugin about the file, which maps
// them all with their libraries: PNG icons, themed or named by path, are read without any.
TEST(AppIconCacheRead, PngIconsLoadNoImageFormatPlugin)
{
    if (ranInFreshProcess())
        return;
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("icons"));
    QDir().mkpath(base + "/hicolor");
    QFile index(base + "/hicolor/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nDirectories=256x256/apps\n\n[256x256/apps]\nSize=256\nType=Fixed\n");
    index.close();
    writePicture(base + "/hicolor/256x256/apps/themed.png", {256, 256});
    writePicture(dir.filePath(QStringLiteral("Wide.PNG")), {256, 128});
    ASSERT_FALSE(isLibraryLoaded("/imageformats/"));
    const PrivateIconTheme theme(QString(), {base}, {});
    const auto settings = DesktopIconTheme::Settings::current();

    EXPECT_EQ(AppIconCache::load(QStringLiteral("themed"), settings).size(), QSize(128, 128));
    // The aspect is kept.
    EXPECT_EQ(AppIconCache::load(dir.filePath(QStringLiteral("Wide.PNG")), settings).size(), QSize(128, 64));
    EXPECT_FALSE(isLibraryLoaded("/imageformats/"));
}

TEST(AppIconCacheRead, PicturesFitTheSideWhateverTheirNameSays)
{
    QTemporaryDir dir;
    writePicture(dir.filePath(QStringLiteral("png-named.jpg")), {256, 128});
    writePicture(dir.filePath(QStringLiteral("no-suffix")), {100, 300});
    writePicture(dir.filePath(QStringLiteral("small.png")), {48, 32});
    writePicture(dir.filePath(QStringLiteral("huge.png")), {5000, 10});
    QFile drawing(dir.filePath(QStringLiteral("drawing.svg")));
    ASSERT_TRUE(drawing.open(QIODevice::WriteOnly));
    drawing.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="32"><rect width="64" height="32"/></svg>)");
    drawing.close();
    const struct {
        const char *file;
        QSize size;
    } cases[] = {
        {"png-named.jpg", {128, 64}},
        {"no-suffix", {42, 128}},
        // A raster picture is never made larger; a drawing is drawn to fit.
        {"small.png", {48, 32}},
        {"drawing.svg", {128, 64}},
        {"huge.png", {}},
        {"missing.png", {}},
    };
    const auto settings = DesktopIconTheme::Settings::current();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QImage image = AppIconCache::load(dir.filePath(QLatin1String(c.file)), settings);
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.size);
    }
}
