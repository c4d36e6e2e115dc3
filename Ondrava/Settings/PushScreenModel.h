#pragma once

#include "SettingsPageModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What the application delivers as notifications: the brief and care switches (bound to the
// settings in the view), whether the desktop shows notifications and alarms, and one manual
// check that reports what it planned.
class PushScreenModel : public SettingsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SettingsScreens")
    Q_PROPERTY(bool notificationsAllowed READ notificationsAllowed NOTIFY permissionsChanged)
    Q_PROPERTY(bool alarmsAllowed READ alarmsAllowed NOTIFY permissionsChanged)
    Q_PROPERTY(bool startsAtLogin READ startsAtLogin NOTIFY permissionsChanged)
    Q_PROPERTY(bool running READ running NOTIFY checkChanged)
    // Empty until a check has ended.
    Q_PROPERTY(QString result READ result NOTIFY checkChanged)
public:
    explicit PushScreenModel(const SettingsDeps &deps, QObject *parent = nullptr);

    bool notificationsAllowed() const { return m_notifications; }
    bool alarmsAllowed() const { return m_alarms; }
    bool startsAtLogin() const { return m_login; }
    bool running() const { return m_running; }
    QString result() const { return m_result; }

    Q_INVOKABLE void refreshPermissions();
    Q_INVOKABLE void requestAlarms();
    Q_INVOKABLE void openNotificationSettings();
    Q_INVOKABLE void check();

    static QString outcomeText(const ProactiveOutcome &outcome);

signals:
    void permissionsChanged();
    void checkChanged();

private:
    QCoro::Task<void> readPermissions();
    QCoro::Task<void> askForAlarms();
    QCoro::Task<void> runCheck();

    bool m_notifications = false;
    bool m_alarms = false;
    bool m_login = false;
    bool m_running = false;
    QString m_result;
};
