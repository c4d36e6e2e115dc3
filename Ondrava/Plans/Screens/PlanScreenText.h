#pragma once

#include "AppLanguage.h"

#include <QString>

// A screen text by its Chinese key (or a named key) in the given interface language.
inline QString planScreenText(const char *key, const QString &language)
{
    return localizedText(QString::fromUtf8(key), language);
}
