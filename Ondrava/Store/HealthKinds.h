#pragma once

#include <QList>
#include <QString>

// The kinds of health measurement that a health record's `kind` refers to.
namespace HealthKinds {

struct Kind
{
    QString key;
    QString label; // Chinese
    QString unit;
};

const QList<Kind> &all();
// The kind's label; an unknown key comes back as it is.
QString label(const QString &key);
// The kind's unit; empty for an unknown key.
QString unit(const QString &key);

} // namespace HealthKinds
