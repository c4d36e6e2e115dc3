#pragma once

#include "VaultDeps.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "VaultPrompt.h"

// The unlock sheet: sets up the master password the first time, unlocks afterwards, or opens
// with the owner's check when quick unlock holds a copy of the keys.
class VaultUnlockModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the vault screens")
    Q_PROPERTY(bool setupMode READ setupMode NOTIFY modeChanged)
    Q_PROPERTY(QString title READ title NOTIFY modeChanged)
    // Typing again clears the last try's error.
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString confirm READ confirm WRITE setConfirm NOTIFY confirmChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY busyChanged)
    Q_PROPERTY(bool quickUnlockShown READ quickUnlockShown NOTIFY modeChanged)
    Q_PROPERTY(double strength READ strength NOTIFY passwordChanged)

public:
    VaultUnlockModel(VaultDeps services, VaultPrompt *prompt, QObject *parent = nullptr);

    bool setupMode() const { return m_setup; }
    QString title() const;
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString confirm() const { return m_confirm; }
    void setConfirm(const QString &confirm);
    QString error() const { return m_error; }
    bool busy() const { return m_busy; }
    QString buttonText() const;
    bool quickUnlockShown() const;
    double strength() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void quickUnlock();

signals:
    void modeChanged();
    void passwordChanged();
    void confirmChanged();
    void errorChanged();
    void busyChanged();
    // The vault opened; the sheet closes.
    void unlocked();

private:
    void setError(const QString &error);
    void setBusy(bool busy);
    void finish();

    VaultDeps m_services;
    QPointer<VaultPrompt> m_prompt;
    bool m_setup = false;
    bool m_unreadable = false;
    QString m_password;
    QString m_confirm;
    QString m_error;
    bool m_busy = false;
};
