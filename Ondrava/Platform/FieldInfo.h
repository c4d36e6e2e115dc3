#pragma once

#include <QString>
#include <QVariant>

// The kinds of stored field a record model may declare.
enum class FieldType {
    Text,
    OptionalText,
    Integer,
    OptionalInteger,
    Real,
    OptionalReal,
    Boolean,
    Time,
    OptionalTime,
    TextList,
};

enum class FieldIndex { None, Unique, Indexed };

struct FieldInfo
{
    QString name;
    FieldType type;
    QVariant defaultValue; // the schema default; invalid for optional fields means "no value"
    FieldIndex index = FieldIndex::None;
};

// The value in the one representation each field type is stored and compared in.
QVariant canonicalFieldValue(FieldType type, const QVariant &value);
