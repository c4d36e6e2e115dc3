#include "AmbientMotion.h"

#include <QQmlEngine>

AmbientMotion *AmbientMotion::shared()
{
    static AmbientMotion *instance = new AmbientMotion;
    return instance;
}

AmbientMotion *AmbientMotion::create(QQmlEngine *, QJSEngine *)
{
    AmbientMotion *instance = shared();
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

void AmbientMotion::setSuspended(bool suspended)
{
    if (m_suspended == suspended)
        return;
    m_suspended = suspended;
    emit suspendedChanged();
}
