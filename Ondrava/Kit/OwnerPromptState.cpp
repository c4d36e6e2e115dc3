/*
 * Holds one flag per engine, set by the prompt through of() and signalled only when it changes, so
 * bindings do not rerun needlessly.
 */
#include "OwnerPromptState.h"

#include <QQmlEngine>

void OwnerPromptState::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    emit shownChanged();
}

OwnerPromptState *OwnerPromptState::of(QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    const int type = qmlTypeId("Ondrava.Kit", 1, 0, "OwnerPromptState");
    return type < 0 ? nullptr : engine->singletonInstance<OwnerPromptState *>(type);
}
