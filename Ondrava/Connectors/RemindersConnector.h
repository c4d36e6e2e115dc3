#pragma once

#include "Connector.h"

#include <QDateTime>

#include <optional>

class TaskLists;
struct TaskItem;

// The user's task lists (VTODO folders, setting "reminders.folder"): the assistant lists open
// items, adds items and completes them. Apart from the assistant's own reminder records.
class RemindersConnector : public Connector
{
    Q_OBJECT
public:
    struct Item
    {
        QString id;
        QString title;
        std::optional<QString> due;       // "2025-03-01" or "2025-03-01 09:00"
        std::optional<QDateTime> dueDate; // local time; midnight for a date-only due
        std::optional<QString> list;
        std::optional<QString> notes;

        // "[id] title · 截止 … · 列表「…」 · 备注：…"
        QString line() const;
        friend bool operator==(const Item &, const Item &) = default;
    };

    RemindersConnector(std::shared_ptr<TaskLists> lists, AppDefaults &defaults, std::shared_ptr<FolderChooser> chooser,
                       QObject *parent = nullptr);
    ~RemindersConnector() override;

    // The setting "reminders.folder", else "reminders" under the data folder.
    static QString folderIn(AppDefaults &defaults);

    QString name() const override;
    QString icon() const override { return QStringLiteral("checklist"); }
    QString summary() const override;
    QStringList privacyNotes() const override;
    ToolList tools() override;

    // The lists whose title equals the trimmed name, ignoring case; none for no name.
    QStringList calendars(const std::optional<QString> &name) const;
    // Open items due before the start of today plus `days` (undated and overdue ones always),
    // earliest first, undated last, at most `limit`.
    QList<Item> open(int days, const std::optional<QString> &list, int limit, const QDateTime &now) const;
    // Throws ToolError.
    Item add(const QString &title, const std::optional<QString> &due, const std::optional<QString> &notes,
             const std::optional<QString> &list, const QDateTime &now);
    Item complete(const QString &id);
    // The setting "reminders.defaultList" when such a list exists, else the first by title.
    std::optional<QString> defaultList() const;

    static Item itemOf(const TaskItem &item);

protected:
    int systemStatus() const override;

private:
    std::shared_ptr<TaskLists> m_lists;
};
