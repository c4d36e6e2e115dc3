#include "ToolText.h"

#include "AppLanguage.h"

QString fillPlaceholders(QString format, const QStringList &values)
{
    QString out;
    out.reserve(format.size());
    qsizetype from = 0;
    int next = 0;
    while (true) {
        const qsizetype at = format.indexOf(QLatin1String("%@"), from);
        if (at < 0 || next >= values.size())
            break;
        out += QStringView(format).mid(from, at - from);
        out += values[next++];
        from = at + 2;
    }
    out += QStringView(format).mid(from);
    return out;
}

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
    return toolText(prefix + QStringLiteral("%@"), {argString(args, key).value_or(QString())});
}

QString idCallLine(const JSONObject &args, const QString &prefix)
{
    const auto id = argInt(args, QStringLiteral("id"));
    return toolText(prefix + QStringLiteral("%@"), {id ? QString::number(*id) : QStringLiteral("?")});
}
