#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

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
