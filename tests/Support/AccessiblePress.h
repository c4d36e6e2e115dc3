#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QObject>

// Presses `control` the way a screen reader does: through its accessible press action. False
// when it offers no such action (it is then no button to assistive technology either).
inline bool pressAccessibly(QObject *control)
{
    if (!control)
        return false;
    const bool wasActive = QAccessible::isActive();
    QAccessible::setActive(true);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    QAccessibleActionInterface *actions = accessible ? accessible->actionInterface() : nullptr;
    const bool offered = actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
    if (offered)
        actions->doAction(QAccessibleActionInterface::pressAction());
    QAccessible::setActive(wasActive);
    return offered;
}
