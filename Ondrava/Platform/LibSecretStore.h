#pragma once

#include "SecretStore.h"

#include <QDBusConnection>

#include <memory>
#include <mutex>

struct UnlockPrompts;

// The desktop keyring through the Secret Service: secrets through libsecret, which is
// loaded on the first secret read or write; whether an item exists straight over D-Bus.
class LibSecretStore : public SecretStore
{
public:
    // `bus`: where the Secret Service is asked whether an item exists.
    explicit LibSecretStore(QDBusConnection bus = QDBusConnection::sessionBus());

    Read read(const QString &service, const QString &account) override;
    bool store(const QString &service, const QString &account, const QString &secret) override;
    bool remove(const QString &service, const QString &account) override;
    std::optional<QStringList> accounts(const QString &service) override;
    std::optional<Status> exists(const QString &service, const QString &account) override;
    Read readFound(const QString &service, const QString &account) override;
    std::optional<bool> locked(const QString &service) override;
    void unlock(QObject *context, std::function<void(bool opened)> done) override;
    void watchLock(QObject *context, std::function<void()> changed) override;
    QString errorString() const override;

private:
    void setError(const QString &message);

    QDBusConnection m_bus;
    // Shared with the answers still to come: a prompt may outlive the store.
    std::shared_ptr<UnlockPrompts> m_prompts;

    mutable std::mutex m_lock;
    QString m_error;
};
