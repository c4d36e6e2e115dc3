#include "SettingsScreens.h"

#include "JavaScriptOwned.h"

SettingsScreens::SettingsScreens(SettingsEnvironment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment))
{
}

SettingsHomeModel *SettingsScreens::home()
{
    auto *model = new SettingsHomeModel(m_env);
    connect(this, &SettingsScreens::changed, model, &SettingsHomeModel::refresh);
    return javaScriptOwned(model);
}

MemoriesScreenModel *SettingsScreens::memories()
{
    return javaScriptOwned(new MemoriesScreenModel(m_env));
}

PersonaScreenModel *SettingsScreens::persona()
{
    return javaScriptOwned(new PersonaScreenModel(m_env));
}

PermissionsScreenModel *SettingsScreens::permissions()
{
    return javaScriptOwned(new PermissionsScreenModel(m_env));
}

AuditScreenModel *SettingsScreens::audit()
{
    return javaScriptOwned(new AuditScreenModel(m_env));
}

PushScreenModel *SettingsScreens::push()
{
    return javaScriptOwned(new PushScreenModel(m_env));
}

WelcomeScreenModel *SettingsScreens::welcome()
{
    auto *model = new WelcomeScreenModel(m_env);
    connect(this, &SettingsScreens::changed, model, &WelcomeScreenModel::refresh);
    return javaScriptOwned(model);
}

ProfileScreenModel *SettingsScreens::profile()
{
    return javaScriptOwned(new ProfileScreenModel(m_env));
}
