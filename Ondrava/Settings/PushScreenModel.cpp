#include "PushScreenModel.h"

#include "AppLanguage.h"

#include <QGuiApplication>
#include <QPointer>

PushScreenModel::PushScreenModel(const SettingsEnvironment &environment, QObject *parent)
    : SettingsPageModel(environment, parent)
{
    // Coming back from the desktop's settings shows what was changed there.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refreshPermissions();
    });
    refreshPermissions();
}

void PushScreenModel::refreshPermissions()
{
    readPermissions();
}

QCoro::Task<void> PushScreenModel::readPermissions()
{
    QPointer<PushScreenModel> self(this);
    bool allowed = false;
    if (m_env.notificationsAllowed) {
        auto ask = m_env.notificationsAllowed();
        allowed = co_await ask;
    }
    if (!self)
        co_return;
    m_notifications = allowed;
    m_alarms = m_env.alarmsAllowed && m_env.alarmsAllowed();
    m_login = m_env.startsAtLogin && m_env.startsAtLogin();
    emit permissionsChanged();
}

void PushScreenModel::requestAlarms()
{
    askForAlarms();
}

QCoro::Task<void> PushScreenModel::askForAlarms()
{
    QPointer<PushScreenModel> self(this);
    if (m_env.requestAlarms) {
        auto request = m_env.requestAlarms();
        co_await request;
    }
    if (!self)
        co_return;
    co_await readPermissions();
}

void PushScreenModel::openNotificationSettings()
{
    if (m_env.openNotificationSettings && m_env.openNotificationSettings())
        return;
    m_env.toasts->show(localizedText(QStringLiteral("请在桌面的「通知」设置里允许岚朵的通知")));
}

QString PushScreenModel::outcomeText(const ProactiveOutcome &outcome)
{
    switch (outcome.kind) {
    case ProactiveOutcome::Kind::pushed:
        return localizedText(QStringLiteral("已推送「%1」")).arg(outcome.text);
    case ProactiveOutcome::Kind::scheduled:
        return localizedText(QStringLiteral("已安排「%1」")).arg(outcome.text);
    case ProactiveOutcome::Kind::skipped:
        break;
    }
    return outcome.text;
}

void PushScreenModel::check()
{
    if (m_running)
        return;
    m_running = true;
    m_result.clear();
    emit checkChanged();
    runCheck();
}

QCoro::Task<void> PushScreenModel::runCheck()
{
    QPointer<PushScreenModel> self(this);
    const SettingsEnvironment env = m_env;
    if (env.reschedule) {
        auto pass = env.reschedule();
        co_await pass;
    }
    ProactiveOutcome brief, care;
    if (env.refreshBrief) {
        auto run = env.refreshBrief();
        brief = co_await run;
    }
    if (env.refreshCare) {
        auto run = env.refreshCare();
        care = co_await run;
    }
    if (!self)
        co_return;
    m_result = localizedText(QStringLiteral("简报：%1\n关怀：%2")).arg(outcomeText(brief), outcomeText(care));
    m_running = false;
    emit checkChanged();
}
