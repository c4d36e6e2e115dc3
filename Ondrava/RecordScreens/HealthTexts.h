#pragma once

#include <QString>

// A measured value as the health screen shows it: whole values as plain integers ("72", "-3",
// "0" for -0.0), others with one decimal and a full stop ("72.5", "10.0" for 9.96). Infinite
// values and whole values beyond 64 bits show "—".
QString healthNumberText(double value);
// The note of a record: the key of an import source as the phrase that names it, any other
// note unchanged.
QString healthSourceLabel(const QString &note);
