#pragma once

#include <QString>

// White space off both ends, line breaks kept.
QString trimKeepingLineBreaks(const QString &text);
// "Me" for 我 in English.
QString selfLabel(const QString &name, const QString &language);
// 张丽（妈妈）: the legal name with the name in brackets.
QString personLabel(const QString &name, const QString &realName, const QString &language);
