/*
 * Offers a sign-in form its fields, step and labels as properties with a shared notifier, so a
 * view can bind to them without caring about the order of updates. The account has to be set
 * first: without one, looking up, sending and submitting do nothing. Entering a code step sends
 * the code by itself, so a view calls sendCode just to send another.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "CloudAccount.h"

// The signed-out flow: one address leads to registration, a password or a code; the view
// model of the sign-in form.
class SignInFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CloudAccount *account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(QString step READ step NOTIFY changed)       // "email", "password" or "code"
    Q_PROPERTY(QString purpose READ purpose NOTIFY changed) // of a code step: "login", "register", "reset"
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasPassword READ hasPassword NOTIFY changed)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY changed)
    Q_PROPERTY(bool emailLooksValid READ emailLooksValid NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(QString addressLabel READ addressLabel NOTIFY changed)
    Q_PROPERTY(QString codeLine READ codeLine NOTIFY changed)
    Q_PROPERTY(QString resendLabel READ resendLabel NOTIFY changed)

public:
    explicit SignInFlow(QObject *parent = nullptr);

    CloudAccount *account() const { return m_account; }
    void setAccount(CloudAccount *account);
    QString email() const { return m_email; }
    void setEmail(const QString &value);
    QString password() const { return m_password; }
    void setPassword(const QString &value);
    QString code() const { return m_code; }
    // Keeps the numbers only (full-width ones too), at most six.
    void setCode(const QString &value);
    QString step() const { return m_step; }
    QString purpose() const { return m_purpose; }
    bool busy() const { return m_busy; }
    bool sending() const { return m_sending; }
    QString error() const { return m_error; }
    bool hasPassword() const { return m_hasPassword; }
    // Seconds before the view should offer another code, worked out from the clock at each read.
    // sendCode does not consult it.
    int secondsLeft() const;
    bool emailLooksValid() const;
    bool canSubmit() const;
    QString normalizedEmail() const;
    QString addressLabel() const;
    QString codeLine() const;
    QString resendLabel() const;

    // The mode a finished sign-in reports: "login", "register" or "reset".
    Q_INVOKABLE void lookUp();
    Q_INVOKABLE void sendCode();
    Q_INVOKABLE void toCode(const QString &purpose);
    Q_INVOKABLE void toPassword();
    Q_INVOKABLE void changeEmail();
    Q_INVOKABLE void submit();

signals:
    void accountChanged();
    void changed();
    void signedIn(const QString &mode);

private:
    // Leaving out the purpose empties it, as only a code step uses one.
    void go(const QString &step, const QString &purpose = QString());
    void tick();

    // Turns null by itself when the account is destroyed.
    QPointer<CloudAccount> m_account;
    QString m_email;
    QString m_password;
    QString m_code;
    QString m_step = QStringLiteral("email");
    QString m_purpose;
    // Covers a lookup or a submit. A code being sent has its own flag, so canSubmit does not wait
    // for it.
    bool m_busy = false;
    bool m_sending = false;
    QString m_error;
    // The answer of the last lookup that succeeded; it says nothing before the first.
    bool m_hasPassword = false;
    // Milliseconds since the epoch at which another code may be offered; 0 until one has been
    // sent.
    qint64 m_resendAt = 0;
    QTimer m_countdown;
};
