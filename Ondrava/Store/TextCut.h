#pragma once

#include <QString>

// The first `count` user-perceived characters; the text itself when it is not longer.
// Never splits an emoji or a character with its combining marks.
QString leadingCharacters(const QString &text, int count);
