/*
 * Reads two uids from a text: "a|b" gives a pair, while "a", "a|", "|b" and "a||b" give none, as
 * empty parts are kept and counted.
 */
#include "MergePair.h"

#include <QStringList>

std::optional<MergePair> MergePair::parse(const QString &text)
{
    const QStringList parts = text.split(u'|', Qt::KeepEmptyParts);
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return std::nullopt;
    return MergePair{parts[0], parts[1]};
}

std::optional<MergePair> MergePair::fromDedupeKey(const QString &key)
{
    static const QString prefix = QStringLiteral("family_merge:");
    if (!key.startsWith(prefix))
        return std::nullopt;
    return parse(key.mid(prefix.size()));
}
