#include "RenameDeviceModel.h"

#include "SyncScreenEngine.h"

void RenameDeviceModel::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

bool RenameDeviceModel::canSave() const
{
    for (const QChar c : m_name)
        if (c != u' ' && c != u'\t')
            return true;
    return false;
}

void RenameDeviceModel::appeared()
{
    if (engine())
        setName(engine()->selfInfo().name);
}

void RenameDeviceModel::save()
{
    if (engine() && canSave())
        engine()->renameDevice(m_name);
}
