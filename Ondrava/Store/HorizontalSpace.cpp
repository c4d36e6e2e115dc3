#include "HorizontalSpace.h"

#include <algorithm>

bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedHorizontalSpace(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin).toString();
}

bool isHorizontalSpaceOnly(QStringView text)
{
    return std::all_of(text.begin(), text.end(), isHorizontalSpace);
}
