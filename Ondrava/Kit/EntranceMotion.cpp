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
    ++shared()->m_holds;
    emit shared()->changed();
}

EntranceMotion::Hold::~Hold()
{
    EntranceMotion &motion = *shared();
    --motion.m_holds;
    if (m_faint)
        --motion.m_faint;
    emit motion.changed();
}

void EntranceMotion::Hold::showFaintly()
{
    if (std::exchange(m_faint, true))
        return;
    ++shared()->m_faint;
    emit shared()->changed();
}
