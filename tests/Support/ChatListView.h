#pragma once

// What the chat tests read off a chat list: whether its newest reply is in the user's sight.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QQuickItem>
#include <QString>

#include <functional>

// Every item named `name` under `item` (itself included), hidden ones too.
inline QList<QQuickItem *> findItems(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> out;
    if (!item)
        return out;
    if (item->objectName() == name)
        out << item;
    for (QQuickItem *child : item->childItems())
        out << findItems(child, name);
    return out;
}

// What keeps the newest reply from the user's sight, or nothing: the row's end shows in the
// list, and a built row of its text lies in view.
inline QString newestShown(QQuickItem *list)
{
    QQuickItem *newest = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, newest),
                              Q_ARG(int, list->property("count").toInt() - 1));
    if (!newest)
        return QStringLiteral("the newest row is not made");
    const qreal top = newest->mapToItem(list, QPointF()).y();
    const qreal bottom = top + newest->height();
    if (bottom > list->height() + 1 || bottom < 1)
        return QStringLiteral("the newest row ends at %1 of %2").arg(bottom).arg(list->height());
    for (QQuickItem *text : findItems(newest, QStringLiteral("markdown-row"))) {
        const qreal y = text->mapToItem(list, QPointF()).y();
        if (text->isVisible() && text->property("built").toBool() && y < list->height() && y + text->height() > 0)
            return {};
    }
    return QStringLiteral("none of the newest reply's text shows (row at %1, height %2)").arg(top).arg(newest->height());
}

// Runs the event loop until `condition` holds or `ms` have passed, without the sleeps of
// QTest::qWaitFor between rounds; whether it holds.
inline bool waitFor(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}
