#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

// Ranks records against a short query by shared tokens, importance and freshness, without
// an index: Chinese runs give neighbouring character pairs, other scripts whole words.
namespace TextMatch {

struct Doc
{
    qint64 id = 0;
    QString text;
    int importance = 3;
    QDateTime updatedAt;
};

QSet<QString> tokens(const QString &text);
QList<qint64> rank(const QString &query, const QList<Doc> &docs, const QDateTime &now, int limit);

} // namespace TextMatch
