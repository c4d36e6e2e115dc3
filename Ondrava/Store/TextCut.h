#pragma once

#include <QString>

// Lengths and cuts of texts count what the user sees as characters (grapheme clusters): an
// emoji or a letter with its combining marks is one.

// The first `count` characters; the text itself when it is not longer.
QString leadingCharacters(const QString &text, int count);
// The first `count` characters followed by `mark` when the text is longer; else the text.
QString cutCharacters(const QString &text, int count, const QString &mark = QStringLiteral("…"));
int characterCount(const QString &text);
// Without spaces and tabs at either end; line breaks stay.
QString trimSpacesTabs(const QString &text);
