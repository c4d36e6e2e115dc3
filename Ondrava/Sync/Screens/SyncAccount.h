#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>

// What the sync screens use of the cloud account: its sign-in, its start error and the three
// operations that bring this device's circle in line with the account. The account role
// implements it; without an account nobody is signed in.
class SyncAccount : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Empty while nobody is signed in.
    virtual QString email() const { return {}; }
    virtual QString syncStartError() const { return {}; }
    // Runs the account's sync start again; throws its failure.
    virtual QCoro::Task<void> retrySyncStart() { co_return; }
    // A new circle for this device's data that the account's other devices follow; throws.
    virtual QCoro::Task<void> rebuildCircle() = 0;
    // Queues and sends the revocation of a device at the account; never fails.
    virtual QCoro::Task<void> revokeDevice(QString deviceId)
    {
        Q_UNUSED(deviceId);
        co_return;
    }
    // The user's text of a failed account operation.
    virtual QString errorMessage(std::exception_ptr error) const;

signals:
    void changed();
};

// Where no cloud account exists: nobody is signed in, and a circle cannot be rebuilt.
class SignedOutSyncAccount : public SyncAccount
{
    Q_OBJECT

public:
    using SyncAccount::SyncAccount;

    QCoro::Task<void> rebuildCircle() override;
};
