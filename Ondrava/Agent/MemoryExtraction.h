#pragma once

#include "JSON.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Reading the model's proposals for the user's long-term memories, and the texts of the request.
namespace MemoryExtraction {

struct Add
{
    QString content;
    QString category;
    int importance = 3;
    bool operator==(const Add &) const = default;
};

struct Result
{
    QList<Add> adds;
    QList<std::pair<qint64, QString>> updates;
    QList<qint64> deletes;
    bool operator==(const Result &) const = default;
};

// "preference", "fact", "health", "finance", "relation", "goal", "other".
const QSet<QString> &categories();

// Nothing when the reply holds no JSON object; ids outside `knownIds` are dropped.
std::optional<Result> parse(const QString &reply, const QSet<qint64> &knownIds);
std::optional<Add> readAdd(const JSON &value);
// Drops adds whose text repeats an existing memory (given by its `memoryKey`) or an earlier
// add, ignoring blanks, the common punctuation and letter case.
Result dedupeByKeys(Result result, QSet<QString> existingKeys);
QString memoryKey(const QString &text);

// What extraction reads of a stored memory.
struct Known
{
    qint64 id = 0;
    QString content;
    QDateTime updatedAt;
};

// The memories a request lists (the newest, newest first), every number a reply may name and
// the keys of every memory's text. Thousands of memories take a while: for a worker thread.
struct Digest
{
    QList<Known> shown;
    QSet<qint64> ids;
    QSet<QString> keys;
};
Digest digest(const QList<Known> &memories);

// The system message of the request.
const QString &prompt();
// The user message: the newest memories and the exchange, each message cut and masked.
QString requestText(const QList<Known> &memories, const QList<std::pair<QString, QString>> &window,
                    const std::function<QString(const QString &)> &mask);

} // namespace MemoryExtraction
