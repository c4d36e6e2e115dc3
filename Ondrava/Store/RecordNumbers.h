#pragma once

#include <QString>
#include <QtGlobal>

// Visible record numbers: one counter per numbered model in the user defaults, under "seq."
// followed by the type name. Counters are never lowered or reset; opening the store raises
// them past the highest stored number.

QString recordCounterKey(const QString &typeName);

// The next number of a type: the stored count plus one, written back first. When the counter
// already holds the largest 64-bit value no number is left, and 0 is returned (no record has it).
qint64 nextRecordNumber(const QString &typeName);

template<typename Model>
qint64 nextRecordNumber()
{
    return nextRecordNumber(Model::staticSchema().typeName);
}

// Raises the counter of a type to `highest` when it is lower; never lowers it.
void raiseRecordCounter(const QString &typeName, qint64 highest);
