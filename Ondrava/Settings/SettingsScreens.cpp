#include "SettingsScreens.h"

#include "JavaScriptOwned.h"

SettingsScreens::SettingsScreens(SettingsDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
}

SettingsHomeModel *SettingsScreens::home()
{
    auto *model = new SettingsHomeModel(m_deps);
    connect(this, &SettingsScreens::changed, model, &SettingsHomeModel::refresh);
    return javaScriptOwned(model);
}

MemoriesScreenModel *SettingsScreens::memories()
{
    return javaScriptOwned(new MemoriesScreenModel(m_deps));
}

PersonaScreenModel *SettingsScreens::persona()
{
    return javaScriptOwned(new PersonaScreenModel(m_deps));
}

PermissionsScreenModel *SettingsScreens::permissions()
{
    return javaScriptOwned(new PermissionsScreenModel(m_deps));
}

AuditScreenModel *SettingsScreens::audit()
{
    return javaScriptOwned(new AuditScreenModel(m_deps));
}

PushScreenModel *SettingsScreens::push()
{
    return javaScriptOwned(new PushScreenModel(m_deps));
}

WelcomeScreenModel *SettingsScreens::welcome()
{
    auto *model = new WelcomeScreenModel(m_deps);
    connect(this, &SettingsScreens::changed, model, &WelcomeScreenModel::refresh);
    return javaScriptOwned(model);
}

ProfileScreenModel *SettingsScreens::profile()
{
    return javaScriptOwned(new ProfileScreenModel(m_deps));
}
