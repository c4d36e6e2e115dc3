#pragma once

#include <QQuickItem>
#include <QString>

// The first item named `objectName` in the visual tree under `item` (itself included),
// depth first; null when there is none.
inline QQuickItem *findItem(QQuickItem *item, const QString &objectName)
{
    if (!item || item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}
