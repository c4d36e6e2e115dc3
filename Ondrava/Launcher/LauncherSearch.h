#pragma once

#include "SearchKeys.h"

#include <optional>

namespace LauncherSearch {

// How well a query matches; a greater level is a better match.
enum class Level {
    fuzzy = 1,            // the space-free query is a subsequence of a full pinyin
    initialsContains = 2, // an abbreviation contains the space-free query
    contains = 3,         // a name contains the query, or a full pinyin the space-free query
    wordPrefix = 4,
    initialsPrefix = 5,
    pinyinPrefix = 6,
    namePrefix = 7,
    exact = 8,
};

// Only 1 to 8 name a level.
std::optional<Level> levelFromRaw(int raw);
inline int raw(Level level) { return int(level); }

// A query made ready once for matching against many items.
struct PreparedQuery
{
    QString text;     // trimmed, lower case, composed
    QString compact;  // the same without spaces
    bool han = false;
    bool twoOrMore = false; // two user-perceived characters or more without spaces
    quint64 textUnits = 0;  // SearchKeys::unitBits of `text` and of `compact`
    quint64 compactUnits = 0;
};
PreparedQuery prepare(const QString &query);

// The query as typed against an item's keys; none when it does not match.
std::optional<Level> match(const QString &query, const SearchKeys &keys);
std::optional<Level> match(const PreparedQuery &query, const SearchKeys &keys);

} // namespace LauncherSearch
