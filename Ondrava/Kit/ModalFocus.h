#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

// The keyboard of a window while a modal sheet or dialog is open over it. The sheet takes the
// keys as it opens, its first text field focused where it has one; while it stays open nothing
// behind it gets them (a field behind that takes the focus, the chat's composer above all, gives
// it back at once); once it closes, what had the keyboard before has it again. The kit's style
// tells it of every Popup and Dialog.
class ModalFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ModalFocus(QObject *parent = nullptr) : QObject(parent) {}

    // The popup is about to show: what has the keyboard now has it back once the popup goes.
    Q_INVOKABLE void showing(QObject *popup);
    // The modal popup has opened: it holds the window's keys until it hides.
    Q_INVOKABLE void opened(QObject *popup);
    // Its content has changed (a sheet's next step): its first field takes the keys, unless
    // something in it has them already.
    Q_INVOKABLE void contentChanged(QObject *popup);
    Q_INVOKABLE void hiding(QObject *popup);
    Q_INVOKABLE void closed(QObject *popup);

    // The first text field that takes typing in `root`, in the order of its items; null when
    // there is none.
    static QQuickItem *firstField(QQuickItem *root);

private:
    struct Held
    {
        QPointer<QObject> popup;
        QPointer<QQuickItem> before;    // what had the keyboard when it showed
        bool holding = false;
    };
    Held *find(QObject *popup);
    // The open popup on top of `window` that holds its keys; null when none does.
    QQuickItem *topItem(QQuickWindow *window) const;
    // Whether `focused` is somewhere the keys must not go while `top` is open.
    bool keysBehind(QQuickItem *top, QQuickItem *focused) const;
    void takeKeys(QQuickItem *popupItem);
    void watch(QQuickWindow *window);
    void guard(QQuickWindow *window);
    // Drops the popup (and any that has gone), giving the keyboard back to what had it.
    void forget(QObject *popup);
    void popupDestroyed();

    QList<Held> m_popups;               // in the order they showed
    QList<QPointer<QQuickWindow>> m_watched;
};
