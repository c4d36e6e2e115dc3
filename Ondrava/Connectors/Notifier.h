#pragma once

#include "NotificationCenter.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class AppDefaults;

// The identifiers of scheduled notifications, kept in the user defaults under
// "scheduled_keys"; a damaged value reads as empty and is replaced on the next write.
class ScheduledKeys
{
public:
    explicit ScheduledKeys(AppDefaults &defaults) : m_defaults(defaults) {}

    QSet<QString> all() const;
    void insert(const QString &identifier);
    void insert(const QSet<QString> &identifiers);
    // Drops the identifiers under the prefix and returns those not among `pending`.
    QSet<QString> takeFired(const QString &prefix, const QSet<QString> &pending);

private:
    void store(const QSet<QString> &keys);
    AppDefaults &m_defaults;
};

// The application's one handler of its notifications: routes an opened notice to the
// assistant (a prompt and the inbox item) or to filing (a path and the action), keeps the
// scheduled keys, withdraws pending requests by prefix and tells whether notices can show.
class Notifier : public QObject
{
    Q_OBJECT
public:
    Notifier(NotificationCenter &center, AppDefaults &defaults, QObject *parent = nullptr);

    NotificationCenter &center() { return m_center; }
    ScheduledKeys &keys() { return m_keys; }


    // Whether the desktop's notification service answers.
    bool isAuthorized() const { return m_center.serviceAvailable(); }
    // Withdraws the pending requests under the prefix and returns the recorded identifiers
    // that have left the pending list (delivered). What has already fallen due is delivered
    // first: a request is never withdrawn once its moment has come.
    QSet<QString> clearPending(const QString &prefix);

signals:
    // A notification the user opened: its prompt, and the inbox item it stands for.
    void opened(const QString &prompt, std::optional<qint64> inboxId);
    // The summary of many notices opened: what they said is in the inbox.
    void inboxOpened();
    // An answer to a Downloads suggestion (a button or a dismissal) for the file at `path`.
    void filingAnswered(const QString &path, const QString &action);

private:
    void respond(const NotificationRequest &request, const QString &action);

    NotificationCenter &m_center;
    ScheduledKeys m_keys;
};
