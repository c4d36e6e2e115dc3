#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

// Keyword relevance over short texts (memories, notes): shared tokens weighted by
// importance and freshness. No index: sized for one person's records.
namespace TextMatch {

struct Doc
{
    qint64 id = 0;
    QString text;
    int importance = 3;
    QDateTime updatedAt;
};

// Lower-cased tokens: two-character pairs of each run of Chinese characters (a lone one
// stands for itself) and each run of other letters and digits longer than one character.
QSet<QString> tokens(const QString &text);

// The ids of the best texts, best first, at most `limit`; equal scores keep input order.
QList<qint64> rank(const QString &query, const QList<Doc> &docs, const QDateTime &now, int limit);

} // namespace TextMatch
