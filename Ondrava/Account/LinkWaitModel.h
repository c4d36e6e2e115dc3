#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "CloudAccount.h"

// The card of this device's link request, wherever a screen places it: cancelling the wait,
// comparing the confirmation code and retrying after a request ended without the secret, one
// retry at a time.
class LinkWaitModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CloudAccount *account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit LinkWaitModel(QObject *parent = nullptr);

    CloudAccount *account() const { return m_account; }
    void setAccount(CloudAccount *account);
    bool busy() const { return m_busy; }

    Q_INVOKABLE void retry();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void confirm(bool same);

signals:
    void accountChanged();
    void busyChanged();

private:
    QPointer<CloudAccount> m_account;
    bool m_busy = false;
};
