#pragma once

#include "FetchDescriptor.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <memory>
#include <optional>

struct ModelSchema;

// Reads a record store's file off the GUI thread, each read through a read-only SQLite
// connection of its own, so that a read of much (every message of a heavy user) never holds
// the window. It sees what the last save left in the file. A store without a file (one in
// memory) has no second reader. Any thread; one read at a time per caller.
class StoreReader
{
public:
    explicit StoreReader(QString path);

    // False for a store that lives in memory.
    bool isAvailable() const;

    // The values of `fields` (by index in the schema) of the records that match `descriptor`,
    // in its order; none when the file could not be read or `cancelled` was set meanwhile.
    std::optional<QList<QVariantList>> read(const ModelSchema &schema, const QList<int> &fields,
                                            const FetchDescriptor &descriptor,
                                            const std::shared_ptr<std::atomic_bool> &cancelled = {}) const;

private:
    QString m_path;
};
