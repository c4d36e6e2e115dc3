/*
 * Holds at most one action in a std::function, where an empty one means nothing is pending, and
 * signals only when that state flips.
 */
#include "VaultPrompt.h"

void VaultPrompt::park(std::function<void()> action)
{
    const bool was = isPending();
    m_pending = std::move(action);
    if (was != isPending())
        emit pendingChanged();
}

void VaultPrompt::resume()
{
    auto action = std::exchange(m_pending, nullptr);
    if (action)
        emit pendingChanged();
    if (action)
        action();
}

void VaultPrompt::dismiss()
{
    if (std::exchange(m_pending, nullptr))
        emit pendingChanged();
}
