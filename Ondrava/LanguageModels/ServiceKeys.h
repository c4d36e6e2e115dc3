#pragma once

#include "SecretStore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class AppDefaults;

// A key read from the keyring. `unavailable` means the keyring refused (locked, absent) or
// has not been read yet: the key may well exist, so nothing may be regenerated or overwritten
// because of it.
struct KeyringRead
{
    QString text;
    SecretStore::Status status = SecretStore::Status::unavailable;
};

// The model services' keys: one account per service ("provider.<id>.key") and the two of
// the older single-service settings. The desktop keyring may hold the caller for as long as
// its unlock prompt is open, so keys are read on a worker thread and kept for the process
// until they change; a read the keyring refused stays refused until the user acts
// (saves a key or asks to try again), so a cancelled prompt is not shown again. Besides the
// keys it keeps, in the user defaults, the services whose key the user deleted (for sync to
// pass on) and which service owns each older key. Any thread.
class ServiceKeys : public QObject, public std::enable_shared_from_this<ServiceKeys>
{
    Q_OBJECT

public:
    // A set of keys over `store`; each container makes its own and hands it to the services
    // that use keys. Its reads run on workers and in coroutines that may still be under way
    // when their container closes (a locked keyring prompting): each holds the set until done.
    static std::shared_ptr<ServiceKeys> create(std::shared_ptr<SecretStore> store);
    // A set over the process's default keyring, for a service built without a container.
    static ServiceKeys &shared();

    static QString account(const QString &serviceId);

    // The keyring the keys live in; the process-wide `secretStore()` until one is set.
    void setStore(std::shared_ptr<SecretStore> store);
    std::shared_ptr<SecretStore> store() const;
    QString service() const;

    // The key of an account as far as it is known. Never asks the keyring on the GUI
    // thread: an account not read yet reads as `unavailable` there and is fetched in the
    // background (`changed` follows). Other threads read it in place.
    KeyringRead read(const QString &account);
    // Whether the account's key exists, asked without reading the secret where the keyring
    // can (no unlock prompt, no secret in this process). Same rules as `read`: `unavailable`
    // on the GUI thread until known, `changed` follows.
    SecretStore::Status presence(const QString &account);
    // The key of an account, read on a worker thread when it is not known yet.
    QCoro::Task<KeyringRead> load(QString account);
    // Reads the accounts not known yet on a worker thread; `changed` when anything was read.
    QCoro::Task<void> loadAll(QStringList accounts);

    // Writes go to the keyring in place; the cache follows what the keyring accepted.
    // An empty text deletes. False when the keyring refused; what it held is then unchanged.
    bool write(const QString &account, const QString &text);
    std::optional<QStringList> accounts();


    // ---- one service's key
    // Whether the service's key exists; asks the keyring only whether the item is there.
    bool hasKey(const QString &id);
    // True only when the keyring answered that the key is not there; a keyring that is locked
    // or not answered yet says nothing, so no setting may change because of it.
    bool keyMissing(const QString &id);
    // Saves a service's key (trimmed; empty deletes). False when the keyring refused.
    bool saveKey(const QString &id, const QString &keyText, bool fromSync);
    bool deleteKey(const QString &id);
    // The keyring writes of saving a key: the account and its text ("" deletes), in order.
    // The first is the service's own account; the rest free older accounts it owned.
    using KeyWrites = QList<std::pair<QString, QString>>;
    KeyWrites keyWrites(const QString &id, const QString &trimmedKey);
    // The keyring's answer to each write, up to a refusal of the first.
    QList<bool> writeKeys(const KeyWrites &writes);
    // The settings that follow the keyring's answers to `keyWrites`; false when the service's
    // own write was refused.
    bool keyWritten(const QString &id, const QString &trimmedKey, bool fromSync, const KeyWrites &writes,
                    const QList<bool> &accepted);
    // The key of a service (empty when it has none), or none while it cannot be told.
    std::optional<QString> exportKey(const QString &id);

    // ---- the keyring's lock
    // The keyring holding the keys is locked: they may be there, but cannot be read until the
    // user unlocks it. Known once the keyring was asked (`checkLock`).
    bool keyringLocked() const;
    // Asks the keyring whether it is locked, off the GUI thread. The first time it is found
    // locked, asks it to unlock (the user is prompted); once it is open, what it refused is
    // read again. `changed` follows a change. GUI thread.
    QCoro::Task<void> checkLock();
    // Asks the keyring to unlock, which prompts the user. GUI thread.
    void unlockKeyring();

    // ---- every key
    // Deletes the keys of these services, every other service account the keyring holds and
    // the older accounts; true when the keyring took every deletion.
    bool clearAll(const QStringList &serviceIds);
    // Services whose key the user deleted here, until sync has passed that on.
    QSet<QString> pendingDeletions();
    void clearPendingDeletion(const QString &id);

signals:
    void changed();

private:
    ServiceKeys() = default;
    // The process-wide user defaults, looked up at each use: they outlive no test.
    AppDefaults &defaults() const;
    void forgetLegacyOwners(const KeyWrites &writes, const QList<bool> &accepted);
    KeyringRead readThrough(const QString &account, bool found = false);
    KeyringRead readNow(const QString &account);
    void notifyChanged();
    // Forgets what the keyring refused (it is open now), so it is read again.
    void forgetRefused();
    void dropRefused(); // with m_lock held
    void remember(quint64 generation, const QString &account, const KeyringRead &read);
    void fetchInBackground(const QString &account);
    QCoro::Task<void> fetch(QStringList missing);
    // Whether the account exists, from what is known or else from the keyring; none when
    // the keyring tells only by reading the secret.
    std::optional<SecretStore::Status> askPresence(quint64 generation, const QString &account);
    QCoro::Task<void> fetchPresence(QString account);

    mutable std::mutex m_lock;
    // Guards the read-modify-write of the pending deletions in the user defaults.
    std::mutex m_pendingLock;
    std::shared_ptr<SecretStore> m_store;
    QHash<QString, KeyringRead> m_known;
    // Whether accounts exist, for those whose secret was not read: an absent key needs no
    // secret read at all.
    QHash<QString, SecretStore::Status> m_present;
    QSet<QString> m_fetching;
    QSet<QString> m_asking;
    // Bumped on every change of store, so a read that started before is not kept.
    quint64 m_generation = 0;
    bool m_locked = false;
    quint64 m_lockAsked = 0;    // lock checks begun
    quint64 m_lockAnswered = 0; // the latest check whose answer was taken
    // The keyring was asked to unlock once since it was set: a dismissed prompt is not shown
    // again by itself.
    bool m_unlockAsked = false;
};
