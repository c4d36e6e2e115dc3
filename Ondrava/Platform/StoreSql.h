#pragma once

#include "FieldInfo.h"

#include <QString>
#include <QStringList>
#include <QVariant>

struct FetchDescriptor;
struct ModelSchema;
struct sqlite3_stmt;

// How the record store's reads are written in SQL, bound and read back: the main context and
// the readers off the GUI thread ask the same way.
namespace StoreSql {

QString quoted(const QString &name);
void bindValue(sqlite3_stmt *stmt, int position, const QVariant &value);
QVariant readColumn(const FieldInfo &field, sqlite3_stmt *stmt, int column);
// The table of the text index over a model's searched fields.
QString textIndexName(const QString &typeName);
// SELECT of the rowid and `columns` of the schema's table as `descriptor` says; its values to
// bind, in order, go to `bindings`.
QString selectText(const ModelSchema &schema, const QStringList &columns, const FetchDescriptor &descriptor,
                   QVariantList *bindings);

} // namespace StoreSql
