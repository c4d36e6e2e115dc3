#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The fields of the user's profile that a profile entry's `key` refers to.
namespace ProfileFields {

struct Field
{
    QString key;
    QString label; // Chinese
    QString hint;  // Chinese input hint, empty when there is none
};

// A section of the profile screen.
struct Group
{
    QString title;
    QStringList keys;
};

const QList<Field> &all();
// Stored as profile entries but no personal fields: listings leave them out, the tools refuse them.
const QSet<QString> &reservedKeys();

// The field's label; an unknown key comes back as it is.
QString label(const QString &key);
std::optional<Field> field(const QString &key);
// "基本信息" and "健康"; with family, "family" closes the first.
QList<Group> groups(bool withFamily);

} // namespace ProfileFields
