#pragma once

#include <QString>

#include <ostream>

// GoogleTest shows a QString of a failing check as its text in quotes (it finds this beside
// QString, in the global namespace). One definition, in one header: a batch may hold several
// sources that show strings.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
