#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

// The files of one kind below a folder, kept current with a file watcher: `update` says which
// files appeared, changed or went away since the last call, so each is read again only when it
// changed. Folders are always watched; files are watched one by one up to `maxWatchedFiles`
// (an edit made in place to a file past that bound shows once its folder changes).
// Symbolic links are not followed; at most `maxFiles` files are listed.
class VdirFolderWatch
{
public:
    // `pattern` like "*.ics"; `recursive` lists subfolders too.
    VdirFolderWatch(QString pattern, bool recursive, int maxFiles);
    ~VdirFolderWatch();
    VdirFolderWatch(const VdirFolderWatch &) = delete;
    VdirFolderWatch &operator=(const VdirFolderWatch &) = delete;

    struct Changes
    {
        bool reset = false; // the folder itself changed: forget everything read before
        QStringList changed; // new or changed files, to read again
        QStringList removed;
        bool any() const { return reset || !changed.isEmpty() || !removed.isEmpty(); }
    };
    Changes update(const QString &root);
    // A file this process just wrote: read it again at the next update, without waiting for
    // the watcher's signal.
    void touch(const QString &path);

    static constexpr int maxWatchedFiles = 4096;

private:
    struct Stamp
    {
        qint64 size = -1;
        qint64 modified = 0;
        bool operator==(const Stamp &) const = default;
    };
    void rescanAll(Changes &changes);
    void scanFolder(const QString &dir, Changes &changes);
    void dropBelow(const QString &dir, Changes &changes);
    void watchFile(const QString &path);
    void rewatch(const QString &path);

    QString m_pattern;
    bool m_recursive;
    int m_maxFiles;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QMutex m_mutex;
    QString m_root;
    bool m_rootWatched = false;
    QSet<QString> m_dirtyFolders;
    QSet<QString> m_dirtyFiles;
    QSet<QString> m_folders;
    std::map<QString, Stamp> m_files;
};

// Each file below a folder parsed once by `parse` and kept until it changes.
template<typename Parsed>
class VdirFileCache
{
public:
    VdirFileCache(QString pattern, bool recursive, int maxFiles, std::function<Parsed(const QString &path)> parse)
        : m_watch(std::move(pattern), recursive, maxFiles)
        , m_parse(std::move(parse))
    {
    }
    // The parsed files now under `root`, ordered by path.
    const std::map<QString, Parsed> &files(const QString &root)
    {
        const auto changes = m_watch.update(root);
        if (changes.reset)
            m_parsed.clear();
        for (const QString &path : changes.removed)
            m_parsed.erase(path);
        for (const QString &path : changes.changed)
            m_parsed[path] = m_parse(path);
        m_generation += changes.any() ? 1 : 0;
        return m_parsed;
    }
    // Grows whenever `files` saw a change, for callers that keep something built from them.
    quint64 generation() const { return m_generation; }
    void touch(const QString &path) { m_watch.touch(path); }

private:
    VdirFolderWatch m_watch;
    std::function<Parsed(const QString &)> m_parse;
    std::map<QString, Parsed> m_parsed;
    quint64 m_generation = 0;
};
