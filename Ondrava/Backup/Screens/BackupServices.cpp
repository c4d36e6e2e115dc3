/*
 * Stores the hooks it is given and forwards messages.
 */
#include "BackupServices.h"

BackupServices::BackupServices(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

void BackupServices::toast(const QString &text) const
{
    // Without this hook the text is dropped.
    if (m_deps.toast)
        m_deps.toast(text);
}
