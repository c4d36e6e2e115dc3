#pragma once

#include <QHash>
#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// Counters kept in a store file's own table ("RecordNumber"), through a connection of their
// own: each number is written, in a statement that is its own transaction, before it is handed
// out, so neither two connections to the file nor a restart after a crash hand out one number
// twice, and no settings file is saved for it. A store that lives in memory keeps its counters
// in memory. Main thread only, as the store is.
class RecordNumberFile
{
public:
    // `path` is the store file, already opened by its store (or PersistentStore::inMemory).
    explicit RecordNumberFile(const QString &path);
    ~RecordNumberFile();
    RecordNumberFile(const RecordNumberFile &) = delete;
    RecordNumberFile &operator=(const RecordNumberFile &) = delete;

    // One above both the last number taken under `name` and `floor`. None when it could not be
    // written (SQLite's text in `error`) or no number is left.
    std::optional<qint64> take(const QString &name, qint64 floor, QString *error = nullptr);

private:
    bool prepare(QString *error);

    QString m_path;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_take = nullptr;
    bool m_ready = false;
    QHash<QString, qint64> m_inMemory;
};
