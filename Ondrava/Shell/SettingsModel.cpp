#include "SettingsModel.h"

#include "AppLanguage.h"

SettingsModel::SettingsModel(SettingsModelDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
    m_loginItem = status();
}

QString SettingsModel::title() const
{
    return localizedText(QStringLiteral("桌面"));
}

bool SettingsModel::status() const
{
    return m_deps.launchesAtLogin && m_deps.launchesAtLogin();
}

void SettingsModel::setLoginItem(bool on)
{
    const auto error = m_deps.setLaunchAtLogin ? m_deps.setLaunchAtLogin(on) : std::nullopt;
    if (error && m_deps.toast)
        m_deps.toast(localizedText(QStringLiteral("设置失败：")) + *error);
    m_loginItem = status();
    // The switch itself may show the other value now; tell it in every case.
    emit loginItemChanged();
}
