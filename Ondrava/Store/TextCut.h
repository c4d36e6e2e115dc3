#pragma once

#include <QString>
#include <QStringView>

// Lengths and cuts of texts count what the user sees as characters (grapheme clusters): an
// emoji or a letter with its combining marks is one.

// The first `count` characters; the text itself when it is not longer.
QString leadingCharacters(const QString &text, int count);
// The first `count` characters followed by `mark` when the text is longer; else the text.
QString cutCharacters(const QString &text, int count, const QString &mark = QStringLiteral("…"));
int characterCount(const QString &text);
// `text` without the characters `blank` accepts at either end.
template <typename Blank>
QString trimmedBy(QStringView text, Blank blank)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.sliced(start, end - start).toString();
}

// Without spaces and tabs at either end; line breaks stay.
QString trimSpacesTabs(const QString &text);
