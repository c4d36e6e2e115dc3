#include "ActivationSequence.h"

#include "CalendarReader.h"
#include "CloudAccount.h"
#include "ConfigResolver.h"
#include "Connectors.h"
#include "DataStore.h"
#include "HolidayStore.h"
#include "ProactiveService.h"
#include "ReminderScheduler.h"
#include "SearchAutoProbe.h"
#include "SelfIdentity.h"
#include "SyncEngine.h"
#include "UserPreferences.h"

#include <QPointer>

ActivationSequence::ActivationSequence(Deps deps, QObject *parent)
    : QObject(parent), m_deps(deps)
{
}

QCoro::Task<void> ActivationSequence::activate()
{
    const Deps env = m_deps;
    QPointer<ActivationSequence> alive(this);
    // The keys come from the keyring off the GUI thread, once per process.
    QCoro::Task<void> loadingKeys = env.configs->loadKeys();
    co_await loadingKeys;
    if (!alive)
        co_return;
    env.searchProbe->run(env.clock->now().toUTC());
    // At most once a week, and only with a holiday service configured.
    env.holidays->refresh();
    // Names in step before anything reads them, and again after the sync step.
    co_await env.cloud->resume();
    if (!alive)
        co_return;
    co_await env.cloud->refreshLinkAsks();
    if (!alive)
        co_return;
    SelfIdentity::refresh(*env.store, *env.preferences);
    // Without an account nothing vouches for the circle any more; a device that syncs
    // through a relay alone (no cloud address) keeps its circle, and so does a demonstration.
    if (!demo && env.cloud->isConfigured() && !env.cloud->signedIn() && !env.cloud->expired() && env.sync->isEnabled()) {
        co_await env.sync->turnOff(true);
        if (!alive)
            co_return;
        env.toasts->show(tr("未登录时不再同步：这台设备已退出同步圈，本机数据保留。登录岚朵账号后即可同步"));
    }
    co_await env.sync->retryPendingDeletion();
    if (!alive)
        co_return;
    co_await env.sync->syncNow();
    if (!alive)
        co_return;
    SelfIdentity::refresh(*env.store, *env.preferences);
    // Folders may have been granted, moved or removed while the application was away.
    env.connectors->refreshStatus();
    env.calendarReader->refreshStatus();
    co_await planAndBrief(true);
}

QCoro::Task<void> ActivationSequence::planAndBrief(bool atLaunch)
{
    const Deps env = m_deps;
    QPointer<ActivationSequence> alive(this);
    co_await env.scheduler->reschedule(env.clock->now());
    if (!alive)
        co_return;
    // A current brief is not asked for again and a running generation is not doubled (the
    // service checks both), so only a brief that is due costs a request.
    co_await env.proactive->refreshBrief(atLaunch);
    if (alive)
        co_await env.proactive->refreshCare(false);
}

QCoro::Task<void> ActivationSequence::refresh()
{
    const Deps env = m_deps;
    QPointer<ActivationSequence> alive(this);
    SelfIdentity::refresh(*env.store, *env.preferences);
    co_await env.sync->syncNow();
    if (alive)
        co_await planAndBrief(false);
}
