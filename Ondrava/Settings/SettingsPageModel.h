#pragma once

#include "SettingsEnvironment.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What every settings page's view model shares: the environment and the way back.
class SettingsPageModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit SettingsPageModel(const SettingsEnvironment &environment, QObject *parent = nullptr)
        : QObject(parent), m_env(environment)
    {
    }

    const SettingsEnvironment &environment() const { return m_env; }
    // Leaves the page: the navigator's back.
    Q_INVOKABLE void back();

protected:
    SettingsEnvironment m_env;
};
