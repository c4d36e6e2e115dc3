/*
 * Declares an adapter that shows a CloudAccount through the SyncAccount interface, keeping no data
 * of its own.
 */
#pragma once

#include "SyncAccount.h"

class CloudAccount;

// The sync screens' view of the cloud account.
class CloudSyncAccount : public SyncAccount
{
    Q_OBJECT

public:
    explicit CloudSyncAccount(CloudAccount &account, QObject *parent = nullptr);

    QString email() const override;
    QString syncStartError() const override;
    QCoro::Task<void> retrySyncStart() override;
    QCoro::Task<void> rebuildCircle() override;
    QCoro::Task<void> revokeDevice(QString deviceId) override;
    QString errorMessage(std::exception_ptr error) const override;

private:
    // Held by reference and not owned: the account must outlive this object.
    CloudAccount &m_account;
};
