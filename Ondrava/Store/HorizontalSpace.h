#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// Tabs and every Unicode space separator (the plain space, the no-break and the ideographic
// space among them): the padding a typed or pasted value may carry at its ends. Line breaks are
// not padding, so a value spread over lines stays as it is and fails to read.
bool isHorizontalSpace(QChar c);

// `text` without horizontal space at either end.
QString trimmedHorizontalSpace(QStringView text);

// True when `text` is empty or nothing but horizontal space.
bool isHorizontalSpaceOnly(QStringView text);
