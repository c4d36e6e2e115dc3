/*
 * Passes the sync screens' calls on to a CloudAccount, awaiting the account's own tasks, and folds
 * two of its signals into the one the base class offers.
 */
#include "CloudSyncAccount.h"

#include "AccountErrors.h"
#include "CloudAccount.h"

CloudSyncAccount::CloudSyncAccount(CloudAccount &account, QObject *parent) : SyncAccount(parent), m_account(account)
{
    // Both account signals end in the same changed(), so a listener can't tell which value moved
    // and has to read both again.
    connect(&account, &CloudAccount::emailChanged, this, &SyncAccount::changed);
    connect(&account, &CloudAccount::syncStartErrorChanged, this, &SyncAccount::changed);
}

QString CloudSyncAccount::email() const
{
    return m_account.emailText();
}

QString CloudSyncAccount::syncStartError() const
{
    return m_account.syncStartError();
}

QCoro::Task<void> CloudSyncAccount::retrySyncStart()
{
    // A failure inside the account's task is thrown again at the co_await, so it reaches whoever
    // awaits this one.
    QCoro::Task<void> running = m_account.retrySyncStart();
    co_await running;
}

QCoro::Task<void> CloudSyncAccount::rebuildCircle()
{
    QCoro::Task<void> running = m_account.rebuildCircle();
    co_await running;
}

QCoro::Task<void> CloudSyncAccount::revokeDevice(QString deviceId)
{
    QCoro::Task<void> running = m_account.revokeDevice(std::move(deviceId));
    co_await running;
}

QString CloudSyncAccount::errorMessage(std::exception_ptr error) const
{
    return accountErrorMessage(error);
}
