#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// A folder of the launcher: at least two applications, each in no other folder.
struct LauncherFolder
{
    QString id; // an upper-case UUID, fixed at creation
    QString name;
    QStringList apps;

    bool operator==(const LauncherFolder &other) const = default;
};

// The launcher's folders, kept in "launcher-folders.json" in the data folder.
class LauncherFolders
{
public:
    // `path` empty: the folders live in memory only.
    explicit LauncherFolders(QString path);

    const QList<LauncherFolder> &folders() const { return m_folders; }
    std::optional<LauncherFolder> folder(const QString &id) const;
    std::optional<LauncherFolder> folderContaining(const QString &appId) const;

    // None for fewer than two distinct applications; they leave their old folders first.
    std::optional<LauncherFolder> create(const QStringList &appIds, const QString &proposedName);
    void add(const QString &appId, const QString &folderId);
    // Takes the application out of every folder and dissolves folders left with one; does not save.
    void removeApp(const QString &appId);
    void rename(const QString &folderId, const QString &proposedName);
    // Dissolves the folder; its applications become loose again.
    void deleteFolder(const QString &folderId);
    // Drops applications that are no longer installed; an empty set touches nothing.
    void prune(const QSet<QString> &installed);
    void save();

    // Trimmed and cut to 24 characters; "文件夹" when nothing is left.
    static QString normalizedName(const QString &proposed);
    static std::optional<QString> categoryName(const QString &category);
    // The shared category name of all applications, else "文件夹".
    static QString defaultName(const QList<std::optional<QString>> &categories);

private:
    void dropSmallFolders();

    QString m_path;
    QList<LauncherFolder> m_folders;
};
