#pragma once

#include "ProactiveService.h"

class Notifier;

// The brief and the evening care schedule through the application's notifier.
class CenterNotices : public ProactiveNotifier
{
public:
    explicit CenterNotices(Notifier &notifier) : m_notifier(notifier) {}

    std::optional<QString> add(const ProactiveNotification &request) override;
    QStringList scheduledKeys() const override;
    void addScheduledKey(const QString &key) override;

private:
    Notifier &m_notifier;
};
