#pragma once

#include <QQuickItem>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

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

// The first visible item named `objectName` under `item` (itself included), depth first: a
// page left hidden in a stack may hold an item of the same name.
inline QQuickItem *findVisibleItem(QQuickItem *item, const QString &objectName)
{
    if (item->objectName() == objectName && item->isVisible())
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findVisibleItem(child, objectName))
            return found;
    }
    return nullptr;
}

// The first object named `objectName` under `item`: the item itself, then anything in its
// object tree (timers, popups, models), then the same under each visual child, depth first.
inline QObject *findNamedObject(QQuickItem *item, const QString &objectName)
{
    if (item->objectName() == objectName)
        return item;
    if (QObject *found = item->findChild<QObject *>(objectName))
        return found;
    for (QQuickItem *child : item->childItems()) {
        if (QObject *found = findNamedObject(child, objectName))
            return found;
    }
    return nullptr;
}

// Every item named `objectName` under `item`, top to bottom in `item`'s coordinates.
inline QList<QQuickItem *> findItemsTopDown(QQuickItem *item, const QString &objectName)
{
    QList<QQuickItem *> out;
    const auto walk = [&](auto &self, QQuickItem *at) -> void {
        if (at->objectName() == objectName)
            out << at;
        for (QQuickItem *child : at->childItems())
            self(self, child);
    };
    walk(walk, item);
    std::sort(out.begin(), out.end(), [&](QQuickItem *a, QQuickItem *b) {
        return a->mapToItem(item, QPointF()).y() < b->mapToItem(item, QPointF()).y();
    });
    return out;
}

// Every text shown under `item` (visible items' `text`), depth first.
inline QStringList shownTexts(QQuickItem *item)
{
    QStringList out;
    if (!item->isVisible())
        return out;
    const QVariant text = item->property("text");
    if (text.typeId() == QMetaType::QString)
        out << text.toString();
    for (QQuickItem *child : item->childItems())
        out << shownTexts(child);
    return out;
}
