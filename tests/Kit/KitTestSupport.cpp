/*
 * Reaches the QML theme through the scene's root.
 */
#include "KitTestSupport.h"

QObject *QmlScene::theme()
{
    // Also null if the root declares no kitTheme.
    return root ? root->property("kitTheme").value<QObject *>() : nullptr;
}
