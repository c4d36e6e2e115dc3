#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <utility>

class AppDefaults;
class Notifier;

// Alarms: one-time notices with the alarm sound through the application's notification center
// ("alarm:<id>"), remembered in "mac.alarms" (id → moment in seconds since 1970) so that their
// cards can tell pending from past.
class DesktopAlarms
{
public:
    DesktopAlarms(Notifier &notifier, AppDefaults &defaults);

    // (alarm id, text for the model); throws ToolError when notices cannot be shown or the
    // request could not be kept. Nothing is stored then.
    QCoro::Task<std::pair<QString, QString>> setAlarm(QString label, QDateTime moment);
    bool isAlarmActive(const QString &id, const QDateTime &now = QDateTime::currentDateTime()) const;
    void cancelAlarm(const QString &id);
    // Whether the desktop's notification service answers; kept in notificationsGranted().
    QCoro::Task<void> refreshNotificationPermission();

    // The process-wide flag: false until a check found the service.
    static bool notificationsGranted();

    // Moves the future alarms of an old alarm list file into the center once, then removes it.
    void adoptAlarmList(const QString &path, const QDateTime &now = QDateTime::currentDateTime());

private:
    Notifier &m_notifier;
    AppDefaults &m_defaults;
};
