#pragma once

#include "DataStore.h"

#include <QObject>
#include <QSet>

// Counts the saves of a store that wrote records of any of `models` (of any model when none are
// named): what a reader following those models (the reminder scheduler, a screen) is told of.
class SaveCounter
{
public:
    explicit SaveCounter(DataStore &store, QSet<QString> models = {})
    {
        if (models.isEmpty())
            for (const ModelSchema *schema : DataStore::schemaModels())
                models.insert(schema->typeName);
        store.onSavesOf(std::move(models), &m_context, [this] { ++m_count; });
    }
    SaveCounter(const SaveCounter &) = delete;
    SaveCounter &operator=(const SaveCounter &) = delete;

    operator int() const { return m_count; }
    void reset() { m_count = 0; }

private:
    QObject m_context;
    int m_count = 0;
};
