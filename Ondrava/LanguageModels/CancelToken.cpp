/*
 * Copies of a token share one state object; cancelling sets its flag and then signals, and an
 * action registered later runs directly inside the call.
 */
#include "CancelToken.h"

CancelToken::CancelToken()
    : d(std::make_shared<detail::CancelState>())
{
}

void CancelToken::cancel() const
{
    if (d->cancelled)
        return;
    // Set before the signal, so a slot that checks the token sees it cancelled.
    d->cancelled = true;
    emit d->cancelRequested();
}

void CancelToken::throwIfCancelled() const
{
    if (d->cancelled)
        throw CancelledError();
}

QMetaObject::Connection CancelToken::onCancel(QObject *context, std::function<void()> action) const
{
    if (d->cancelled) {
        action();
        return {};
    }
    return QObject::connect(d.get(), &detail::CancelState::cancelRequested, context, std::move(action));
}
