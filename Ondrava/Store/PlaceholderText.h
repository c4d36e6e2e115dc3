#pragma once

#include <QString>
#include <QStringList>

// Fills the placeholders "%@" (a text) and "%lld" (a number) of a format, each once and in
// order, left to right. Inserted values are never read again, so a name that holds "%@" or
// "%1" shows as typed. Placeholders without a value stay; values without a placeholder are
// dropped.
QString fillPlaceholders(const QString &format, const QStringList &values);
