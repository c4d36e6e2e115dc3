#include "BriefSchedule.h"

#include "Notifier.h"

std::optional<QString> BriefSchedule::add(const ProactiveNotification &request)
{
    NotificationRequest out;
    out.identifier = request.identifier;
    out.title = request.title;
    out.body = request.body;
    out.prompt = request.prompt;
    out.inboxId = request.inboxId;
    out.at = request.at;
    out.thread = request.thread;
    return m_notifier.center().add(out);
}

QStringList BriefSchedule::scheduledKeys() const
{
    const QSet<QString> keys = m_notifier.keys().all();
    QStringList out(keys.begin(), keys.end());
    out.sort();
    return out;
}

void BriefSchedule::addScheduledKey(const QString &key)
{
    m_notifier.keys().insert(key);
}
