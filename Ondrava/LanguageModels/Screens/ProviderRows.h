#pragma once

#include "ProviderCatalog.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class ServiceSettings;

// A service row as the views hold it, and back; the round trip keeps every field the
// pickers and the setup fields read.
QVariantMap providerToVariant(const Provider &row);
Provider providerFromVariant(const QVariant &value);
QVariantList providersToVariant(const QList<Provider> &rows);

// The service's name in the interface language.
QString providerDisplayName(const Provider &row);

// "看图 ✓ · 联网未检测" and the like: what the service's current model is known to do.
QString capabilityLine(const ServiceSettings &settings, const Provider &row);

// The host of a base address: after the first "://" (the whole text without one), up to the
// first "/" or "?".
QString hostHint(const QString &baseURL);

// White space and line breaks removed, lower case: how picker searches compare texts.
QString foldedQuery(const QString &text);

// A text of these screens in the interface language (the Chinese text is the key).
QString screenText(const char *key);
