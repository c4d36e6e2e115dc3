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

QObject *owned(QObject *object)
{
    QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
    return object;
}

} // namespace

SettingsScreens::SettingsScreens(SettingsEnvironment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment))
{
}

QObject *SettingsScreens::home()
{
    auto *model = new SettingsHomeModel(m_env);
    connect(this, &SettingsScreens::changed, model, &SettingsHomeModel::refresh);
    return owned(model);
}

QObject *SettingsScreens::memories()
{
    return owned(new MemoriesScreenModel(m_env));
}

QObject *SettingsScreens::persona()
{
    return owned(new PersonaScreenModel(m_env));
}

QObject *SettingsScreens::permissions()
{
    return owned(new PermissionsScreenModel(m_env));
}

QObject *SettingsScreens::audit()
{
    return owned(new AuditScreenModel(m_env));
}

QObject *SettingsScreens::push()
{
    return owned(new PushScreenModel(m_env));
}

QObject *SettingsScreens::welcome()
{
    auto *model = new WelcomeScreenModel(m_env);
    connect(this, &SettingsScreens::changed, model, &WelcomeScreenModel::refresh);
    return owned(model);
}

QObject *SettingsScreens::profile()
{
    return owned(new ProfileScreenModel(m_env));
}
