#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// The categories of the assistant's memories, in the order the screens offer them.
namespace MemoryCategories {

struct Category
{
    const char *key;
    const char *label;
};

const QList<Category> &all();
// The label of a category key in the interface language; an unknown key is shown as it is.
QString label(const QString &key);
// {value, label} per category, for the chip rows.
QVariantList options();

} // namespace MemoryCategories
