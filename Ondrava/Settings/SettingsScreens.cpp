#include "SettingsScreens.h"

#include "SettingsHomeModel.h"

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
