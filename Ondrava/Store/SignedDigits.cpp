/*
 * Strips one final line end and one sign, then requires at least one ASCII digit and nothing else,
 * so "+" fails.
 */
#include "SignedDigits.h"

#include <algorithm>

bool isSignedDigits(QStringView text)
{
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (text.startsWith(u'+') || text.startsWith(u'-'))
        text = text.mid(1);
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
