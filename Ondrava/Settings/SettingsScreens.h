#pragma once

#include "AuditScreenModel.h"
#include "MemoriesScreenModel.h"
#include "PermissionsScreenModel.h"
#include "PersonaScreenModel.h"
#include "ProfileScreenModel.h"
#include "PushScreenModel.h"
#include "SettingsDeps.h"
#include "SettingsHomeModel.h"
#include "WelcomeScreenModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Makes the view model of each settings page over the application's services. Views own
// what they ask for (QML's ownership).
class SettingsScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
public:
    explicit SettingsScreens(SettingsDeps deps, QObject *parent = nullptr);

    const SettingsDeps &deps() const { return m_deps; }

    Q_INVOKABLE SettingsHomeModel *home();
    Q_INVOKABLE MemoriesScreenModel *memories();
    Q_INVOKABLE PersonaScreenModel *persona();
    Q_INVOKABLE PermissionsScreenModel *permissions();
    Q_INVOKABLE AuditScreenModel *audit();
    Q_INVOKABLE PushScreenModel *push();
    Q_INVOKABLE WelcomeScreenModel *welcome();
    Q_INVOKABLE ProfileScreenModel *profile();

    // Something the home's summaries read changed outside the settings and the store (the
    // account, the sync engine).
    void notifyChanged() { emit changed(); }

signals:
    void changed();

private:
    SettingsDeps m_deps;
};
