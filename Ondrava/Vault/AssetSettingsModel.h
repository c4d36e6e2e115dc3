#pragma once

#include "VaultDeps.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "VaultPrompt.h"

// The vault settings: lock now, change the master password, and quick unlock through the
// desktop's owner check (shown only where the desktop can ask).
class AssetSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the vault screens")
    Q_PROPERTY(bool unlocked READ unlocked NOTIFY stateChanged)
    Q_PROPERTY(bool hasVault READ hasVault NOTIFY stateChanged)
    Q_PROPERTY(bool quickUnlockOffered READ quickUnlockOffered CONSTANT)
    Q_PROPERTY(bool quickUnlockOn READ quickUnlockOn NOTIFY stateChanged)
    Q_PROPERTY(QString newPassword MEMBER m_newPassword NOTIFY passwordsChanged)
    Q_PROPERTY(QString confirm MEMBER m_confirm NOTIFY passwordsChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(VaultPrompt *prompt READ prompt CONSTANT)
    // The change sheet is shown; it opens only once the vault is open.
    Q_PROPERTY(bool changing READ changing WRITE setChanging NOTIFY changingChanged)

public:
    explicit AssetSettingsModel(VaultDeps services, QObject *parent = nullptr);

    bool unlocked() const;
    bool hasVault() const;
    bool quickUnlockOffered() const;
    bool quickUnlockOn() const;
    QString error() const { return m_error; }
    bool busy() const { return m_busy; }
    VaultPrompt *prompt() const { return m_prompt; }

    Q_INVOKABLE void lockNow();
    Q_INVOKABLE void setUpMasterPassword();
    Q_INVOKABLE void changePassword();
    // "修改主密码": the change sheet, after an unlock when the vault is locked.
    Q_INVOKABLE void openChange();
    bool changing() const { return m_changing; }
    void setChanging(bool on);
    Q_INVOKABLE void setQuickUnlock(bool on);

signals:
    void stateChanged();
    void passwordsChanged();
    void errorChanged();
    void busyChanged();
    void passwordChanged();
    void changingChanged();

private:
    void setError(const QString &error);
    void setBusy(bool busy);
    void rewrap();

    VaultDeps m_services;
    VaultPrompt *m_prompt;
    QString m_newPassword;
    QString m_confirm;
    QString m_error;
    bool m_busy = false;
    bool m_changing = false;
};
