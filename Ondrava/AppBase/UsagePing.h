#pragma once

#include "Clock.h"
#include "UpdateChecker.h"

#include <QDate>

#include <functional>

// Once a day: an anonymous installation id, the platform, the version and the interface
// language go to the configured service host, unless the user switched it off.
class UsagePing
{
public:
    struct Body
    {
        QString id;
        QString platform;
        QString version;
        QString lang;
    };

    UsagePing(AppDefaults &defaults, UpdateHTTP http, QUrl endpoint, const Clock &clock);

    bool isEnabled() const;
    QString anonymousId();
    QString dayText() const;
    bool isDue() const;
    QCoro::Task<bool> send(AppKind kind, QString version, QString lang);

private:
    AppDefaults &m_defaults;
    UpdateHTTP m_http;
    QUrl m_endpoint;
    const Clock &m_clock;
};


class UpdateAlert;

// The launch sequence: a short wait, the daily ping, then the automatic update check, whose
// offer `alert` shows; `clock` (the day of the ping) lives as long as `alert`.
QCoro::Task<void> launchUpdateTasks(UpdateAlert *alert, const Clock &clock);
