#pragma once

#include "JSON.h"
#include "PlaceholderText.h"

#include <QString>
#include <QStringList>

// Texts the user sees are written as their Chinese wording and looked up by it in the
// interface language; placeholders are "%@", filled in order.
QString toolText(const QString &key);
QString toolText(const QString &key, const QStringList &values);

// prefix + argString(key), or the prefix alone when the argument is missing.
QString textCallLine(const JSONObject &args, const QString &prefix, const QString &key);
// prefix + the record number in "id", or "?" when it cannot be read.
QString idCallLine(const JSONObject &args, const QString &prefix);
