#pragma once

#include "ProactiveService.h"

class Notifier;

// Schedules the daily brief and the evening care as notifications of the application's notifier.
class BriefSchedule : public ProactiveNotifier
{
public:
    explicit BriefSchedule(Notifier &notifier) : m_notifier(notifier) {}

    std::optional<QString> add(const ProactiveNotification &request) override;
    QStringList scheduledKeys() const override;
    void addScheduledKey(const QString &key) override;

private:
    Notifier &m_notifier;
};
