#pragma once

#include <QQuickItem>

// The item a Repeater made for `index`; none without a repeater, or before the item is made.
inline QQuickItem *repeaterItem(QQuickItem *repeater, int index)
{
    QQuickItem *item = nullptr;
    if (repeater)
        QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    return item;
}
