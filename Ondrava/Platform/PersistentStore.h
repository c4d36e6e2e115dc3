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

    // Why a store could not be opened, for a reason the interface can word.
    enum class OpenFailure { none, notADatabase, damaged, noAccess, diskFull, busy, ioError, other };

    // Opens or creates the store; on failure returns null, says why in `error` (SQLite's own text)
    // and, when asked, which kind of failure it was in `failure`.
    // Missing tables and columns of a store made by an older build are added.
    static std::unique_ptr<PersistentStore> open(const QString &path, const QList<const ModelSchema *> &schemas,
                                                 QString *error, OpenFailure *failure = nullptr);
    // The same in two steps: the file's work (checks, log mode, tables), which may run on a
    // worker, then `attach` on the thread that will use the store, which makes its main context.
    static std::unique_ptr<PersistentStore> prepare(const QString &path, const QList<const ModelSchema *> &schemas,
                                                    QString *error, OpenFailure *failure = nullptr);
    void attach(const QList<const ModelSchema *> &schemas);
    ~PersistentStore();

    ModelContext &mainContext() { return *m_context; }
    QString path() const { return m_path; }

private:
    struct Checkpointer;

    PersistentStore();
    bool prepareSchema(const QList<const ModelSchema *> &schemas, QString *error);
    void checkpointOffThread();

    sqlite3 *m_db = nullptr;
    QString m_path;
    std::unique_ptr<ModelContext> m_context;
    std::unique_ptr<Checkpointer> m_checkpointer;
};
