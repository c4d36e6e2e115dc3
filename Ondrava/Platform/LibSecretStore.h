#pragma once

#include "SecretStore.h"

#include <mutex>

// The desktop keyring through the Secret Service (libsecret).
class LibSecretStore : public SecretStore
{
public:
    Read read(const QString &service, const QString &account) override;
    bool store(const QString &service, const QString &account, const QString &secret) override;
    bool remove(const QString &service, const QString &account) override;
    std::optional<QStringList> accounts(const QString &service) override;
    QString errorString() const override;

private:
    void setError(const QString &message);

    mutable std::mutex m_lock;
    QString m_error;
};
