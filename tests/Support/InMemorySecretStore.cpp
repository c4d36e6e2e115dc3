/*
 * Holds secrets in a map keyed by service and account, and refuses reads, writes, removals and
 * listings while the locked flag is set. A refusal records a message for errorString(), which
 * later successes leave in place, so it says something only after a failed call. One mutex guards
 * map, flag and message.
 */
#include "InMemorySecretStore.h"

#include <QCoreApplication>

namespace {
QString lockedText()
{
    return QCoreApplication::translate("SecretStore", "系统钥匙串已锁定，请先解锁。");
}
} // namespace

SecretStore::Read InMemorySecretStore::read(const QString &service, const QString &account)
{
    std::lock_guard guard(m_lock);
    if (m_locked) {
        m_error = lockedText();
        return {};
    }
    const auto it = m_items.constFind({service, account});
    if (it == m_items.constEnd())
        return {QString(), Status::notFound};
    return {*it, Status::ok};
}

bool InMemorySecretStore::store(const QString &service, const QString &account, const QString &secret)
{
    std::lock_guard guard(m_lock);
    if (m_locked) {
        m_error = lockedText();
        return false;
    }
    m_items.insert({service, account}, secret);
    return true;
}

bool InMemorySecretStore::remove(const QString &service, const QString &account)
{
    std::lock_guard guard(m_lock);
    if (m_locked) {
        m_error = lockedText();
        return false;
    }
    // Removing an absent key also counts as success.
    m_items.remove({service, account});
    return true;
}

std::optional<QStringList> InMemorySecretStore::accounts(const QString &service)
{
    std::lock_guard guard(m_lock);
    if (m_locked) {
        m_error = lockedText();
        return std::nullopt;
    }
    QStringList names;
    // The map orders keys by service, then account, so names come out sorted: (a, 2), (b, 1), (a,
    // 1) give 1, 2 for service a. No match gives an empty list, unlike the nullopt of a locked
    // store.
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it) {
        if (it.key().first == service)
            names.append(it.key().second);
    }
    return names;
}

QString InMemorySecretStore::errorString() const
{
    std::lock_guard guard(m_lock);
    return m_error;
}

void InMemorySecretStore::setLocked(bool locked)
{
    std::lock_guard guard(m_lock);
    m_locked = locked;
}

bool InMemorySecretStore::isLocked() const
{
    std::lock_guard guard(m_lock);
    return m_locked;
}
