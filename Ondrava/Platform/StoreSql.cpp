/*
 * Translates between the store's field types and SQLite, in both directions. selectText writes the
 * statement and collects the values for its placeholders, bindValue puts each at its position, and
 * readColumn turns a result column back into a QVariant of the field's type. The caller keeps the
 * numbering: bind positions start at 1, result columns at 0.
 */
#include "StoreSql.h"

#include "FetchDescriptor.h"
#include "PersistentRecord.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <sqlite3.h>

namespace StoreSql {

void bindValue(sqlite3_stmt *stmt, int position, const QVariant &value)
{
    // An invalid or null variant becomes SQL NULL, before its type is looked at.
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, position);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
        sqlite3_bind_int64(stmt, position, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(stmt, position, value.toDouble());
        return;
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, since utf8 is gone before the statement
        // runs.
        sqlite3_bind_text(stmt, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

QVariant readColumn(const FieldInfo &field, sqlite3_stmt *stmt, int column)
{
    // Tested first, because SQLite's getters turn NULL into 0 or a null pointer, and an optional
    // field could not tell that from a stored value.
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
        return canonicalFieldValue(field.type, QVariant());
    switch (field.type) {
    case FieldType::Text:
    case FieldType::OptionalText:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    case FieldType::Integer:
    case FieldType::OptionalInteger:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt, column));
    case FieldType::Real:
    case FieldType::OptionalReal:
        return sqlite3_column_double(stmt, column);
    case FieldType::Boolean:
        return sqlite3_column_int64(stmt, column) != 0;
    case FieldType::Time:
    // Stored as milliseconds since 1970: 1000 reads as one second past midnight on 1 January.
    case FieldType::OptionalTime:
        // UTC: a local time costs a time-zone lookup per value; the getters make it when asked.
        return QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(stmt, column), Qt::UTC);
    case FieldType::TextList: {
        const QByteArray json(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                              sqlite3_column_bytes(stmt, column));
        // Most lists are empty; skip the JSON parser for them (it dominates reading a row).
        if (json == "[]")
            return QStringList();
        QStringList list;
        for (const auto &v : QJsonDocument::fromJson(json).array())
            list << v.toString();
        return list;
    }
    }
    return {};
}

QString quoted(const QString &name)
{
    return u'"' + name + u'"';
}

QString textIndexName(const QString &typeName)
{
    return typeName + QStringLiteral("_text");
}

QString selectText(const ModelSchema &schema, const QStringList &columns, const FetchDescriptor &descriptor,
                   QVariantList *bindings)
{
    // rowid always leads, so the caller's columns start at result column 1. Both arguments go in
    // with one arg call, so a "%" followed by a digit in a column name isn't taken for a
    // placeholder.
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg((QStringList{QStringLiteral("rowid")} + columns).join(u','),
                                                          quoted(schema.typeName));
    // Without a predicate `bindings` is left untouched, so the caller passes in an empty list.
    if (descriptor.predicate) {
        sql += QStringLiteral(" WHERE ") + descriptor.predicate->sql();
        *bindings = descriptor.predicate->bindings();
    }
    // Sort keys apply in list order: the second only decides between rows equal in the first.
    if (!descriptor.sortBy.isEmpty()) {
        QStringList order;
        for (const SortDescriptor &s : descriptor.sortBy)
            order << s.column + (s.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    }
    // SQLite has no OFFSET without LIMIT, and a negative LIMIT means no limit. An offset of 40
    // alone gives "LIMIT -1 OFFSET 40"; a given limit of -5 is raised to 0 and so returns no rows
    // instead of all.
    if (descriptor.limit || descriptor.offset > 0)
        sql += QStringLiteral(" LIMIT %1 OFFSET %2").arg(descriptor.limit ? qMax(0, *descriptor.limit) : -1).arg(qMax(0, descriptor.offset));
    return sql;
}

} // namespace StoreSql
