#pragma once

#include "AssetModels.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The catalogue of well-known services: names, suggested kind, brand colour (the tiles draw
// the service's mark or a letter in it, AssetMarks) and login page. Fixed data, never fetched.
struct AssetService
{
    QString id;
    QString zh;
    QString en;
    AssetKind kind = AssetKind::other;
    quint32 color = 0;
    QString url;

    static const QList<AssetService> &all();
    static const QHash<QString, const AssetService *> &byId();
    static const AssetService *find(const std::optional<QString> &id);
    // The service a free text names: the longest alias standing free of ASCII letters and
    // digits on both sides; the single letter "x" only as the whole text.
    static const AssetService *match(const QString &text);
    // The same rule over a text's own positions, skipping [skipFrom, skipTo).
    static const AssetService *match(const QString &text, qsizetype skipFrom, qsizetype skipTo);
    // Login page addresses; such a value alone counts as nothing typed.
    static const QSet<QString> &urls();

    bool operator==(const AssetService &) const = default;
};
