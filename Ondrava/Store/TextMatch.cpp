/*
 * Scores texts against a query by the distinct tokens they share. Query and documents are split by
 * the same rules, the documents afresh on each call, since nothing is kept between calls. A
 * document without a shared token drops out; the others are weighted by importance and age, sorted
 * and cut to the limit.
 */
#include "TextMatch.h"

#include <algorithm>
#include <cmath>

namespace TextMatch {

namespace {

bool isIdeograph(char32_t c)
{
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0x20000 && c <= 0x2FFFF);
}

} // namespace

QSet<QString> tokens(const QString &text)
{
    QSet<QString> out;
    const QList<uint> chars = text.toLower().toUcs4();
    // Pairs overlap, so a run ABC gives AB and BC. A lone ideograph matches only another lone one,
    // because longer runs yield no single characters.
    auto flushHan = [&out](const QList<uint> &run) {
        if (run.size() == 1) {
            out.insert(QString::fromUcs4(reinterpret_cast<const char32_t *>(run.constData()), 1));
            return;
        }
        for (qsizetype i = 0; i + 1 < run.size(); ++i)
            out.insert(QString::fromUcs4(reinterpret_cast<const char32_t *>(run.constData() + i), 2));
    };
    QList<uint> han;
    QString word;
    int wordLength = 0; // in user-perceived characters, not UTF-16 units
    auto flushWord = [&] {
        if (wordLength > 1)
            out.insert(word);
        word.clear();
        wordLength = 0;
    };
    for (const uint c : chars) {
        if (isIdeograph(c)) {
            // A change of script ends a token even without a space between; the Han run is closed
            // in the same way below.
            flushWord();
            han.append(c);
            continue;
        }
        if (!han.isEmpty()) {
            flushHan(han);
            han.clear();
        }
        const char32_t ch = c;
        const auto category = QChar::category(ch);
        // A combining mark belongs to its word and does not lengthen it ("e" + U+0301 is one character).
        const bool mark = category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing;
        if (QChar::isLetterOrNumber(ch) || mark) {
            word += QString::fromUcs4(&ch, 1);
            if (!mark || wordLength == 0)
                ++wordLength;
        } else
            flushWord();
    }
    // The loop flushes only on a change, so whatever the text ends with is still waiting here.
    if (!han.isEmpty())
        flushHan(han);
    flushWord();
    return out;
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
    QList<Scored> scored;
    for (const Doc &doc : docs) {
        int shared = 0;
        for (const QString &token : tokens(doc.text))
            shared += wanted.contains(token) ? 1 : 0;
        if (shared == 0)
            continue;
        // An invalid date and one after `now` both count as age zero.
        const double age = doc.updatedAt.isValid() ? std::max<double>(0, doc.updatedAt.secsTo(now)) : 0;
        // Falls from 1 towards 0.8: two shared tokens at importance 3 score 6 when new and about
        // 5.24 after 90 days.
        const double freshness = 0.8 + 0.2 * std::exp(-age / 86400.0 / 90.0);
        scored.append({doc.id, freshness * std::clamp(doc.importance, 1, 5) * shared});
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Scored &a, const Scored &b) { return a.score > b.score; });
    QList<qint64> ids;
    for (qsizetype i = 0; i < scored.size() && i < limit; ++i)
        ids.append(scored[i].id);
    return ids;
}

} // namespace TextMatch
