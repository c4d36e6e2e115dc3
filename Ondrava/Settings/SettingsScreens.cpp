/*
 * Builds a new page model on each call from the same dependencies and hands it to the QML engine,
 * which decides when it is deleted. The home and welcome models are also connected to changed, so
 * that notifyChanged reaches their refresh.
 */
#include "SettingsScreens.h"

#include "AuditScreenModel.h"
#include "MemoriesScreenModel.h"
#include "PermissionsScreenModel.h"
#include "ProfileScreenModel.h"
#include "PersonaScreenModel.h"
#include "PushScreenModel.h"
#include "SettingsHomeModel.h"
#include "WelcomeScreenModel.h"

#include <QQmlEngine>

namespace {

// The object must have no parent: the engine deletes a JavaScript-owned object only when nothing
// refers to it and it has no parent.
QObject *owned(QObject *object)
{
    QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
    return object;
}

} // namespace

SettingsScreens::SettingsScreens(SettingsDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
}

QObject *SettingsScreens::home()
{
    auto *model = new SettingsHomeModel(m_deps);
    // Qt removes the connection when the model is destroyed, so nothing has to undo it.
    connect(this, &SettingsScreens::changed, model, &SettingsHomeModel::refresh);
    return owned(model);
}

QObject *SettingsScreens::memories()
{
    return owned(new MemoriesScreenModel(m_deps));
}

QObject *SettingsScreens::persona()
{
    return owned(new PersonaScreenModel(m_deps));
}

QObject *SettingsScreens::permissions()
{
    return owned(new PermissionsScreenModel(m_deps));
}

QObject *SettingsScreens::audit()
{
    return owned(new AuditScreenModel(m_deps));
}

QObject *SettingsScreens::push()
{
    return owned(new PushScreenModel(m_deps));
}

QObject *SettingsScreens::welcome()
{
    auto *model = new WelcomeScreenModel(m_deps);
    connect(this, &SettingsScreens::changed, model, &WelcomeScreenModel::refresh);
    return owned(model);
}

QObject *SettingsScreens::profile()
{
    return owned(new ProfileScreenModel(m_deps));
}
