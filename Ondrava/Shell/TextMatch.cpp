/*
 * Splits text into a set of tokens and scores records by how many distinct tokens they share with
 * a query. rank calls tokens once for the query and once per record, so both sides are cut by the
 * same rules and can be compared as plain strings. The work is done on whole code points, and
 * nothing is kept between calls.
 */
#include "TextMatch.h"


#include <algorithm>
#include <cmath>

namespace TextMatch {

namespace {

// Kana and Hangul lie outside these ranges, so they pass isAlphanumeric instead and form whole
// words.
bool isCJK(char32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0x20000 && c <= 0x2FFFF);
}

bool isAlphanumeric(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase: case QChar::Letter_Lowercase: case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier: case QChar::Letter_Other: case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining: case QChar::Mark_Enclosing: case QChar::Number_DecimalDigit:
    case QChar::Number_Letter: case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// User-perceived characters: a base with its combining marks counts once.
int graphemeCount(const QList<char32_t> &word)
{
    int count = 0;
    for (char32_t c : word) {
        const auto category = QChar::category(c);
        // The count == 0 test lets a word that starts with a mark still count as one. "e" plus a
        // combining accent gives 1, so tokens drops it like any single letter.
        if (count == 0 || (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining
                           && category != QChar::Mark_Enclosing))
            ++count;
    }
    return count;
}

QString fromScalars(const QList<char32_t> &scalars)
{
    return QString::fromUcs4(scalars.constData(), scalars.size());
}

} // namespace

QSet<QString> tokens(const QString &text)
{
    QList<char32_t> scalars;
    for (const uint scalar : text.toLower().toUcs4())
        scalars << char32_t(scalar);

    QSet<QString> result;
    qsizetype i = 0;
    while (i < scalars.size()) {
        const char32_t c = scalars[i];
        if (isCJK(c)) {
            qsizetype end = i;
            while (end < scalars.size() && isCJK(scalars[end]))
                ++end;
            // A lone character stands for itself, while a run of three such as 档案库 gives 档案 and
            // 案库. A one-character query therefore doesn't match inside a longer run.
            if (end - i == 1) {
                result.insert(fromScalars({c}));
            } else {
                for (qsizetype k = i; k + 1 < end; ++k)
                    result.insert(fromScalars({scalars[k], scalars[k + 1]}));
            }
            i = end;
        } else if (isAlphanumeric(c)) {
            QList<char32_t> word;
            // CJK characters are letters too, so the isCJK test is what ends the word where such a
            // run begins.
            while (i < scalars.size() && isAlphanumeric(scalars[i]) && !isCJK(scalars[i]))
                word << scalars[i++];
            if (graphemeCount(word) > 1)
                result.insert(fromScalars(word));
        } else {
            ++i;
        }
    }
    return result;
}

QList<qint64> rank(const QString &query, const QList<Doc> &docs, const QDateTime &now, int limit)
{
    const QSet<QString> wanted = tokens(query);
    if (wanted.isEmpty() || limit <= 0)
        return {};
    struct Scored
    {
        qint64 id;
        double score;
    };
    QList<Scored> kept;
    for (const Doc &doc : docs) {
        const QSet<QString> own = tokens(doc.text);
        int shared = 0;
        for (const QString &token : own)
            shared += wanted.contains(token) ? 1 : 0;
        if (shared == 0)
            continue;
        // A date in the future counts as age zero, so freshness never exceeds 1.
        const double age = std::max<double>(0.0, double(doc.updatedAt.msecsTo(now)) / 1000.0);
        // Freshness scales the score between 0.8 and 1. With importance 3 and 2 shared tokens, a
        // new record scores 6.0 and one 90 days old about 5.24.
        const double freshness = std::exp(-age / 86400.0 / 90.0);
        const int weight = std::clamp(doc.importance, 1, 5);
        kept.append({doc.id, (0.8 + 0.2 * freshness) * double(weight * shared)});
    }
    // The stable sort keeps records of equal score in the order of docs.
    std::stable_sort(kept.begin(), kept.end(), [](const Scored &a, const Scored &b) { return a.score > b.score; });
    QList<qint64> ids;
    for (qsizetype i = 0; i < kept.size() && i < limit; ++i)
        ids << kept[i].id;
    return ids;
}

} // namespace TextMatch
