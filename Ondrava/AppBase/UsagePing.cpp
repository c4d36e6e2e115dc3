/*
 * Reports one small usage record a day and runs the tasks due after launch. UsagePing::send()
 * passes the isDue() gate, posts the JSON body and stores the day only after a 2xx answer, so a
 * failed ping stays due for the next attempt. launchUpdateTasks() waits, pings, and then starts
 * the automatic update check. The switch, the id and the last day are kept in the defaults.
 */
#include "UsagePing.h"

#include "AppDefaults.h"
#include "AppLanguage.h"
#include "Day.h"
#include "UpdateAlert.h"

#include <QPointer>
#include <QUuid>
#include <qcoro/qcorotimer.h>

#include <nlohmann/json.hpp>

UsagePing::UsagePing(AppDefaults &defaults, UpdateHTTP http, QUrl endpoint, const Clock &clock)
    : m_defaults(defaults)
    , m_http(std::move(http))
    , m_endpoint(std::move(endpoint))
    , m_clock(clock)
{
}

bool UsagePing::isEnabled() const
{
    return m_defaults.boolean(QStringLiteral("usage_stats"), true);
}

QString UsagePing::anonymousId()
{
    const QString stored = m_defaults.string(QStringLiteral("usage_ping_id"));
    // A missing, damaged or all-zero id is replaced; a valid one is returned as stored, so it
    // stays the same between runs.
    if (!QUuid::fromString(stored).isNull())
        return stored;
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    m_defaults.setValue(QStringLiteral("usage_ping_id"), fresh);
    return fresh;
}

QString UsagePing::dayText() const
{
    const QDate day = m_clock.now().date();
    return Day{day.year(), day.month(), day.day()}.description();
}

bool UsagePing::isDue() const
{
    if (!isEnabled())
        return false;
    if (!m_defaults.contains(QStringLiteral("usage_ping_day")))
        return true;
    return m_defaults.string(QStringLiteral("usage_ping_day")) != dayText();
}

QCoro::Task<bool> UsagePing::send(AppKind kind, QString version, QString lang)
{
    if (!isDue())
        co_return false;
    // No configured host: the ping stays home.
    if (!m_endpoint.isValid() || m_endpoint.isEmpty())
        co_return false;
    // Fixed before the wait: a ping begun just before midnight is recorded under the old day, and
    // the new day is still due.
    const QString day = dayText();
    // anonymousId() may create and store the id, which send() reaches only once the switch, the
    // day and the endpoint have been checked.
    const nlohmann::json body = {{"id", anonymousId().toStdString()},
                                 {"platform", appKindText(kind).toStdString()},
                                 {"version", version.toStdString()},
                                 {"lang", lang.toStdString()}};
    UpdateHTTP::Request request;
    request.url = m_endpoint;
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = QByteArray::fromStdString(body.dump());
    const auto response = co_await m_http.send(request);
    if (!response || response->status < 200 || response->status > 299)
        co_return false;
    m_defaults.setValue(QStringLiteral("usage_ping_day"), day);
    co_return true;
}

QCoro::Task<void> launchUpdateTasks(UpdateAlert *alert, const Clock &clock)
{
    QPointer<UpdateAlert> shown(alert);
    // The timer lives in the coroutine's frame, so it lasts through the wait.
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(3000);
    co_await wait;
    // The alert and the clock are the container's: one that went sends nothing.
    if (!shown)
        co_return;
    UsagePing ping(appDefaults(), UpdateHTTP::live(),
                   serviceEndpoint(appDefaults(), ServiceHostKey, QStringLiteral("/api/ping")), clock);
    // The result is ignored, so a ping that was refused or not due does not hold back the update
    // check.
    co_await ping.send(AppKind::mac, installedVersion(), currentLanguage());
    if (shown)
        co_await checkForUpdatesAutomatically(shown);
}
