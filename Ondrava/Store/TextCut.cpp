/*
 * Cuts, counts and trims text by walking grapheme boundaries from its start, so that a cut falls
 * between whole characters.
 */
#include "TextCut.h"

#include <QTextBoundaryFinder>

QString leadingCharacters(const QString &text, int count)
{
    // Each character is at least one code unit: a short text needs no walk.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (int seen = 0; seen < count; ++seen) {
        const qsizetype next = finder.toNextBoundary();
        // The text ran out first: two letters with a combining mark each are four units, so a
        // count of 3 passes the size test but finds two characters.
        if (next < 0)
            return text;
        position = next;
    }
    return text.left(position);
}

QString cutCharacters(const QString &text, int count, const QString &mark)
{
    const QString lead = leadingCharacters(text, count);
    // The lead is a prefix, so equal sizes mean nothing was cut.
    return lead.size() < text.size() ? lead + mark : text;
}

int characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString trimSpacesTabs(const QString &text)
{
    return trimmedBy(text, [](QChar c) { return c == u' ' || c == u'\t'; });
}
