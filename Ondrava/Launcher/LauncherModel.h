#pragma once

#include <QDateTime>
#include <QObject>
#include <QVariantList>

#include <functional>

class AppCatalog;
class ApplicationLauncher;
class LauncherFolders;
class LauncherUsage;

// What the launcher works over; every member is required.
struct LauncherEnvironment
{
    AppCatalog *catalog = nullptr;
    LauncherUsage *usage = nullptr;
    LauncherFolders *folders = nullptr;
    ApplicationLauncher *launcher = nullptr;
    // The heads-up message of a launch that did not start.
    std::function<void(const QString &text)> notify;
    std::function<QDateTime()> now;
};

// The launcher's state: the recent row, the grid of folders and applications, the hits of the
// query, the open folder, and launching. Only a launch that GIO reports started is counted.
class LauncherModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList recent READ recent NOTIFY itemsChanged)
    Q_PROPERTY(QString openFolder READ openFolder NOTIFY openFolderChanged)
    Q_PROPERTY(QString openFolderName READ openFolderName NOTIFY openFolderChanged)
    Q_PROPERTY(QVariantList folderItems READ folderItems NOTIFY openFolderChanged)
    Q_PROPERTY(int selected READ selected NOTIFY selectedChanged)

public:
    static constexpr int RecentLimit = 7;

    explicit LauncherModel(LauncherEnvironment environment, QObject *parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    // {kind: "app"|"folder", id, name, icon, apps (a folder's first icons)}
    QVariantList items() const { return m_items; }
    QVariantList recent() const { return m_recent; }
    QString openFolder() const { return m_openFolder; }
    QString openFolderName() const;
    QVariantList folderItems() const;
    int selected() const { return m_selected; }

    Q_INVOKABLE void moveSelection(int step);
    // Launches the selected item (a folder opens).
    Q_INVOKABLE void activate();
    // True when the application started.
    Q_INVOKABLE bool launch(const QString &appId);
    Q_INVOKABLE void enterFolder(const QString &folderId);
    Q_INVOKABLE void closeFolder();
    // A new folder of two or more installed applications; its id, empty when refused.
    Q_INVOKABLE QString createFolder(const QStringList &appIds);
    Q_INVOKABLE void renameFolder(const QString &folderId, const QString &name);
    Q_INVOKABLE void addToFolder(const QString &appId, const QString &folderId);
    Q_INVOKABLE void removeFromFolder(const QString &appId);
    Q_INVOKABLE void dissolveFolder(const QString &folderId);
    Q_INVOKABLE void removeFromRecent(const QString &appId);
    Q_INVOKABLE void reveal(const QString &appId);
    // Called at each showing: a fresh catalogue and an empty query.
    Q_INVOKABLE void prepare();

signals:
    void queryChanged();
    void itemsChanged();
    void openFolderChanged();
    void selectedChanged();
    // An application started: the launcher hides.
    void launched(const QString &appId);

private:
    void rebuild();
    void foldersChanged();
    void setSelected(int index);
    bool installed(const QString &appId) const;
    QVariantMap appItem(const QString &appId) const;

    LauncherEnvironment m_env;
    QString m_query;
    QVariantList m_items;
    QVariantList m_recent;
    QString m_openFolder;
    int m_selected = -1;
};
