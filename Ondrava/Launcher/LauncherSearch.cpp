/*
 * Turns a typed query into a prepared form and grades it against one item's search keys. prepare()
 * does the costly text work once, and match() then runs its tests from the best level down to the
 * weakest, so the first test that passes is the answer. Bit masks of the characters in the query
 * and keys rule out whole groups of string comparisons beforehand. Names are compared with the
 * spaced text, and spellings with the space-free one.
 */
#include "LauncherSearch.h"

#include "Pinyin.h"
#include "TextCut.h"

#include <cstring>
#include <string_view>

namespace LauncherSearch {

namespace {

// Every key of every item is tried on each keystroke: exact UTF-16 comparisons inline, without
// QString's case-sensitivity dispatch per call.
std::u16string_view view(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.constData()), size_t(text.size())};
}

inline bool hasPrefix(const QString &text, const QString &prefix)
{
    const qsizetype n = prefix.size();
    return text.size() >= n && std::memcmp(text.constData(), prefix.constData(), size_t(n) * sizeof(QChar)) == 0;
}

inline bool hasInfix(const QString &text, const QString &part)
{
    return text.size() >= part.size() && view(text).find(view(part)) != std::u16string_view::npos;
}

// Every unit of `query` is among `units`: else no text behind them can contain it.
inline bool unitsAmong(quint64 query, quint64 units)
{
    return (query & ~units) == 0;
}

// Greedy walk: each unit of the haystack is consumed once, and the needle advances on a match.
// "wx" in "weixin" matches w, skips e and i, then matches x. An empty needle is a subsequence of
// anything.
bool isSubsequence(const QString &needle, const QString &haystack)
{
    const std::u16string_view n = view(needle);
    size_t at = 0;
    for (const char16_t unit : view(haystack)) {
        if (at == n.size())
            break;
        if (unit == n[at])
            ++at;
    }
    return at == n.size();
}

template<typename Test>
bool any(const QStringList &list, Test test)
{
    return std::any_of(list.cbegin(), list.cend(), test);
}

} // namespace

std::optional<Level> levelFromRaw(int raw)
{
    // Casting a number outside the enumerators would give a Level that no comparison or switch
    // expects, so it is refused here.
    if (raw < 1 || raw > 8)
        return std::nullopt;
    return Level(raw);
}

PreparedQuery prepare(const QString &query)
{
    PreparedQuery prepared;
    // Composing comes last, so a letter typed with a separate combining accent equals its single
    // composed form.
    prepared.text = query.trimmed().toLower().normalized(QString::NormalizationForm_C);
    prepared.compact = prepared.text;
    prepared.compact.remove(u' ');
    prepared.han = Pinyin::containsHan(prepared.text);
    prepared.twoOrMore = characterCount(prepared.compact) >= 2;
    prepared.textUnits = SearchKeys::unitBits(prepared.text);
    prepared.compactUnits = SearchKeys::unitBits(prepared.compact);
    return prepared;
}

std::optional<Level> match(const QString &query, const SearchKeys &keys)
{
    return match(prepare(query), keys);
}

std::optional<Level> match(const PreparedQuery &query, const SearchKeys &keys)
{
    const QString &q = query.text;
    if (q.isEmpty())
        return std::nullopt;
    const QString &c = query.compact;

    const bool nameStart = keys.nameFirsts & SearchKeys::unitBit(q.front());
    if (nameStart && any(keys.names, [&](const QString &n) { return n == q; }))
        return Level::exact;
    if (nameStart && any(keys.names, [&](const QString &n) { return hasPrefix(n, q); }))
        return Level::namePrefix;
    const bool inNames = unitsAmong(query.textUnits, keys.nameUnits);
    // A query holding a Han character can't occur in a spelling, which is Latin letters, so the
    // names decide alone.
    if (query.han) {
        if (inNames && any(keys.names, [&](const QString &n) { return hasInfix(n, q); }))
            return Level::contains;
        return std::nullopt;
    }
    const bool twoOrMore = query.twoOrMore;
    // The emptiness test must come first, since front() needs a character to read.
    if (!c.isEmpty() && (keys.keyFirsts & SearchKeys::unitBit(c.front()))) {
        if (any(keys.pinyin, [&](const QString &p) { return hasPrefix(p, c); }))
            return Level::pinyinPrefix;
        // One letter would fit the abbreviations of too many items, so initials need two
        // characters; full pinyin and word prefixes accept one.
        if (twoOrMore && any(keys.initials, [&](const QString &i) { return hasPrefix(i, c); }))
            return Level::initialsPrefix;
        if (any(keys.words, [&](const QString &w) { return hasPrefix(w, c); }))
            return Level::wordPrefix;
    }
    if (inNames && any(keys.names, [&](const QString &n) { return hasInfix(n, q); }))
        return Level::contains;
    // The mask test also holds for the fuzzy step: a subsequence, like an infix, needs all its
    // units present in the spelling.
    if (!twoOrMore || !unitsAmong(query.compactUnits, keys.spellingUnits))
        return std::nullopt;
    if (any(keys.pinyin, [&](const QString &p) { return hasInfix(p, c); }))
        return Level::contains;
    if (any(keys.initials, [&](const QString &i) { return hasInfix(i, c); }))
        return Level::initialsContains;
    if (any(keys.pinyin, [&](const QString &p) { return isSubsequence(c, p); }))
        return Level::fuzzy;
    return std::nullopt;
}

} // namespace LauncherSearch
