#pragma once

#include "ModelContext.h"
#include "PersistentRecord.h"

#include <QString>

#include <memory>

struct sqlite3;

// The file that holds the records of a schema (SQLite, a table per model, a column per stored
// field), and its main context. Opening never changes a file that is not a store of ours.
class PersistentStore
{
public:
    static constexpr const char *inMemory = ":memory:";

    // Opens or creates the store; on failure returns null and says why in `error`.
    // Missing tables and columns of a store made by an older build are added.
    static std::unique_ptr<PersistentStore> open(const QString &path, const QList<const ModelSchema *> &schemas,
                                                 QString *error);
    ~PersistentStore();

    ModelContext &mainContext() { return *m_context; }
    QString path() const { return m_path; }

private:
    PersistentStore() = default;
    bool prepareSchema(const QList<const ModelSchema *> &schemas, QString *error);

    sqlite3 *m_db = nullptr;
    QString m_path;
    std::unique_ptr<ModelContext> m_context;
};
