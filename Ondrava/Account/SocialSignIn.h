/*
 * Lets a view start, watch and cancel a social sign-in. The calls return nothing, so the outcome
 * is read from signedIn or from error, and a cancelled attempt gives neither.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "CloudAccount.h"

// The view model of the Apple and Google buttons: the provider step, the service's
// exchange, adoption and the start of the account check.
class SocialSignIn : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CloudAccount *account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(bool appleAvailable READ appleAvailable NOTIFY accountChanged)
    Q_PROPERTY(bool googleAvailable READ googleAvailable NOTIFY accountChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    explicit SocialSignIn(QObject *parent = nullptr);

    CloudAccount *account() const { return m_account; }
    void setAccount(CloudAccount *account);
    bool appleAvailable() const;
    bool googleAvailable() const;
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }

    Q_INVOKABLE void signInWithApple();
    Q_INVOKABLE void signInWithGoogle();
    Q_INVOKABLE void cancel();

signals:
    void accountChanged();
    void changed();
    // Sent once the account is signed in; created is true only when the service said that the
    // account is new.
    void signedIn(bool created);

private:
    void run(bool apple);

    QPointer<CloudAccount> m_account;
    bool m_busy = false;
    // Emptied when an attempt starts, so a message never outlasts the next try.
    QString m_error;
};
