#pragma once

#include "SecretStore.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <mutex>

// A key read from the keyring. `unavailable` means the keyring refused (locked, absent) or
// has not been read yet: the key may well exist, so nothing may be regenerated or overwritten
// because of it.
struct KeyringRead
{
    QString text;
    SecretStore::Status status = SecretStore::Status::unavailable;
};

// The model services' keys. The desktop keyring may hold the caller for as long as its
// unlock prompt is open, so keys are read on a worker thread and kept for the process
// until they change; a read the keyring refused stays refused until the user acts
// (saves a key or asks to try again), so a cancelled prompt is not shown again.
class ServiceKeys : public QObject
{
    Q_OBJECT

public:
    // The one set of keys of the process; the container hands it its keyring.
    static ServiceKeys &shared();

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

    // True while a read was refused and is not asked again.
    bool refused() const;
    // Forgets the refusals and the keys read so far, so the next read asks the keyring again.
    void retry();

signals:
    void changed();

private:
    ServiceKeys() = default;
    KeyringRead readThrough(const QString &account, bool found = false);
    KeyringRead readNow(const QString &account);
    void notifyChanged();
    void remember(quint64 generation, const QString &account, const KeyringRead &read);
    void fetchInBackground(const QString &account);
    QCoro::Task<void> fetch(QStringList missing);
    // Whether the account exists, from what is known or else from the keyring; none when
    // the keyring tells only by reading the secret.
    std::optional<SecretStore::Status> askPresence(quint64 generation, const QString &account);
    QCoro::Task<void> fetchPresence(QString account);

    mutable std::mutex m_lock;
    std::shared_ptr<SecretStore> m_store;
    QHash<QString, KeyringRead> m_known;
    // Whether accounts exist, for those whose secret was not read: an absent key needs no
    // secret read at all.
    QHash<QString, SecretStore::Status> m_present;
    QSet<QString> m_fetching;
    QSet<QString> m_asking;
    // Bumped on every change of store or retry, so a read that started before is not kept.
    quint64 m_generation = 0;
};
