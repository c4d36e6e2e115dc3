#pragma once

#include "SettingsDeps.h"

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

    Q_INVOKABLE QObject *home();
    Q_INVOKABLE QObject *memories();
    Q_INVOKABLE QObject *persona();
    Q_INVOKABLE QObject *permissions();
    Q_INVOKABLE QObject *audit();
    Q_INVOKABLE QObject *push();
    Q_INVOKABLE QObject *welcome();
    Q_INVOKABLE QObject *profile();

    // Something the home's summaries read changed outside the settings and the store (the
    // account, the sync engine).
    void notifyChanged() { emit changed(); }

signals:
    void changed();

private:
    SettingsDeps m_deps;
};
