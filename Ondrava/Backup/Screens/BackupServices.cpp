#include "BackupServices.h"

BackupServices::BackupServices(Hooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks)) {}

void BackupServices::toast(const QString &text) const
{
    if (m_hooks.toast)
        m_hooks.toast(text);
}
