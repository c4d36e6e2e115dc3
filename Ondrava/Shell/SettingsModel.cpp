#include "SettingsModel.h"

#include "AppLanguage.h"

SettingsModel::SettingsModel(SettingsModelEnvironment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment))
{
    m_loginItem = status();
}

QString SettingsModel::title() const
{
    return localizedText(QStringLiteral("桌面"));
}

bool SettingsModel::status() const
{
    return m_env.launchesAtLogin && m_env.launchesAtLogin();
}

void SettingsModel::setLoginItem(bool on)
{
    const auto error = m_env.setLaunchAtLogin ? m_env.setLaunchAtLogin(on) : std::nullopt;
    if (error)
        m_env.toasts->show(localizedText(QStringLiteral("设置失败：")) + *error);
    m_loginItem = status();
    // The switch itself may show the other value now; tell it in every case.
    emit loginItemChanged();
}
