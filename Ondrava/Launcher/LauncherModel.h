#pragma once

#include "Clock.h"
#include "LauncherTileModel.h"

#include <QDateTime>
#include <QObject>
#include <QRect>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AppCatalog;
class AppIconCache;
class ApplicationLauncher;
class LauncherFolders;
class LauncherUsage;
struct InstalledApp;

// What the launcher works over; every member but `icons` is required.
struct LauncherDeps
{
    AppCatalog *catalog = nullptr;
    // The icons in memory, for showing them in the first frame; may be absent.
    AppIconCache *icons = nullptr;
    LauncherUsage *usage = nullptr;
    LauncherFolders *folders = nullptr;
    ApplicationLauncher *launcher = nullptr;
    // The heads-up message of a launch that did not start.
    std::function<void(const QString &text)> notify;
    const Clock *clock = &Clock::system();
};

// The launcher's state: the recent row, the grid of folders and applications, the hits of the
// query, the open folder, and launching. Only a launch that GIO reports started is counted.
class LauncherModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    // The same tiles as a list model the grid keeps its delegates over.
    Q_PROPERTY(QObject *grid READ grid CONSTANT)
    Q_PROPERTY(QVariantList recent READ recent NOTIFY recentChanged)
    Q_PROPERTY(QString openFolder READ openFolder NOTIFY openFolderChanged)
    Q_PROPERTY(QString openFolderName READ openFolderName NOTIFY openFolderChanged)
    Q_PROPERTY(QVariantList folderItems READ folderItems NOTIFY openFolderChanged)
    // The selected tile, counted over the recent row and then the grid (or the hits).
    Q_PROPERTY(int selected READ selected NOTIFY selectedChanged)
    // Columns of the main grid; the view writes how many fit, the arrows step rows by it.
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    // The open folder's name is being edited.
    Q_PROPERTY(bool renaming READ renaming WRITE setRenaming NOTIFY renamingChanged)
    Q_PROPERTY(int appCount READ appCount NOTIFY itemsChanged)

public:
    static constexpr int RecentLimit = 8;

    explicit LauncherModel(LauncherDeps deps, QObject *parent = nullptr);

    // The launcher's card on a screen's free area: 70 % by 72 % of it, within 760–1480 by
    // 500–1000, and never larger than the area.
    static QSize panelSize(const QRect &area);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    // {kind: "app"|"folder", id, name, icon, apps (a folder's first icons)}
    QVariantList items() const;
    const QList<LauncherTile> &tiles() const { return m_grid->tiles(); }
    QObject *grid() const { return m_grid; }
    QVariantList recent() const { return m_recent; }
    QString openFolder() const { return m_openFolder; }
    QString openFolderName() const;
    QVariantList folderItems() const;
    int selected() const { return m_selected; }
    int columns() const { return m_columns; }
    void setColumns(int columns);
    bool renaming() const { return m_renaming; }
    void setRenaming(bool renaming);
    int appCount() const;

    Q_INVOKABLE void moveSelection(int step);
    // Up (negative) or down a row, within the recent row or the grid and from one to the other:
    // the same column, or the last tile of a shorter row.
    Q_INVOKABLE void moveRow(int rows);
    // Ctrl+1–9: the n-th tile counted over the recent row, then the grid; nothing past the end.
    Q_INVOKABLE void quickOpen(int n);
    // Escape inside the launcher: ends renaming, else closes the open folder; false when there
    // was neither, so the launcher itself closes.
    Q_INVOKABLE bool cancel();
    // Launches the selected item (a folder opens).
    Q_INVOKABLE void activate();
    // True when the application started.
    Q_INVOKABLE bool launch(const QString &appId);
    Q_INVOKABLE void enterFolder(const QString &folderId);
    Q_INVOKABLE void closeFolder();
    // A new folder of two or more installed applications; its id, empty when refused.
    Q_INVOKABLE QString createFolder(const QStringList &appIds);
    // "新建文件夹" of a tile: the application and the next loose one by name make a folder,
    // which opens with its name ready for editing.
    Q_INVOKABLE void newFolder(const QString &appId);
    // The folders an application can be moved to: {id, name}, the one holding it left out.
    Q_INVOKABLE QVariantList folderTargets(const QString &appId) const;
    // The id of the folder holding the application, empty when loose.
    Q_INVOKABLE QString folderOf(const QString &appId) const;
    // An application dragged onto a tile of the grid (kind "app" or "folder"); true when taken.
    Q_INVOKABLE bool dropOnTile(const QString &draggedId, const QString &targetKind, const QString &targetId);
    // An application dragged out of the open folder onto its backdrop; true when taken.
    Q_INVOKABLE bool dropOnBackdrop(const QString &appId);
    Q_INVOKABLE void renameFolder(const QString &folderId, const QString &name);
    Q_INVOKABLE void addToFolder(const QString &appId, const QString &folderId);
    Q_INVOKABLE void removeFromFolder(const QString &appId);
    Q_INVOKABLE void dissolveFolder(const QString &folderId);
    Q_INVOKABLE void removeFromRecent(const QString &appId);
    Q_INVOKABLE void reveal(const QString &appId);
    // Whether a tile's icon ("image://appicon/<id>") is in memory already.
    Q_INVOKABLE bool iconReady(const QString &source) const;
    // Called at each showing: a fresh catalogue and an empty query.
    Q_INVOKABLE void prepare();

signals:
    void queryChanged();
    void itemsChanged();
    void recentChanged();
    void openFolderChanged();
    void selectedChanged();
    void columnsChanged();
    void renamingChanged();
    // An application started: the launcher hides.
    void launched(const QString &appId);

private:
    void rebuild(bool byKey = true);
    void foldersChanged();
    void setSelected(int index);
    bool installed(const QString &appId) const;
    QVariantMap appItem(const QString &appId) const;
    static LauncherTile appTile(const InstalledApp &app);
    // The recent tiles and the grid's.
    int itemCount() const;
    // Opens the folder of that tile, launches its application; nothing past the end.
    void openAt(int index);
    int moveRowOnce(int current, bool down) const;
    void clampSelection();

    LauncherDeps m_deps;
    QString m_query;
    LauncherTileModel *m_grid;
    QVariantList m_recent;
    QString m_openFolder;
    int m_selected = 0;
    int m_columns = 6;
    bool m_renaming = false;
};
