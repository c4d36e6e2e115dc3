#include "ServiceKeys.h"

#include "AppDefaults.h"
#include "PlatformShims.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace {

bool onGuiThread()
{
    const auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool isKeyReadable(SecretStore::Status status)
{
    return status == SecretStore::Status::ok || status == SecretStore::Status::notFound;
}

const QString kPending = QStringLiteral("key_deletions_pending");
const QString kLegacyOwner = QStringLiteral("legacy_key_owner");
const QString kLegacyVisionOwner = QStringLiteral("legacy_vision_key_owner");

} // namespace

AppDefaults &ServiceKeys::defaults() const
{
    return appDefaults();
}

QString ServiceKeys::account(const QString &serviceId)
{
    return QStringLiteral("provider.%1.key").arg(serviceId);
}

std::shared_ptr<ServiceKeys> ServiceKeys::create(std::shared_ptr<SecretStore> store)
{
    std::shared_ptr<ServiceKeys> keys(new ServiceKeys);
    keys->setStore(std::move(store));
    return keys;
}

ServiceKeys &ServiceKeys::shared()
{
    // Lives as long as the process.
    static auto *keys = new std::shared_ptr<ServiceKeys>([] {
        std::shared_ptr<ServiceKeys> created(new ServiceKeys);
        if (auto *app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }());
    return **keys;
}

void ServiceKeys::setStore(std::shared_ptr<SecretStore> store)
{
    std::shared_ptr<SecretStore> keyring = store;
    {
        std::lock_guard guard(m_lock);
        m_store = std::move(store);
        m_known.clear();
        m_present.clear();
        m_fetching.clear();
        m_asking.clear();
        m_locked = false;
        m_unlockAsked = false;
        ++m_generation;
    }
    notifyChanged();
    if (!keyring || !onGuiThread())
        return;
    // Unlocked elsewhere (the desktop's own prompt, another program): read again.
    const std::weak_ptr<SecretStore> watched = keyring;
    keyring->watchLock(this, [this, watched] {
        if (watched.lock() == this->store())
            checkLock();
    });
    // A keyring left locked at start (an automatic login) is told at once, not at the first reply.
    checkLock();
}

std::shared_ptr<SecretStore> ServiceKeys::store() const
{
    std::lock_guard guard(m_lock);
    return m_store ? m_store : secretStore();
}

QString ServiceKeys::service() const
{
    static const QString name = keyringServiceName(QStringLiteral("ai.ondrava"));
    return name;
}

KeyringRead ServiceKeys::readThrough(const QString &account, bool found)
{
    // Found already: the keyring need not ask again whether the item exists.
    const auto keyring = store();
    const auto read = found ? keyring->readFound(service(), account) : keyring->read(service(), account);
    return {read.status == SecretStore::Status::ok ? read.text : QString(), read.status};
}

KeyringRead ServiceKeys::readNow(const QString &account)
{
    quint64 generation = 0;
    bool found = false;
    {
        std::lock_guard guard(m_lock);
        generation = m_generation;
        found = m_present.value(account, SecretStore::Status::unavailable) == SecretStore::Status::ok;
    }
    const KeyringRead result = readThrough(account, found);
    std::lock_guard guard(m_lock);
    if (generation == m_generation)
        m_known.insert(account, result);
    return result;
}

void ServiceKeys::remember(quint64 generation, const QString &account, const KeyringRead &read)
{
    std::lock_guard guard(m_lock);
    if (generation == m_generation)
        m_known.insert(account, read);
}

KeyringRead ServiceKeys::read(const QString &account)
{
    if (!store()->blocks())
        return readThrough(account);
    {
        std::lock_guard guard(m_lock);
        if (const auto it = m_known.constFind(account); it != m_known.constEnd())
            return *it;
        if (m_present.value(account, SecretStore::Status::unavailable) == SecretStore::Status::notFound)
            return {QString(), SecretStore::Status::notFound};
    }
    if (!onGuiThread())
        return readNow(account);
    fetchInBackground(account);
    return {};
}

SecretStore::Status ServiceKeys::presence(const QString &account)
{
    const auto keyring = store();
    if (!keyring->blocks()) {
        if (const auto status = keyring->exists(service(), account))
            return *status;
        return keyring->read(service(), account).status;
    }
    quint64 generation = 0;
    bool ask = false;
    {
        std::lock_guard guard(m_lock);
        // A key whose secret the keyring refused to unlock still exists when it said so.
        const auto known = m_known.constFind(account);
        if (known != m_known.constEnd() && known->status != SecretStore::Status::unavailable)
            return known->status;
        if (const auto it = m_present.constFind(account); it != m_present.constEnd())
            return *it;
        if (known != m_known.constEnd())
            return known->status;
        generation = m_generation;
        ask = !m_asking.contains(account);
        if (ask && onGuiThread())
            m_asking.insert(account);
    }
    if (onGuiThread()) {
        if (ask)
            fetchPresence(account); // runs on by itself; `changed` tells when it is done
        return SecretStore::Status::unavailable;
    }
    if (const auto status = askPresence(generation, account))
        return *status;
    return readNow(account).status;
}

std::optional<SecretStore::Status> ServiceKeys::askPresence(quint64 generation, const QString &account)
{
    {
        std::lock_guard guard(m_lock);
        if (const auto it = m_present.constFind(account); it != m_present.constEnd())
            return *it;
    }
    const auto status = store()->exists(service(), account);
    if (status) {
        std::lock_guard guard(m_lock);
        if (generation == m_generation)
            m_present.insert(account, *status);
    }
    return status;
}

QCoro::Task<void> ServiceKeys::fetchPresence(QString account)
{
    const auto keep = shared_from_this();
    quint64 generation = 0;
    {
        std::lock_guard guard(m_lock);
        generation = m_generation;
    }
    QFuture<std::optional<SecretStore::Status>> asking
        = QtConcurrent::run([this, account, generation] { return askPresence(generation, account); });
    const std::optional<SecretStore::Status> status = co_await asking;
    if (!status) {
        // This keyring tells only by reading the secret: read it as every other reader does,
        // so a read already under way is waited for and the keyring prompts once.
        QCoro::Task<void> loading = loadAll(QStringList{account});
        co_await loading;
    }
    {
        std::lock_guard guard(m_lock);
        m_asking.remove(account);
    }
    emit changed();
}

void ServiceKeys::fetchInBackground(const QString &account)
{
    QStringList accounts;
    accounts << account;
    loadAll(accounts); // runs on by itself; `changed` tells when it is done
}

QCoro::Task<KeyringRead> ServiceKeys::load(QString account)
{
    const auto keep = shared_from_this();
    if (!store()->blocks())
        co_return readThrough(account);
    std::optional<KeyringRead> known;
    {
        std::lock_guard guard(m_lock);
        if (const auto it = m_known.constFind(account); it != m_known.constEnd())
            known = *it;
    }
    if (known)
        co_return *known;
    QStringList accounts;
    accounts << account;
    QCoro::Task<void> loading = loadAll(accounts);
    co_await loading;
    KeyringRead result;
    {
        std::lock_guard guard(m_lock);
        result = m_known.value(account);
    }
    co_return result;
}

QCoro::Task<void> ServiceKeys::loadAll(QStringList accounts)
{
    const auto keep = shared_from_this();
    if (!store()->blocks())
        co_return; // read in place whenever asked
    QStringList missing;
    bool waiting = false;
    {
        std::lock_guard guard(m_lock);
        for (const QString &account : accounts) {
            if (m_fetching.contains(account))
                waiting = true;
            else if (!m_known.contains(account) && !missing.contains(account))
                missing << account;
        }
        for (const QString &account : std::as_const(missing))
            m_fetching.insert(account);
    }
    if (!missing.isEmpty()) {
        QCoro::Task<void> fetching = fetch(missing);
        co_await fetching;
    }
    // Accounts another caller is reading: the keyring is asked once, both wait for it.
    while (waiting) {
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(20);
        co_await pause;
        std::lock_guard guard(m_lock);
        waiting = std::any_of(accounts.cbegin(), accounts.cend(),
                              [this](const QString &account) { return m_fetching.contains(account); });
    }
}

QCoro::Task<void> ServiceKeys::fetch(QStringList missing)
{
    const auto keep = shared_from_this();
    // One worker reads them in turn: a locked keyring prompts once, not once per key.
    quint64 generation = 0;
    {
        std::lock_guard guard(m_lock);
        generation = m_generation;
    }
    QFuture<void> reading = QtConcurrent::run([this, missing, generation] {
        bool refused = false;
        for (const QString &account : missing) {
            {
                std::lock_guard guard(m_lock);
                if (m_known.contains(account))
                    continue;
            }
            if (refused) {
                remember(generation, account, {});
                continue;
            }
            // An absent key is known without asking the keyring for any secret.
            const auto present = askPresence(generation, account);
            if (present == SecretStore::Status::notFound) {
                remember(generation, account, {QString(), SecretStore::Status::notFound});
                continue;
            }
            if (present == SecretStore::Status::unavailable) {
                remember(generation, account, {});
                refused = true;
                continue;
            }
            refused = readNow(account).status == SecretStore::Status::unavailable;
        }
    });
    co_await reading;
    bool refused = false;
    {
        std::lock_guard guard(m_lock);
        for (const QString &account : std::as_const(missing)) {
            m_fetching.remove(account);
            const auto known = m_known.constFind(account);
            refused = refused || (known != m_known.constEnd() && known->status == SecretStore::Status::unavailable);
        }
    }
    // A refusal is told by why: a locked keyring is asked to open, and read again once it is.
    if (refused) {
        QCoro::Task<void> checking = checkLock();
        co_await checking;
    }
    emit changed();
}

bool ServiceKeys::keyringLocked() const
{
    std::lock_guard guard(m_lock);
    return m_locked;
}

QCoro::Task<void> ServiceKeys::checkLock()
{
    const auto keep = shared_from_this();
    const auto keyring = store();
    const QString name = service();
    // Answers can come out of order (a slow one asked while locked, after a quick one asked
    // once open): only the latest asked counts.
    quint64 ticket = 0;
    {
        std::lock_guard guard(m_lock);
        ticket = ++m_lockAsked;
    }
    std::optional<bool> locked;
    if (keyring->blocks()) {
        QFuture<std::optional<bool>> asking = QtConcurrent::run([keyring, name] { return keyring->locked(name); });
        locked = co_await asking;
    } else {
        locked = keyring->locked(name);
    }
    if (!locked || keyring != store())
        co_return;
    bool was = false;
    bool ask = false;
    {
        std::lock_guard guard(m_lock);
        if (ticket < m_lockAnswered)
            co_return;
        m_lockAnswered = ticket;
        was = m_locked;
        m_locked = *locked;
        ask = m_locked && !m_unlockAsked;
        m_unlockAsked = m_unlockAsked || ask;
    }
    if (was && !*locked)
        forgetRefused();
    else if (was != *locked)
        notifyChanged();
    if (ask)
        unlockKeyring();
}

void ServiceKeys::unlockKeyring()
{
    const auto keyring = store();
    keyring->unlock(this, [this, keyring](bool opened) {
        if (!opened || keyring != store())
            return;
        {
            std::lock_guard guard(m_lock);
            m_locked = false;
            m_lockAnswered = ++m_lockAsked; // a lock check asked before is out of date
        }
        forgetRefused();
    });
}

void ServiceKeys::dropRefused()
{
    for (auto it = m_known.begin(); it != m_known.end();) {
        if (it->status == SecretStore::Status::unavailable)
            it = m_known.erase(it);
        else
            ++it;
    }
    for (auto it = m_present.begin(); it != m_present.end();) {
        if (*it == SecretStore::Status::unavailable)
            it = m_present.erase(it);
        else
            ++it;
    }
}

void ServiceKeys::forgetRefused()
{
    {
        std::lock_guard guard(m_lock);
        dropRefused();
        ++m_generation; // a read refused before the unlock must not be kept
    }
    notifyChanged();
}

bool ServiceKeys::write(const QString &account, const QString &text)
{
    const auto keyring = store();
    const bool ok = text.isEmpty() ? keyring->remove(service(), account) : keyring->store(service(), account, text);
    if (ok) {
        std::lock_guard guard(m_lock);
        // The keyring took it, so it is open now: what it refused before is asked again.
        dropRefused();
        const auto status = text.isEmpty() ? SecretStore::Status::notFound : SecretStore::Status::ok;
        m_known.insert(account, {text, status});
        m_present.insert(account, status);
        ++m_generation; // a read that started before this write must not undo it
    }
    if (ok)
        notifyChanged();
    return ok;
}

std::optional<QStringList> ServiceKeys::accounts()
{
    return store()->accounts(service());
}

void ServiceKeys::notifyChanged()
{
    // Listeners live on the GUI thread; a write from a worker reaches them there.
    if (onGuiThread())
        emit changed();
    else
        QMetaObject::invokeMethod(this, [this] { emit changed(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- one service's key

bool ServiceKeys::hasKey(const QString &id)
{
    return presence(account(id)) == SecretStore::Status::ok;
}

bool ServiceKeys::keyMissing(const QString &id)
{
    return presence(account(id)) == SecretStore::Status::notFound;
}

ServiceKeys::KeyWrites ServiceKeys::keyWrites(const QString &id, const QString &trimmedKey)
{
    KeyWrites writes{{account(id), trimmedKey}};
    if (!trimmedKey.isEmpty())
        return writes;
    if (defaults().contains(kLegacyOwner) && defaults().string(kLegacyOwner) == id)
        writes.append({QStringLiteral("api_key"), QString()});
    if (defaults().contains(kLegacyVisionOwner) && defaults().string(kLegacyVisionOwner) == id)
        writes.append({QStringLiteral("vision_key"), QString()});
    return writes;
}

QList<bool> ServiceKeys::writeKeys(const KeyWrites &writes)
{
    QList<bool> accepted;
    for (const auto &[account, text] : writes) {
        // Replacing in place rather than delete-then-add: a refused write keeps the old key.
        accepted << write(account, text);
        // A refused removal is not passed on: the key is still there.
        if (!accepted.first())
            break;
    }
    return accepted;
}

void ServiceKeys::forgetLegacyOwners(const KeyWrites &writes, const QList<bool> &accepted)
{
    for (qsizetype i = 1; i < writes.size() && i < accepted.size(); ++i) {
        if (!accepted.at(i))
            continue;
        // The older item is gone: it no longer needs an owner.
        if (writes.at(i).first == u"api_key")
            defaults().remove(kLegacyOwner);
        else if (writes.at(i).first == u"vision_key")
            defaults().remove(kLegacyVisionOwner);
    }
}

namespace {

void storePendingSet(AppDefaults &defaults, const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    if (list.isEmpty())
        defaults.remove(kPending);
    else
        defaults.setValue(kPending, list);
}

QSet<QString> readPendingSet(AppDefaults &defaults)
{
    const QStringList list = defaults.stringList(kPending);
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

bool ServiceKeys::keyWritten(const QString &id, const QString &trimmedKey, bool fromSync, const KeyWrites &writes,
                             const QList<bool> &accepted)
{
    if (accepted.isEmpty() || !accepted.first())
        return false;
    forgetLegacyOwners(writes, accepted);
    if (!trimmedKey.isEmpty()) {
        std::lock_guard guard(m_pendingLock);
        QSet<QString> pending = readPendingSet(defaults());
        pending.remove(id);
        storePendingSet(defaults(), pending);
    } else if (!fromSync) {
        std::lock_guard guard(m_pendingLock);
        QSet<QString> pending = readPendingSet(defaults());
        pending.insert(id);
        storePendingSet(defaults(), pending);
    }
    // What was probed with the old key may not hold for the new one.
    if (!fromSync)
        defaults().remove(QStringLiteral("provider.%1.caps").arg(id));
    return true;
}

bool ServiceKeys::saveKey(const QString &id, const QString &keyText, bool fromSync)
{
    const QString trimmed = keyText.trimmed();
    const KeyWrites writes = keyWrites(id, trimmed);
    return keyWritten(id, trimmed, fromSync, writes, writeKeys(writes));
}

bool ServiceKeys::deleteKey(const QString &id)
{
    const KeyWrites writes = keyWrites(id, QString());
    const QList<bool> accepted = writeKeys(writes);
    if (accepted.isEmpty() || !accepted.first())
        return false;
    forgetLegacyOwners(writes, accepted);
    return true;
}

std::optional<QString> ServiceKeys::exportKey(const QString &id)
{
    // Before the older settings moved, a service's own account may not hold its key yet.
    if (!defaults().boolean(QStringLiteral("providers_migrated")))
        return std::nullopt;
    const KeyringRead found = read(account(id));
    if (!isKeyReadable(found.status))
        return std::nullopt;
    return found.text;
}

// ---------------------------------------------------------------- every key

QSet<QString> ServiceKeys::pendingDeletions()
{
    std::lock_guard guard(m_pendingLock);
    return readPendingSet(defaults());
}

void ServiceKeys::clearPendingDeletion(const QString &id)
{
    std::lock_guard guard(m_pendingLock);
    QSet<QString> pending = readPendingSet(defaults());
    pending.remove(id);
    storePendingSet(defaults(), pending);
}

bool ServiceKeys::clearAll(const QStringList &serviceIds)
{
    QSet<QString> targets;
    for (const QString &id : serviceIds)
        targets.insert(account(id));
    for (const QString &held : accounts().value_or(QStringList())) {
        if (held.startsWith(u"provider.") && held.endsWith(u".key"))
            targets.insert(held);
    }
    targets.insert(QStringLiteral("api_key"));
    targets.insert(QStringLiteral("vision_key"));
    bool all = true;
    for (const QString &target : std::as_const(targets))
        all = write(target, QString()) && all;
    // The owners tie the older items to a service; keep them while those items may remain.
    if (all) {
        defaults().remove(kLegacyOwner);
        defaults().remove(kLegacyVisionOwner);
    }
    return all;
}
