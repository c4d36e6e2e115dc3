#pragma once

#include "DataStore.h"
#include "DataTools.h"
#include "ToolText.h"

#include <memory>

// Shared by the files that build the record tools.
namespace DataToolsSupport {

using Services = std::shared_ptr<DataToolDeps>;

// A change the model is told about must be in the store; a failed save is said, not hidden.
inline const QString kSaveFailed = QStringLiteral("保存失败：数据暂时无法写入，请稍后再试");

inline QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// "2025-03-05"
inline QString dayText(const Day &day)
{
    return day.description();
}

inline void saveOrThrow(DataStore &store)
{
    if (!store.save())
        throw ToolError(kSaveFailed);
}

// Saves records just inserted; when that fails they are taken back, so nothing half-done stays.
inline void saveInsertedOrThrow(DataStore &store, const QList<std::shared_ptr<PersistentRecord>> &inserted)
{
    if (store.save())
        return;
    for (const auto &record : inserted)
        store.context().remove(record);
    throw ToolError(kSaveFailed);
}

template<typename T>
std::shared_ptr<T> recordNumbered(DataStore &store, qint64 id)
{
    return store.first<T>(T::q(T::f_id) == id);
}

// A day the model wrote; none when unreadable. Throws for a numeric date the calendar lacks.
std::optional<Day> readDay(const std::optional<QString> &text, const Day &today);

// The photo names still named by a document or meal.
void removeUnusedImages(DataStore &store, const QString &folder, const QStringList &candidates);

ToolList documentTools(const Services &s);   // list_documents, get_document, upsert_document
ToolList peopleTools(const Services &s);     // list_people
ToolList memoryTools(const Services &s);     // search_memory
ToolList wellbeingTools(const Services &s);  // mood, health, meals, notes
ToolList goalTools(const Services &s);       // list_goals, create_goal, update_goal_step

} // namespace DataToolsSupport
