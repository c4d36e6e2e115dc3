#pragma once

#include "AddressBook.h"
#include "FolderAccess.h"
#include "TaskLists.h"

// Task lists held in memory, under an access status the test sets.
class TestTaskLists : public TaskLists
{
public:
    int status() const override { return access; }
    QStringList lists() const override { return titles; }
    QList<TaskItem> openItems(const QStringList &names) const override
    {
        QList<TaskItem> out;
        // Empty names means every list.
        for (const TaskItem &item : items)
            if (!item.completed && (names.isEmpty() || names.contains(item.list)))
                out << item;
        return out;
    }
    std::optional<TaskItem> add(const TaskDraft &draft, const QString &list, QString *error) override
    {
        // A refused write leaves drafts and items unchanged, and needs a non-null error.
        if (failWrites) {
            *error = QStringLiteral("写入失败");
            return std::nullopt;
        }
        drafts << draft;
        // The uid is the item count before appending: with two items present, the new one is N2.
        TaskItem item{QStringLiteral("N%1").arg(items.size()), draft.title, draft.notes, list, {}, {}, false};
        // A draft with dueAt sets day and time and its dueDate is ignored; dueDate alone leaves
        // dueTime empty.
        if (draft.dueAt) {
            item.dueDay = draft.dueAt->date();
            item.dueTime = draft.dueAt->time();
        } else if (draft.dueDate) {
            item.dueDay = draft.dueDate;
        }
        items << item;
        return item;
    }
    std::optional<TaskItem> complete(const QString &uid, QString *) override
    {
        for (TaskItem &item : items)
            if (item.uid == uid) {
                item.completed = true;
                return item;
            }
        // An unknown uid changes nothing and leaves the error text untouched.
        return std::nullopt;
    }

    int access = FolderAccess::granted;
    QStringList titles;
    QList<TaskItem> items;
    QList<TaskDraft> drafts;
    bool failWrites = false;
};

// Cards held in memory, under an access status the test sets.
class TestAddressBook : public AddressBook
{
public:
    int status() const override { return access; }
    QList<AddressCard> cards() const override { return list; }

    int access = FolderAccess::granted;
    QList<AddressCard> list;
};
