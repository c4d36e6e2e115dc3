#pragma once

#include <QString>

// Lengths and cuts of texts count what the user sees as characters (grapheme clusters).
QString firstCharacters(const QString &text, int count);
int characterCount(const QString &text);
// Without spaces and tabs at either end; line breaks stay.
QString trimSpacesTabs(const QString &text);
