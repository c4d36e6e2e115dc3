#pragma once

#include "SettingsPageModel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Every tool of the registry as registered, grouped by risk, each with its three-way choice.
// A choice is stored at once under the tool's name; entries of unknown tools stay untouched.
class PermissionsScreenModel : public SettingsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SettingsScreens")
    // {heading, rows: [{name, title, policy}]}: external, delete, write, read; policy is
    // "AUTO", "ASK" or "DENY".
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
public:
    explicit PermissionsScreenModel(const SettingsDeps &deps, QObject *parent = nullptr);

    QVariantList groups() const;
    Q_INVOKABLE void setPolicy(const QString &toolName, const QString &policy);

signals:
    void changed();

private:
};
