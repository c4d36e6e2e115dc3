#pragma once

#include "SyncScreenModel.h"

// "这台设备的名字": the name the other devices of the circle see.
class RenameDeviceModel : public SyncScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY nameChanged)

public:
    using SyncScreenModel::SyncScreenModel;

    QString name() const { return m_name; }
    void setName(const QString &name);
    bool canSave() const;

    // The sheet appeared: the field opens with the current name.
    Q_INVOKABLE void appeared();
    // Hands the name over as typed; the engine trims and cuts it.
    Q_INVOKABLE void save();

signals:
    void nameChanged();

private:
    QString m_name;
};
