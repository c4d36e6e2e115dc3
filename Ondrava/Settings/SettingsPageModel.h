#pragma once

#include "SettingsDeps.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What every settings page's view model shares: the dependencies and the way back.
class SettingsPageModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit SettingsPageModel(const SettingsDeps &deps, QObject *parent = nullptr)
        : QObject(parent), m_deps(deps)
    {
    }

    const SettingsDeps &deps() const { return m_deps; }
    // Leaves the page: the navigator's back.
    Q_INVOKABLE void back();

protected:
    SettingsDeps m_deps;
};
