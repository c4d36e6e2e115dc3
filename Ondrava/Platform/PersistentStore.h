#pragma once

#include "ModelContext.h"
#include "PersistentRecord.h"
#include "StoreFailure.h"

#include <QString>

#include <memory>
#include <utility>

struct sqlite3;
class LogCheckpointer;

// The file that holds the records of a schema (SQLite, a table per model, a column per stored
// field), and its main context. Opening never changes a file that is not a store of ours.
class PersistentStore
{
public:
    static constexpr const char *inMemory = ":memory:";

    // Why a store could not be opened.
    using OpenFailure = StoreFailure;

    // Opens or creates the store; on failure returns null, says why in `error` (SQLite's own text)
    // and, when asked, which kind of failure it was in `failure`.
    // Missing tables and columns of a store made by an older build are added. A file is checked
    // whole unless it is, by its stamp, the one this program last closed whole (see sealClosed).
    static std::unique_ptr<PersistentStore> open(const QString &path, const QList<const ModelSchema *> &schemas,
                                                 QString *error, OpenFailure *failure = nullptr,
                                                 ContextOptions options = {});
    // A store whose file work is done and whose main context is not made yet: only `attach`
    // hands out the store, so no one reaches a store without its context.
    class Prepared
    {
    public:
        // False when the file could not be opened.
        explicit operator bool() const { return bool(m_store); }
        // Makes the main context on the calling thread, the one that will use the store.
        std::unique_ptr<PersistentStore> attach(const QList<const ModelSchema *> &schemas, ContextOptions options = {}) &&;

    private:
        friend class PersistentStore;
        std::unique_ptr<PersistentStore> m_store;
    };
    // The same in two steps: the file's work (checks, log mode, tables), which may run on a
    // worker, then `attach` on the thread that will use the store.
    static Prepared prepare(const QString &path, const QList<const ModelSchema *> &schemas, QString *error,
                            OpenFailure *failure = nullptr);
    // A second, read-only connection to a store file that a store opened above keeps (its
    // tables made, its log on), with a context that never saves, for one job on the calling
    // thread. Null for a store in memory or when the file cannot be opened.
    static std::unique_ptr<PersistentStore> openReader(const QString &path, const QList<const ModelSchema *> &schemas);
    ~PersistentStore();

    // Ends every read a job left open on this connection (a statement stepped short of its
    // end holds its snapshot of the file) and lets go of the records its context read, so that
    // the next job over it reads the file as it is then. False when the connection cannot be
    // handed on as it is: a transaction or unsaved changes left open.
    bool endReads();
    // Whether the file at its path is still the one this connection opened: not removed, nor
    // replaced by another.
    bool opensTheFileAtItsPath() const;
    // Whether its log is being folded back into the file on the checkpoint's worker, which
    // may take the writer's lock at the end of it.
    bool logFolding() const;

    ModelContext &mainContext() { return *m_context; }
    QString path() const { return m_path; }

private:

    PersistentStore();
    bool prepareSchema(const QList<const ModelSchema *> &schemas, QString *error);
    void checkpointOffThread();
    void sealClosed() const;

    sqlite3 *m_db = nullptr;
    QString m_path;
    std::unique_ptr<ModelContext> m_context;
    std::unique_ptr<LogCheckpointer> m_checkpointer;
    // The device and file number of the file a reader opened.
    std::pair<quint64, quint64> m_fileId{0, 0};
    // Whether the file is among those no file the user chooses may be (ChosenFiles).
    bool m_protected = false;
};
