#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The keychain: small secrets kept by the desktop's keyring, one per (service, account).
// A keyring that is locked or absent answers `unavailable`, never `notFound`, so callers
// never mistake a refusal for a missing item and overwrite or regenerate what is stored.
class SecretStore
{
public:
    enum class Status { ok, notFound, unavailable };

    struct Read
    {
        QString text; // empty unless status is ok
        Status status = Status::unavailable;
    };

    virtual ~SecretStore() = default;

    virtual Read read(const QString &service, const QString &account) = 0;
    // Replaces the item; false when the keyring refused (the old item is then kept).
    virtual bool store(const QString &service, const QString &account, const QString &secret) = 0;
    // True when no such item remains (also when there was none).
    virtual bool remove(const QString &service, const QString &account) = 0;
    // The accounts of a service; none when the keyring cannot be asked.
    virtual std::optional<QStringList> accounts(const QString &service) = 0;

    // Why the last operation failed, in words for the user; never holds a secret.
    virtual QString errorString() const = 0;
};

// The process-wide keychain: the desktop keyring, or an in-memory one on test runs so
// that no test ever reaches the user's keyring.
std::shared_ptr<SecretStore> secretStore();
void setSecretStore(std::shared_ptr<SecretStore> store);
