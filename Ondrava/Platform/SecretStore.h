#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QObject;

// The keyring: small secrets kept by the desktop's keyring, one per (service, account).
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
    // Whether the item exists, asked without reading its secret (so without an unlock
    // prompt): `ok`, `notFound`, or `unavailable` when the keyring does not answer. None
    // when this keyring can only tell by reading the secret.
    virtual std::optional<Status> exists(const QString &, const QString &) { return std::nullopt; }
    // Reads an item `exists` has just found: a keyring that asks `exists` itself before
    // reading skips asking again. A missing item still reads as `notFound`.
    virtual Read readFound(const QString &service, const QString &account) { return read(service, account); }

    // Whether the service's items sit in a locked keyring: there, but not readable until the
    // user unlocks it. None when this keyring cannot tell. Asked like a read (off the GUI
    // thread where `blocks`).
    virtual std::optional<bool> locked(const QString &) { return std::nullopt; }
    // Asks the keyring to unlock, which prompts the user through the desktop; `done` comes on
    // `context`'s thread with whether it is open now. GUI thread; a keyring that cannot be
    // unlocked this way answers false.
    virtual void unlock(QObject *context, std::function<void(bool opened)> done);
    // `changed` (on `context`'s thread, for as long as it lives) whenever the keyring may have
    // been locked or unlocked.
    virtual void watchLock(QObject *, std::function<void()>) {}

    // Why the last operation failed, in words for the user; never holds a secret.
    virtual QString errorString() const = 0;

    // True when an operation may wait on the desktop (an unlock prompt): such a keyring is
    // only asked off the GUI thread.
    virtual bool blocks() const { return true; }
};

// A keyring that holds nothing and stores nothing: every operation answers `unavailable`.
class NullSecretStore : public SecretStore
{
public:
    Read read(const QString &, const QString &) override { return {}; }
    bool store(const QString &, const QString &, const QString &) override { return false; }
    bool remove(const QString &, const QString &) override { return false; }
    std::optional<QStringList> accounts(const QString &) override { return std::nullopt; }
    QString errorString() const override;
    bool blocks() const override { return false; }
};

// The process-wide keyring, installed by the application (the desktop keyring) or a test;
// a `NullSecretStore` until then.
std::shared_ptr<SecretStore> secretStore();
void setSecretStore(std::shared_ptr<SecretStore> store);
