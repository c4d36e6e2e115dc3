#pragma once

// What a user does in the main window, for the journey tests: find what is on screen, scroll to
// it, click it, type into it, step back.
#include "Eventually.h"
#include "FindItem.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace Journey {

// Whether the item is drawn: visible, in a window, with a size.
inline bool drawn(QQuickItem *item)
{
    return item && item->isVisible() && item->window() && item->width() > 0 && item->height() > 0;
}

// The first drawn item below `root` that `fits`; null when there is none.
template<typename Fits>
QQuickItem *shownBelow(QQuickItem *root, Fits fits)
{
    QQuickItem *found = nullptr;
    const auto walk = [&](auto &self, QQuickItem *at) -> void {
        if (found || !at->isVisible())
            return;
        if (drawn(at) && fits(at)) {
            found = at;
            return;
        }
        for (QQuickItem *child : at->childItems())
            self(self, child);
    };
    walk(walk, root);
    return found;
}

// The first drawn item named `name` in the window, sheets included; null when there is none.
inline QQuickItem *shown(QQuickWindow *window, const QString &name)
{
    return shownBelow(window->contentItem(), [&](QQuickItem *at) { return at->objectName() == name; });
}

// The first drawn item whose text is `text` (a button, a row's title, a menu entry).
inline QQuickItem *shownText(QQuickWindow *window, const QString &text)
{
    return shownBelow(window->contentItem(), [&](QQuickItem *at) { return at->property("text").toString() == text; });
}

// Scrolls every list or page that holds the item until the item is inside it.
inline void bringIntoView(QQuickItem *item)
{
    for (QQuickItem *outer = item->parentItem(); outer; outer = outer->parentItem()) {
        if (!outer->inherits("QQuickFlickable"))
            continue;
        auto *content = outer->property("contentItem").value<QQuickItem *>();
        if (!content)
            continue;
        const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
        const qreal view = outer->height();
        const qreal y = outer->property("contentY").toReal();
        // An item in view stays where it is: a list at rest above its first row (its top margin)
        // moved by the clamp below took the click that followed as the end of a move.
        if (top >= y && top + std::min(item->height(), view) <= y + view)
            continue;
        const qreal most = std::max<qreal>(0, outer->property("contentHeight").toReal() - view);
        outer->setProperty("contentY", std::clamp<qreal>(top - view / 3, 0, most));
    }
    QCoreApplication::processEvents();
}

// Whether the item stood still over two drawn frames: a control that has just come up may still
// move while its column makes room for it, and a click sent meanwhile lands beside it.
inline bool settled(QQuickWindow *window, QQuickItem *item)
{
    QPointF last(-1e9, -1e9);
    return item && QTest::qWaitFor([&] {
        QSignalSpy frame(window, &QQuickWindow::frameSwapped);
        window->update();
        frame.wait(200);
        const QPointF at = item->mapToScene(QPointF());
        const bool still = at == last;
        last = at;
        return still;
    }, 3000);
}

// A left click in the middle of the item, scrolled into view first.
inline bool click(QQuickWindow *window, QQuickItem *item)
{
    if (!drawn(item))
        return false;
    bringIntoView(item);
    const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    // The pointer leaves, so that no hover help opens over a screen that is going away.
    QTest::mouseMove(window, QPoint(window->width() - 1, window->height() - 1));
    QCoreApplication::processEvents();
    return true;
}

// Types the text into whatever holds the keyboard, one character at a time (Chinese included).
inline void type(QQuickWindow *window, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window, &press);
        QCoreApplication::sendEvent(window, &release);
    }
    QCoreApplication::processEvents();
}

// Clicks into the field and types `text` over what it held.
inline bool fill(QQuickWindow *window, QQuickItem *field, const QString &text)
{
    if (!click(window, field))
        return false;
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Delete);
    type(window, text);
    return true;
}

// The text of a kit Field, found by its label ("field-" + label names its box).
inline QString fieldText(QQuickWindow *window, const QString &label)
{
    QQuickItem *box = shown(window, QStringLiteral("field-") + label);
    return box && box->parentItem() ? box->parentItem()->property("text").toString() : QString();
}

// The back arrow of the screen on top, and Ctrl+[ that runs it.
inline bool clickBack(QQuickWindow *window)
{
    return click(window, shown(window, QStringLiteral("back-button")));
}
// Ctrl+[ pressed on the keyboard, once the screens the column let go of are gone, as they are
// by the time a person reaches for the key (they go when the event loop next runs; a test that
// drives the window from outside it must let it run).
inline bool pressCtrlBracket(QQuickWindow *window)
{
    if (!shown(window, QStringLiteral("back-button")))
        return false;
    QTest::qWait(0);
    QTest::keyClick(window, Qt::Key_BracketLeft, Qt::ControlModifier);
    QCoreApplication::processEvents();
    return true;
}

// The texts of the chat's failed turns on screen, beside their 重试.
inline QStringList failures(QQuickWindow *window)
{
    QStringList texts;
    const auto walk = [&](auto &self, QQuickItem *at) -> void {
        if (at->objectName() == u"chat-retry" && drawn(at))
            for (QQuickItem *sibling : at->parentItem()->childItems())
                if (sibling != at && sibling->property("text").isValid())
                    texts << sibling->property("text").toString();
        for (QQuickItem *child : at->childItems())
            self(self, child);
    };
    walk(walk, window->contentItem());
    return texts;
}

// The text an item shows in the first text item of its own that has any.
inline QString textIn(QQuickItem *item)
{
    QString found;
    const auto walk = [&](auto &self, QQuickItem *at) -> void {
        if (!found.isEmpty())
            return;
        if (at->inherits("QQuickText") && !at->property("text").toString().isEmpty())
            found = at->property("text").toString();
        for (QQuickItem *child : at->childItems())
            self(self, child);
    };
    walk(walk, item);
    return found;
}

} // namespace Journey
