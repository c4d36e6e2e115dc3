#pragma once

#include "SyncValue.h"

// Short forms of values for the sync tests' tables of fields.
inline SyncValue S(const char *text)
{
    return SyncValue::string(QString::fromUtf8(text));
}
inline SyncValue S(const QString &text)
{
    return SyncValue::string(text);
}
inline SyncValue I(qint64 value)
{
    return SyncValue::integer(value);
}
inline SyncValue B(bool value)
{
    return SyncValue::boolean(value);
}
