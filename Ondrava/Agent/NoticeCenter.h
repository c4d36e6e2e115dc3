#pragma once

#include "DesktopNotifier.h"
#include "ProactiveService.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// The assistant's local notifications: requests for later are kept in a file in the data
// folder and delivered on wall-clock time, so that time asleep and a restart count too (a
// request that fell due while the program was not running is delivered at the next start).
// The delivered ones are kept in a short list; "scheduled_keys" lives in the user defaults.
class NoticeCenter : public QObject, public ProactiveNotifier
{
    Q_OBJECT
public:
    // Shows one notification on the desktop; the reason when it could not.
    using Deliver = std::function<std::optional<QString>(const ProactiveNotification &)>;

    NoticeCenter(QString filePath, Deliver deliver, QObject *parent = nullptr);
    // Delivery through the desktop's notification service.
    static Deliver deliverThrough(std::shared_ptr<DesktopNotifier> notifier);

    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    std::optional<QString> add(const ProactiveNotification &request) override;
    QStringList scheduledKeys() const override;
    void addScheduledKey(const QString &key) override;

    QList<ProactiveNotification> pending() const { return m_pending; }
    QList<ProactiveNotification> delivered() const { return m_delivered; }
    // Delivers what has fallen due (also called on every wake of the timer).
    void recheck();

    // How long the timer may sleep before the wall clock is looked at again.
    static constexpr int kMaxWaitMs = 30000;
    static constexpr int kDeliveredKept = 50;

signals:
    void deliveredChanged();

private:
    void load();
    bool persist() const;
    void arm();
    std::optional<QString> deliverNow(const ProactiveNotification &request);

    QString m_path;
    Deliver m_deliver;
    QList<ProactiveNotification> m_pending;
    QList<ProactiveNotification> m_delivered;
    QTimer m_timer;
};

