#pragma once

#include "UINode.h"

#include <QHash>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

// The session's table between element ids shown to the model ("e12") and element paths;
// an element keeps its id from one window read to the next.
struct ElementIds
{
    QMap<QList<int>, QString> byPath;
    QHash<QString, QList<int>> pathById;
    int next = 1;

    QString id(const QList<int> &path);
    // Trimmed and lower-cased first, so " E12 " finds e12.
    std::optional<QList<int>> path(const QString &id) const;
};

// The listing of a window the model reads: one line per element worth knowing, with ids.
namespace UITreeListing {

using Mask = std::function<QString(const QString &)>;

// Blanks and tabs off both ends; line breaks stay.

bool matches(const UINode &node, const std::optional<QString> &query);
bool isRelevant(const UINode &node, const std::optional<QString> &query);
QString line(const UINode &node, const QString &id, const Mask &mask);
// Extra marker for a node whose value must not show (a field the session filled).
using Hidden = std::function<bool(const UINode &)>;

struct Result
{
    QStringList lines;
    int omitted = 0;
    QHash<QString, UINode> shown; // id → listed element (children dropped)
};

// `query` trimmed and lower-cased, or none. `hidden` elements show "••••" as their value.
Result render(const UINode &root, const std::optional<QString> &query, ElementIds &ids, int maxLines, int maxChars,
              const Mask &mask, const Hidden &hidden = {});

} // namespace UITreeListing
