#include "FetchDescriptor.h"

#include "StoreSql.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

Predicate Predicate::always()
{
    return Predicate(QStringLiteral("1"), {});
}

Predicate Predicate::holdsText(const QString &typeName, const QString &text, std::optional<int> atMost)
{
    const QString table = StoreSql::quoted(StoreSql::textIndexName(typeName));
    // One phrase: the index's own query syntax inside it is taken as text.
    QString phrase = text;
    phrase.replace(u'"', QStringLiteral("\"\""));
    QVariantList bindings{QString(u'"' + phrase + u'"')};
    if (atMost)
        bindings << *atMost;
    const QString limit = atMost ? QStringLiteral(" LIMIT ?") : QString();
    return Predicate(QStringLiteral("rowid IN (SELECT rowid FROM %1 WHERE %1 MATCH ?%2)").arg(table, limit), bindings);
}

Predicate operator&&(const Predicate &a, const Predicate &b)
{
    return Predicate(u'(' + a.m_sql + QStringLiteral(") AND (") + b.m_sql + u')', a.m_bindings + b.m_bindings);
}

Predicate operator||(const Predicate &a, const Predicate &b)
{
    return Predicate(u'(' + a.m_sql + QStringLiteral(") OR (") + b.m_sql + u')', a.m_bindings + b.m_bindings);
}

Predicate operator!(const Predicate &a)
{
    return Predicate(QStringLiteral("NOT (") + a.m_sql + u')', a.m_bindings);
}

QString QueryField::quotedName() const
{
    // Field names come from the schema, never from input; quoting keeps keywords such as "key" usable.
    return u'"' + m_field.name + u'"';
}

QVariant QueryField::storedValue(const QVariant &value) const
{
    const QVariant v = canonicalFieldValue(m_field.type, value);
    switch (m_field.type) {
    case FieldType::Time:
    case FieldType::OptionalTime:
        return v.isValid() ? QVariant::fromValue<qint64>(v.toDateTime().toMSecsSinceEpoch()) : QVariant();
    case FieldType::Boolean:
        return QVariant::fromValue<qint64>(v.toBool() ? 1 : 0);
    case FieldType::TextList:
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(v.toStringList())).toJson(QJsonDocument::Compact));
    default:
        return v;
    }
}

Predicate QueryField::compare(const char *op, const QVariant &value) const
{
    const QVariant stored = storedValue(value);
    if (!stored.isValid()) {
        if (qstrcmp(op, "=") == 0)
            return isNull();
        if (qstrcmp(op, "<>") == 0)
            return isNotNull();
        return Predicate(QStringLiteral("0"), {});
    }
    return Predicate(quotedName() + u' ' + QLatin1String(op) + QStringLiteral(" ?"), {stored});
}

Predicate QueryField::operator==(const QVariant &value) const { return compare("=", value); }
Predicate QueryField::operator!=(const QVariant &value) const { return compare("<>", value); }
Predicate QueryField::operator<(const QVariant &value) const { return compare("<", value); }
Predicate QueryField::operator<=(const QVariant &value) const { return compare("<=", value); }
Predicate QueryField::operator>(const QVariant &value) const { return compare(">", value); }
Predicate QueryField::operator>=(const QVariant &value) const { return compare(">=", value); }

Predicate QueryField::isNull() const
{
    return Predicate(quotedName() + QStringLiteral(" IS NULL"), {});
}

Predicate QueryField::isNotNull() const
{
    return Predicate(quotedName() + QStringLiteral(" IS NOT NULL"), {});
}

Predicate QueryField::contains(const QString &text) const
{
    return Predicate(QStringLiteral("instr(lower(") + quotedName() + QStringLiteral("), lower(?)) > 0"), {text});
}

Predicate QueryField::startsWith(const QString &text) const
{
    return Predicate(QStringLiteral("substr(") + quotedName() + QStringLiteral(", 1, length(?)) = ?"), {text, text});
}

Predicate QueryField::in(const QVariantList &values) const
{
    if (values.isEmpty())
        return Predicate(QStringLiteral("0"), {});
    QStringList marks;
    QVariantList bound;
    for (const QVariant &v : values) {
        marks << QStringLiteral("?");
        bound << storedValue(v);
    }
    return Predicate(quotedName() + QStringLiteral(" IN (") + marks.join(u',') + u')', bound);
}
