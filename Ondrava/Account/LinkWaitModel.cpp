/*
 * Relays the buttons of a link card to the account it points at, and keeps a busy flag so that a
 * second retry is ignored while one runs.
 */
#include "LinkWaitModel.h"

#include <QCoro/QCoroTask>

LinkWaitModel::LinkWaitModel(QObject *parent) : QObject(parent) {}

void LinkWaitModel::setAccount(CloudAccount *account)
{
    if (!repointAccount(m_account, account, this))
        return;
    emit accountChanged();
}

void LinkWaitModel::retry()
{
    if (!m_account || m_busy)
        return;
    m_busy = true;
    emit busyChanged();
    // The pointers go in as arguments, not captures: the coroutine's frame keeps its parameters,
    // while the lambda object is gone at the end of this statement.
    [](QPointer<LinkWaitModel> self, QPointer<CloudAccount> account) -> QCoro::Task<void> {
        try {
            co_await account->retryLink();
        } catch (...) {
            // The card follows the account's state; a failed check shows nothing of its own.
        }
        if (!self)
            co_return;
        self->m_busy = false;
        emit self->busyChanged();
    }(this, m_account);
}

void LinkWaitModel::cancel()
{
    if (m_account)
        m_account->cancelLink();
}

void LinkWaitModel::confirm(bool same)
{
    if (m_account)
        m_account->confirmLink(same);
}
