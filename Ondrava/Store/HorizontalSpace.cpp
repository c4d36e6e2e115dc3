/*
 * Defines horizontal space once and builds the trimming and the blank test on it.
 */
#include "HorizontalSpace.h"
#include "TextCut.h"

#include <algorithm>

bool isHorizontalSpace(QChar c)
{
    // Unicode classes the tab as a control character, so it needs its own test.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedHorizontalSpace(QStringView text)
{
    return trimmedBy(text, isHorizontalSpace);
}

bool isHorizontalSpaceOnly(QStringView text)
{
    return std::all_of(text.begin(), text.end(), isHorizontalSpace);
}
