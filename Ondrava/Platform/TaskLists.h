#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

template<typename Parsed>
class VdirFileCache;
#include <optional>

// One to-do item of a task list.
struct TaskItem
{
    QString uid;
    QString title;
    QString notes;
    QString list; // the title of its list
    // The due day, with its local clock time when the due is timed.
    std::optional<QDate> dueDay;
    std::optional<QTime> dueTime;
    bool completed = false;
};

// A new item: timed dues ring (an alarm at that moment); a date-only due does not.
struct TaskDraft
{
    QString title;
    QString notes;
    std::optional<QDateTime> dueAt;
    std::optional<QDate> dueDate;
};

// The user's task lists.
class TaskLists
{
public:
    virtual ~TaskLists() = default;
    // 3 readable and writable, 2 there but not usable, 0 not there (FolderAccess).
    virtual int status() const = 0;
    // The list titles, sorted.
    virtual QStringList lists() const = 0;
    // The items not completed of the lists named (every list when empty).
    virtual QList<TaskItem> openItems(const QStringList &lists) const = 0;
    // Saves a new item in the list; none with `error` set when it could not be written.
    virtual std::optional<TaskItem> add(const TaskDraft &draft, const QString &list, QString *error) = 0;
    // Marks the item of that id completed, keeping everything else; none when there is no
    // such item (`error` empty) or it could not be written (`error` set).
    virtual std::optional<TaskItem> complete(const QString &uid, QString *error) = 0;
};

class NullTaskLists : public TaskLists
{
public:
    int status() const override { return 0; }
    QStringList lists() const override { return {}; }
    QList<TaskItem> openItems(const QStringList &) const override { return {}; }
    std::optional<TaskItem> add(const TaskDraft &, const QString &, QString *) override { return std::nullopt; }
    std::optional<TaskItem> complete(const QString &, QString *) override { return std::nullopt; }
};

// iCalendar VTODO "vdir" folders: each subfolder of the folder is a list, titled by its
// "displayname" file or else its name; one item per .ics file, a new one "<UID>.ics".
// Items are parsed once and kept current with a file watcher. Writes are atomic. Large files, symbolic links and damaged files are skipped.
class VdirTaskLists : public TaskLists
{
public:
    explicit VdirTaskLists(std::function<QString()> folder);
    ~VdirTaskLists() override;
    int status() const override;
    QStringList lists() const override;
    QList<TaskItem> openItems(const QStringList &lists) const override;
    std::optional<TaskItem> add(const TaskDraft &draft, const QString &list, QString *error) override;
    std::optional<TaskItem> complete(const QString &uid, QString *error) override;

    static constexpr qint64 maxFileSize = 4 * 1024 * 1024;
    static constexpr int maxFiles = 20000;

private:
    struct ListFolder
    {
        QString title;
        QString path;
    };
    QList<ListFolder> listFolders() const;
    // The parsed items of the files directly inside `folder`, by path.
    QList<std::pair<QString, const QList<TaskItem> *>> itemFiles(const QString &folder) const;
    std::function<QString()> m_folder;
    // Each file parsed once and read again when the watcher says it changed.
    std::unique_ptr<VdirFileCache<QList<TaskItem>>> m_files;
};
