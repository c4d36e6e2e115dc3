/*
 * Measures and cuts text by grapheme cluster, walking boundaries from the start, and trims blanks
 * by code unit.
 */
#include "TextCut.h"

#include <QTextBoundaryFinder>

QString firstCharacters(const QString &text, int count)
{
    if (count <= 0)
        return QString();
    // Each character is at least one code unit: a short text needs no walk.
    if (text.size() <= count)
        return text;
    // An "e" with a combining accent is two code units but one step, so a cut never separates
    // them.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count && finder.toNextBoundary() != -1)
        ++seen;
    // Fewer steps than `count` means the text ran out, so it is returned whole.
    return seen < count ? text : text.left(finder.position());
}

int characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

QString trimSpacesTabs(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && (text.at(begin) == u' ' || text.at(begin) == u'\t'))
        ++begin;
    // Stopping at `begin` leaves an empty range for a text of blanks only.
    while (end > begin && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}
