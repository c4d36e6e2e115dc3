#pragma once

#include "MessageSearch.h"
#include "Route.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

class DataStore;
class GlobalSearchIndex;
struct Day;

// One row of the global search: a record, a conversation, or the row that asks the assistant.
struct SearchHit
{
    struct Conversation { qint64 id = 0; bool operator==(const Conversation &) const = default; };
    struct Reminder { qint64 id = 0; bool operator==(const Reminder &) const = default; };
    struct Ask { QString text; bool operator==(const Ask &) const = default; };
    using Target = std::variant<Route, Conversation, Reminder, Ask>;

    QString id; // section letter and record number ("d12"), or "ask"
    QString section;
    QString icon;
    QString title;
    QString subtitle;
    Target target;
    int rank = 0;

    bool operator==(const SearchHit &other) const = default;
};

namespace GlobalSearch {

// The five sections in list order, each cut to `limit`; empty for a blank query.
QList<SearchHit> gatherHits(const QString &query, DataStore &store, int limit, std::optional<qint64> selfPersonId);
// gatherHits with eight a section, then the row that asks the assistant; empty for a blank query.
QList<SearchHit> hits(const QString &query, DataStore &store, std::optional<qint64> selfPersonId);
// The same over an index kept between keystrokes, with the conversations whose messages hold
// the query (the matches of a message search for it).
QList<SearchHit> hits(const QString &query, GlobalSearchIndex &index, std::optional<qint64> selfPersonId,
                      const QList<MessageSearch::Match> &messages = {});
// A name match scores 10 + its level (11 to 18); a match only inside an extra scores 1.
std::optional<int> hitScore(const QStringList &names, const QString &query, const QStringList &extras,
                            const QString &loweredQuery);
QString sectionTitle(const QString &section);
QString expiryText(const Day &day);

} // namespace GlobalSearch
