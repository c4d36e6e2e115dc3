/*
 * Breaks names into searchable tokens: Latin words in lower case and one pinyin syllable per Han
 * character. tokens() gathers ASCII letters and digits into runs for splitWords() and sends Han
 * characters to syllable(), which caches transliterations per thread. variants() then takes such a
 * token list and adds copies with the other readings of characters that have several.
 */
#include "Pinyin.h"

#include "PinyinKey.h"

#include <QHash>

namespace Pinyin {

namespace {

// Bounds the growth in variants(): three characters with two readings each already give 2 × 2 × 2
// = 8 lists.
constexpr int maxVariants = 8;

const QHash<char32_t, QStringList> &polyphoneTable()
{
    // A function-local static: built once, safe when several threads reach it together.
    static const QHash<char32_t, QStringList> table = {
        {U'乐', {"yue", "le"}},     {U'行', {"hang", "xing"}},   {U'长', {"chang", "zhang"}},
        {U'重', {"chong", "zhong"}}, {U'调', {"tiao", "diao"}},   {U'传', {"chuan", "zhuan"}},
        {U'藏', {"cang", "zang"}},   {U'还', {"hai", "huan"}},    {U'朝', {"chao", "zhao"}},
        {U'曾', {"ceng", "zeng"}},   {U'单', {"dan", "shan"}},    {U'解', {"jie", "xie"}},
        {U'查', {"cha", "zha"}},     {U'种', {"zhong"}},          {U'会', {"hui", "kuai"}},
        {U'都', {"dou", "du"}},      {U'了', {"le", "liao"}},     {U'省', {"sheng", "xing"}},
        {U'率', {"lv", "shuai"}},    {U'觉', {"jue", "jiao"}},    {U'差', {"cha", "chai"}},
    };
    return table;
}

bool isAsciiAlnum(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isUpper(QChar c) { return c >= u'A' && c <= u'Z'; }
bool isLower(QChar c) { return c >= u'a' && c <= u'z'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

bool isHan(char32_t c)
{
    // These ranges end below U+10000, so ideographs beyond them are not Han here, and tokens()
    // treats them as separators.
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF);
}

bool containsHan(const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        if (isHan(c))
            return true;
    }
    return false;
}

std::optional<QString> syllable(char32_t han)
{
    // One transliteration per character and thread: building the keys of thousands of names
    // asks for the same few hundred characters again and again.
    thread_local QHash<char32_t, std::optional<QString>> cache;
    if (const auto found = cache.constFind(han); found != cache.constEnd())
        return *found;
    // Emptying the whole cache keeps its memory bounded; dropped characters are simply
    // transliterated again when next asked for.
    if (cache.size() >= 30000)
        cache.clear();
    // The transliteration of the character alone, so that its neighbours never change it.
    QString letters;
    for (const QString &piece : pinyinSyllables(QString::fromUcs4(&han, 1))) {
        for (const QChar c : piece) {
            if (isLower(c))
                letters += c;
        }
    }
    // A character without letters is cached as "no reading" too, so it is not looked up again.
    const std::optional<QString> reading = letters.isEmpty() ? std::nullopt : std::optional<QString>(letters);
    cache.insert(han, reading);
    return reading;
}

QStringList splitWords(const QString &run)
{
    QStringList words;
    QString current;
    for (qsizetype i = 0; i < run.size(); ++i) {
        const QChar c = run.at(i);
        if (i > 0 && !current.isEmpty()) {
            const QChar previous = run.at(i - 1);
            // A capital after a lone lower-case letter does not split, so "iPhone" stays whole
            // while "WeChat" gives "We" and "Chat".
            bool split = isLower(previous) && isUpper(c) && current.size() > 1;
            if (!(isLower(previous) && isUpper(c))) {
                // A run of capitals ends before the one that starts a normal word: "VSCode" splits
                // at C, because "VS" is gathered and a lower-case letter follows. A change between
                // letters and digits also splits, so "Win11" gives "Win" and "11".
                const bool acronymEnd = isUpper(previous) && isUpper(c) && i + 1 < run.size()
                                        && isLower(run.at(i + 1)) && current.size() >= 2;
                split = acronymEnd || isDigit(previous) != isDigit(c);
            }
            if (split) {
                words << current;
                current.clear();
            }
        }
        current += c;
    }
    if (!current.isEmpty())
        words << current;
    return words;
}

QList<Token> tokens(const QString &text)
{
    QList<Token> result;
    QString buffer;
    auto flush = [&] {
        if (buffer.isEmpty())
            return;
        for (const QString &word : splitWords(buffer))
            result.append({word.toLower(), true, std::nullopt});
        buffer.clear();
    };
    for (const char32_t c : text.toUcs4()) {
        if (isAsciiAlnum(c)) {
            buffer += QChar(char16_t(c));
        } else if (isHan(c)) {
            // Pending Latin text must go out before the syllable, or the tokens would leave the
            // order of the name.
            flush();
            if (auto reading = syllable(c))
                result.append({*reading, false, c});
        } else {
            flush();
        }
    }
    flush();
    return result;
}

const QStringList &polyphones(char32_t han)
{
    // The function returns a reference, so the empty answer needs a lifetime beyond the call.
    static const QStringList none;
    const auto &table = polyphoneTable();
    const auto it = table.constFind(han);
    return it == table.constEnd() ? none : *it;
}

QList<QList<Token>> variants(const QList<Token> &tokens)
{
    // The unchanged tokens come first, so there is at least one variant, even for an empty list.
    QList<QList<Token>> list{tokens};
    for (qsizetype index = 0; index < tokens.size(); ++index) {
        const Token &token = tokens.at(index);
        if (!token.han)
            continue;
        for (const QString &reading : polyphones(*token.han)) {
            if (reading == token.text)
                continue;
            // The size is taken before appending, so copies made for this reading are not copied
            // again. If 乐 was read "le", the reading "yue" doubles the lists and "le" itself is
            // skipped.
            const qsizetype before = list.size();
            for (qsizetype v = 0; v < before && list.size() < maxVariants; ++v) {
                QList<Token> copy = list.at(v);
                copy[index] = Token{reading, false, token.han};
                list.append(std::move(copy));
            }
        }
    }
    return list;
}

} // namespace Pinyin
