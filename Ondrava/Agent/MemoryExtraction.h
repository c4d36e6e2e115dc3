#pragma once

#include "JSON.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Memory;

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
// Drops adds whose text repeats an existing memory or an earlier add, ignoring blanks,
// the common punctuation and letter case.
Result dedupe(Result result, const QStringList &existing);
QString memoryKey(const QString &text);

// The system message of the request.
const QString &prompt();
// The user message: the newest memories and the exchange, each message cut and masked.
QString requestText(const QList<std::shared_ptr<Memory>> &memories, const QList<std::pair<QString, QString>> &window,
                    const std::function<QString(const QString &)> &mask);

} // namespace MemoryExtraction
