#include "ModalFocus.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>

namespace {

// The item a popup draws in (the overlay's child that holds its background and content).
QQuickItem *popupItemOf(QObject *popup)
{
    if (!popup)
        return nullptr;
    for (const char *part : {"contentItem", "background"})
        if (auto *item = popup->property(part).value<QQuickItem *>(); item && item->parentItem())
            return item->parentItem();
    return nullptr;
}

bool within(QQuickItem *root, QQuickItem *item)
{
    return root && item && (root == item || root->isAncestorOf(item));
}

bool isTextField(QQuickItem *item)
{
    return (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) && !item->property("readOnly").toBool();
}

} // namespace

QQuickItem *ModalFocus::firstField(QQuickItem *root)
{
    if (!root || !root->isVisible() || !root->isEnabled())
        return nullptr;
    if (isTextField(root))
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = firstField(child))
            return found;
    return nullptr;
}

ModalFocus::Held *ModalFocus::find(QObject *popup)
{
    const auto at = std::find_if(m_popups.begin(), m_popups.end(), [popup](const Held &h) { return h.popup == popup; });
    return at == m_popups.end() ? nullptr : &*at;
}

void ModalFocus::showing(QObject *popup)
{
    QQuickItem *item = popupItemOf(popup);
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return;
    // A popup shown again before it has gone keeps what had the keyboard before it first came.
    if (find(popup))
        return;
    QQuickItem *focused = window->activeFocusItem();
    m_popups.append({popup, within(item, focused) ? nullptr : focused, false});
    connect(popup, &QObject::destroyed, this, &ModalFocus::popupDestroyed, Qt::UniqueConnection);
}

void ModalFocus::popupDestroyed()
{
    // Its pointer is null by now.
    forget(nullptr);
}

void ModalFocus::opened(QObject *popup)
{
    QQuickItem *item = popupItemOf(popup);
    if (!item || !item->window())
        return;
    if (!find(popup))
        showing(popup);
    Held *held = find(popup);
    if (!held)
        return;
    held->holding = true;
    watch(item->window());
    takeKeys(item);
    // Once the bindings of this turn have made the content (a sheet's loader follows the same
    // flag that shows it).
    QTimer::singleShot(0, this, [this, popup = QPointer<QObject>(popup)] { contentChanged(popup); });
}

void ModalFocus::contentChanged(QObject *popup)
{
    const Held *held = popup ? find(popup) : nullptr;
    QQuickItem *item = popupItemOf(popup);
    if (!held || !held->holding || !item || !item->window())
        return;
    // Only while nothing in it has chosen: the keys stopped at a focus scope (the popup, its
    // content's loader) that holds no item of its own. A field chosen already stays chosen.
    QQuickItem *focused = item->window()->activeFocusItem();
    if (focused && (focused->flags() & QQuickItem::ItemIsFocusScope || keysBehind(item, focused)))
        takeKeys(item);
}

void ModalFocus::hiding(QObject *popup)
{
    if (Held *held = find(popup))
        held->holding = false;
}

void ModalFocus::closed(QObject *popup)
{
    forget(popup);
}

void ModalFocus::forget(QObject *popup)
{
    QList<QPointer<QQuickItem>> before;
    for (auto at = m_popups.begin(); at != m_popups.end();) {
        if (at->popup == popup || at->popup.isNull()) {
            before << at->before;
            at = m_popups.erase(at);
        } else {
            ++at;
        }
    }
    // Back to what had the keyboard, if it is still there and not behind another open popup.
    for (QQuickItem *back : std::as_const(before)) {
        if (!back || !back->window() || !back->isVisible() || !back->isEnabled())
            continue;
        QQuickItem *top = topItem(back->window());
        if (!top || within(top, back))
            back->forceActiveFocus(Qt::PopupFocusReason);
    }
}

QQuickItem *ModalFocus::topItem(QQuickWindow *window) const
{
    for (auto held = m_popups.crbegin(); held != m_popups.crend(); ++held) {
        if (!held->holding)
            continue;
        QQuickItem *item = popupItemOf(held->popup);
        if (item && item->window() == window && item->isVisible())
            return item;
    }
    return nullptr;
}

void ModalFocus::takeKeys(QQuickItem *popupItem)
{
    QQuickItem *field = firstField(popupItem);
    (field ? field : popupItem)->forceActiveFocus(Qt::PopupFocusReason);
}

void ModalFocus::watch(QQuickWindow *window)
{
    m_watched.removeAll(nullptr);
    if (m_watched.contains(window))
        return;
    m_watched.append(window);
    connect(window, &QQuickWindow::activeFocusItemChanged, this, [this, w = QPointer<QQuickWindow>(window)] {
        // After the change that moved it has run its course (a popup closing moves it too).
        QTimer::singleShot(0, this, [this, w] {
            if (w)
                guard(w);
        });
    });
}

bool ModalFocus::keysBehind(QQuickItem *top, QQuickItem *focused) const
{
    if (within(top, focused))
        return false;
    // A menu, a list of choices or a file dialog over the sheet has them by right; a sheet below
    // the top one, or anything behind them all, does not.
    const bool inHeldPopup = std::any_of(m_popups.cbegin(), m_popups.cend(),
                                         [focused](const Held &h) { return within(popupItemOf(h.popup), focused); });
    return inHeldPopup || !within(top->parentItem(), focused);
}

void ModalFocus::guard(QQuickWindow *window)
{
    QQuickItem *top = topItem(window);
    QQuickItem *focused = window->activeFocusItem();
    // No focus at all: the window is not active, and has the popup's focus again when it is.
    if (top && focused && keysBehind(top, focused))
        takeKeys(top);
}
