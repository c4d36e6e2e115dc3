#include "BackupServices.h"

BackupServices::BackupServices(Hooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks)) {}

void BackupServices::toast(const QString &text) const
{
    m_hooks.toasts->show(text);
}
