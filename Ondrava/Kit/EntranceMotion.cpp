#include "EntranceMotion.h"

#include <QQmlEngine>

EntranceMotion *EntranceMotion::shared()
{
    static EntranceMotion *instance = new EntranceMotion;
    return instance;
}

EntranceMotion *EntranceMotion::create(QQmlEngine *, QJSEngine *)
{
    EntranceMotion *instance = shared();
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

EntranceMotion::Hold::Hold()
{
    if (shared()->m_holds++ == 0)
        emit shared()->heldChanged();
}

EntranceMotion::Hold::~Hold()
{
    if (--shared()->m_holds == 0)
        emit shared()->heldChanged();
}
