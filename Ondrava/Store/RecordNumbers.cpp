/*
 * Hands out record numbers from per-type counters in the user defaults; raising a counter moves
 * the next number given out.
 */
#include "RecordNumbers.h"

#include "AppDefaults.h"

#include <QLoggingCategory>

#include <limits>

Q_LOGGING_CATEGORY(lcRecordNumbers, "ondrava.store.numbers")

QString recordCounterKey(const QString &typeName)
{
    return QStringLiteral("seq.") + typeName;
}

qint64 nextRecordNumber(const QString &typeName)
{
    const QString key = recordCounterKey(typeName);
    const qint64 current = appDefaults().integer(key);
    // Tested before the addition, which would overflow a signed value at the maximum.
    if (current >= std::numeric_limits<qint64>::max()) {
        qCWarning(lcRecordNumbers) << "no record number left for" << typeName;
        return 0;
    }
    // A negative count is taken as 0, so it yields 1; a stored 41 yields 42.
    const qint64 next = qMax<qint64>(current, 0) + 1;
    appDefaults().setValue(key, next);
    return next;
}

void raiseRecordCounter(const QString &typeName, qint64 highest)
{
    const QString key = recordCounterKey(typeName);
    if (appDefaults().integer(key) < highest)
        appDefaults().setValue(key, highest);
}
