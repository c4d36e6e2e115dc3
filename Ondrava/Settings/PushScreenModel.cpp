/*
 * Reads the notification, alarm and login flags and runs the manual check, all through hooks in
 * m_deps. The invokable methods start coroutines and return at once. The page can be destroyed
 * while a hook is pending, so each coroutine holds a QPointer to the model and stops before
 * touching members once it is null.
 */
#include "PushScreenModel.h"

#include "AppLanguage.h"

#include <QGuiApplication>
#include <QPointer>

PushScreenModel::PushScreenModel(const SettingsDeps &deps, QObject *parent)
    : SettingsPageModel(deps, parent)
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
    if (m_deps.notificationsAllowed) {
        auto ask = m_deps.notificationsAllowed();
        allowed = co_await ask;
    }
    if (!self)
        co_return;
    // All three flags are stored after the await and announced by one signal, so the view never
    // shows a half-updated set.
    m_notifications = allowed;
    m_alarms = m_deps.alarmsAllowed && m_deps.alarmsAllowed();
    m_login = m_deps.startsAtLogin && m_deps.startsAtLogin();
    emit permissionsChanged();
}

void PushScreenModel::requestAlarms()
{
    askForAlarms();
}

QCoro::Task<void> PushScreenModel::askForAlarms()
{
    QPointer<PushScreenModel> self(this);
    if (m_deps.requestAlarms) {
        auto request = m_deps.requestAlarms();
        co_await request;
    }
    if (!self)
        co_return;
    // The request's own answer is dropped; reading the flags again shows what is really in force.
    co_await readPermissions();
}

void PushScreenModel::openNotificationSettings()
{
    // False or an unset hook means no page was opened, so the toast tells the user where to go.
    if (m_deps.openNotificationSettings && m_deps.openNotificationSettings())
        return;
    if (m_deps.toast)
        m_deps.toast(localizedText(QStringLiteral("请在桌面的「通知」设置里允许岚朵的通知")));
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
    // Cleared at the end of runCheck; until then further calls are ignored.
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
    // A copy, because the passes go on after the page is closed and m_deps would be gone with the
    // model.
    const SettingsDeps env = m_deps;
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
