#pragma once

#include <QString>
#include <QtGlobal>

// Money in fen as "¥1,234.56", "-¥1.00": the minus before the currency sign.
QString formatFen(qint64 fen);
