#include "LauncherSearch.h"

#include "Pinyin.h"

#include <QTextBoundaryFinder>

namespace LauncherSearch {

namespace {

// Length in user-perceived characters.
qsizetype characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

bool isSubsequence(const QString &needle, const QString &haystack)
{
    qsizetype at = 0;
    for (qsizetype i = 0; i < haystack.size() && at < needle.size(); ++i) {
        if (haystack.at(i) == needle.at(at))
            ++at;
    }
    return at == needle.size();
}

template<typename Test>
bool any(const QStringList &list, Test test)
{
    return std::any_of(list.cbegin(), list.cend(), test);
}

} // namespace

std::optional<Level> levelFromRaw(int raw)
{
    if (raw < 1 || raw > 8)
        return std::nullopt;
    return Level(raw);
}

PreparedQuery prepare(const QString &query)
{
    PreparedQuery prepared;
    prepared.text = query.trimmed().toLower().normalized(QString::NormalizationForm_C);
    prepared.compact = prepared.text;
    prepared.compact.remove(u' ');
    prepared.han = Pinyin::containsHan(prepared.text);
    prepared.twoOrMore = characterCount(prepared.compact) >= 2;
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

    if (any(keys.names, [&](const QString &n) { return n == q; }))
        return Level::exact;
    if (any(keys.names, [&](const QString &n) { return n.startsWith(q); }))
        return Level::namePrefix;
    if (query.han) {
        if (any(keys.names, [&](const QString &n) { return n.contains(q); }))
            return Level::contains;
        return std::nullopt;
    }
    const bool twoOrMore = query.twoOrMore;
    if (any(keys.pinyin, [&](const QString &p) { return p.startsWith(c); }))
        return Level::pinyinPrefix;
    if (twoOrMore && any(keys.initials, [&](const QString &i) { return i.startsWith(c); }))
        return Level::initialsPrefix;
    if (any(keys.words, [&](const QString &w) { return w.startsWith(c); }))
        return Level::wordPrefix;
    if (any(keys.names, [&](const QString &n) { return n.contains(q); }))
        return Level::contains;
    if (!twoOrMore)
        return std::nullopt;
    if (any(keys.pinyin, [&](const QString &p) { return p.contains(c); }))
        return Level::contains;
    if (any(keys.initials, [&](const QString &i) { return i.contains(c); }))
        return Level::initialsContains;
    if (any(keys.pinyin, [&](const QString &p) { return isSubsequence(c, p); }))
        return Level::fuzzy;
    return std::nullopt;
}

} // namespace LauncherSearch
