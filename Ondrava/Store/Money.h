#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Money in fen as "¥1,234.56", "-¥1.00": the minus before the currency sign.
QString formatFen(qint64 fen);
// An amount in yuan rounded to fen; none when it is not finite or does not fit.
std::optional<qint64> fenOfYuan(double yuan);
