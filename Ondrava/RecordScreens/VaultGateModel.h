#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class UserPreferences;

// The state of one vault gate: locked while the vault lock is on and the owner has not proved
// who they are in this process. One success opens every gate made later, until the process ends.
class VaultGateModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen it guards")
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
    // Why the owner cannot be asked on this desktop; empty while nothing is known to be wrong.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    explicit VaultGateModel(UserPreferences *settings, QObject *parent = nullptr);

    static bool ownerVerified();
    // Tests start each case from a new process's state.
    static void forgetOwnerVerified();

    bool locked() const;
    QString problem() const { return m_problem; }

    // Asks the owner; success opens this gate and every later one.
    Q_INVOKABLE void authenticate();

signals:
    void lockedChanged();
    void problemChanged();

private:
    QPointer<UserPreferences> m_settings;
    bool m_unlocked = false;
    QString m_problem;
};
