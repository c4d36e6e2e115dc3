#pragma once

#include <QString>
#include <QStringList>

// Fills "%@" placeholders in order, each once: an inserted value is never scanned again, so a
// name holding "%@" or "%1" shows as typed. The rest of the text stays as it is.
QString fillPlaceholders(QString format, const QStringList &values);
