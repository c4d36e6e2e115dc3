/*
 * Loads one memory into editable members and writes them back to the store on request. The
 * constructor copies the record's fields, the setters change just the copies, and save() and
 * forget() look the record up again by m_id, so the editor holds no record while it is open. Both
 * finish with a store save and then done().
 */
#include "MemoryEditorModel.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "Memory.h"
#include "MemoryCategories.h"
#include "RecordNumbers.h"

#include <QDateTime>

MemoryEditorModel::MemoryEditorModel(const SettingsDeps &deps, qint64 id, QObject *parent)
    : SettingsPageModel(deps, parent), m_id(id)
{
    if (m_id == 0 || !m_deps.store)
        return;
    if (const auto memory = m_deps.store->memory(m_id)) {
        m_content = memory->content();
        m_category = memory->category();
        m_importance = memory->importance();
    } else {
        // The memory is gone: with the number back at 0 the editor behaves as one for a new
        // memory, with the default category and importance.
        m_id = 0;
    }
}

QString MemoryEditorModel::title() const
{
    return editing() ? localizedText(QStringLiteral("编辑记忆")) : localizedText(QStringLiteral("添加记忆"));
}

void MemoryEditorModel::setContent(const QString &value)
{
    if (m_content == value)
        return;
    m_content = value;
    emit changed();
}

void MemoryEditorModel::setCategory(const QString &value)
{
    if (m_category == value)
        return;
    m_category = value;
    emit changed();
}

void MemoryEditorModel::setImportance(int value)
{
    if (m_importance == value)
        return;
    m_importance = value;
    emit changed();
}

QVariantList MemoryEditorModel::categories() const
{
    return MemoryCategories::options();
}

void MemoryEditorModel::save()
{
    // canSave() is tested here too, so empty content is not stored whatever the caller does.
    if (!canSave() || !m_deps.store)
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (editing()) {
        if (const auto memory = m_deps.store->memory(m_id)) {
            memory->setContent(m_content);
            memory->setCategory(m_category);
            memory->setImportance(m_importance);
            memory->setUpdatedAt(now);
        }
    } else {
        // The number is taken before the record exists, whatever the save does.
        const qint64 number = nextRecordNumber<Memory>();
        // A memory made here is marked "manual", which MemoriesScreenModel::subtitle() shows, and
        // gets the same moment for both its times.
        m_deps.store->context().insert(
            std::make_shared<Memory>(number, m_content, m_category, m_importance, QStringLiteral("manual"), now, now));
    }
    m_deps.store->save();
    emit done();
}

void MemoryEditorModel::forget()
{
    if (!editing() || !m_deps.store)
        return;
    if (const auto memory = m_deps.store->memory(m_id))
        m_deps.store->context().remove(memory);
    m_deps.store->save();
    emit done();
}
