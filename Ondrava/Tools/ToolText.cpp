/*
 * Looks up interface texts by their Chinese wording and builds the one-line descriptions of tool
 * calls.
 */
#include "ToolText.h"

#include "AppLanguage.h"

QString toolText(const QString &key)
{
    return localizedText(key);
}

QString toolText(const QString &key, const QStringList &values)
{
    return fillPlaceholders(localizedText(key), values);
}

QString textCallLine(const JSONObject &args, const QString &prefix, const QString &key)
{
    // The lookup key includes the placeholder: prefix "联网搜索：" needs a translation entry for
    // "联网搜索：%@".
    return toolText(prefix + QStringLiteral("%@"), {argString(args, key).value_or(QString())});
}

QString idCallLine(const JSONObject &args, const QString &prefix)
{
    const auto id = argInt(args, QStringLiteral("id"));
    return toolText(prefix + QStringLiteral("%@"), {id ? QString::number(*id) : QStringLiteral("?")});
}
