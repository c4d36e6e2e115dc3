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

// IndexedThenId indexes the field together with the model's `id` after it: the records of one
// value come in id order straight from the index, so the newest few are read without sorting all.
// Searched puts a text field in the model's text index (every run of three characters), so that
// a substring is found without reading every record (Predicate::holdsText).
enum class FieldIndex { None, Unique, Indexed, IndexedThenId, Searched };

struct FieldInfo
{
    QString name;
    FieldType type;
    QVariant defaultValue; // the schema default; invalid for optional fields means "no value"
    FieldIndex index = FieldIndex::None;
};

// The value in the one representation each field type is stored and compared in.
QVariant canonicalFieldValue(FieldType type, const QVariant &value);
