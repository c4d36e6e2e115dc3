/*
 * Holds the vault's keys in memory and guards their use. Password derivation and key wrapping run
 * on worker threads; the coroutines then store the resulting records or put the keys in through
 * setKeys. Sealing and revealing first ask isUnlocked, which itself drops the keys once the idle
 * limit has passed, and then call touch to restart that limit. A second, sealed copy of the keys
 * can be kept for quick unlock and is read back only after the system has authenticated the owner.
 * Code resuming after an await must check the shared alive flag before it uses a member.
 */
#include "AssetVault.h"

#include "AppDefaults.h"
#include "AssetCrypto.h"
#include "AssetSecrets.h"
#include "OwnerAuthenticator.h"
#include "SealedBox.h"
#include "SecretStore.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFutureInterface>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <QThread>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Rechecks at least this often, so an idle lock that fell due while the machine slept
// (monotonic timers stop then) happens within seconds of waking.
constexpr int maxIdleCheckMs = 5000;

struct Opened
{
    AssetVault::Keys keys;
    // Id of the last record that opened, in list order; empty when none did.
    std::optional<QString> activeId;
};

// Records are opened side by side while their derivations' memory stays within this; one
// record over it runs alone.
constexpr qint64 parallelMemoryBudget = 256LL * 1024 * 1024;

// The memory a record's derivation takes, read from its envelope; 0 for one that will not be
// derived at all (unreadable, or limits out of range).
qint64 derivationMemory(const QString &envelope)
{
    // Checked before parsing, so an oversized text costs no parsing work.
    if (envelope.size() > AssetCrypto::maxEnvelopeSize)
        return 0;
    const auto object = nlohmann::json::parse(envelope.toStdString(), nullptr, false);
    if (!object.is_object())
        return 0;
    const auto it = object.find("mem");
    if (it == object.end() || !it->is_number_integer())
        return 0;
    const qint64 mem = it->get<qint64>();
    return mem >= AssetCrypto::minMem && mem <= AssetCrypto::maxMem ? mem : 0;
}

// Each record has its own salt, so each costs one full derivation: on several cores they run
// at once (one on the calling thread), in groups within the memory budget.
std::shared_ptr<Opened> openRecords(const QString &password, const QList<AssetVault::VaultRecord> &records)
{
    const qsizetype count = records.size();
    std::vector<std::shared_ptr<const SecureBytes>> keys(static_cast<std::size_t>(count));
    // Each call writes only its own slot of a vector already at full size, so the threads need no
    // lock. Exceptions must end in here: one that left a helper thread's function would terminate
    // the process.
    const auto open = [&](qsizetype i) {
        try {
            keys[std::size_t(i)] = std::make_shared<const SecureBytes>(
                AssetCrypto::unwrapVaultKey(records.at(i).key, records.at(i).sealed, password));
        } catch (const std::exception &) {
            // Records of another master password simply do not open.
        }
    };
    const qsizetype lanes = std::max(1, QThread::idealThreadCount());
    // Each round runs the records from first up to, but not including, end. With four lanes and
    // five records of 100 MiB each, a third would make 300 MiB, over the 256 MiB budget, so the
    // rounds take 2, 2 and 1.
    for (qsizetype first = 0; first < count;) {
        qsizetype end = first + 1;
        // The first record is taken whatever its size, so every round makes progress.
        qint64 memory = derivationMemory(records.at(first).sealed);
        while (end < count && end - first < lanes) {
            const qint64 next = derivationMemory(records.at(end).sealed);
            if (memory + next > parallelMemoryBudget)
                break;
            memory += next;
            ++end;
        }
        std::vector<std::thread> helpers;
        for (qsizetype i = first + 1; i < end; ++i) {
            try {
                helpers.emplace_back(open, i);
            } catch (const std::system_error &) {
                open(i); // no thread to be had: in turn
            }
        }
        open(first);
        // Joined before the next round, so that two rounds' memory never adds up, and before the
        // vector goes, since destroying a joinable thread terminates the process.
        for (std::thread &helper : helpers)
            helper.join();
        first = end;
    }
    auto opened = std::make_shared<Opened>();
    // Results are gathered in record order, not in the order the threads finished, so the active
    // id does not depend on timing.
    for (qsizetype i = 0; i < count; ++i) {
        if (!keys[std::size_t(i)])
            continue;
        opened->keys.emplace(records.at(i).key, keys[std::size_t(i)]); // the first opened key of an id wins
        opened->activeId = records.at(i).key;
    }
    return opened;
}

// Writes the keys as one JSON object of id to base64 text, the form loadQuickUnlockKeys reads. The
// returned array is plain key material, and wiping it is left to the caller.
QByteArray keyringJson(const AssetVault::Keys &keys)
{
    nlohmann::json object = nlohmann::json::object();
    for (const auto &[id, key] : keys)
        object[id.toStdString()] = AssetCrypto::base64(key->toByteArray()).toStdString();
    std::string text = object.dump();
    QByteArray out(text.data(), qsizetype(text.size()));
    // The byte array made its own deep copy, so clearing this text leaves the result intact.
    std::fill(text.begin(), text.end(), '\0');
    return out;
}

} // namespace

AssetVault::AssetVault(Deps deps, QObject *parent)
    : QObject(parent)
    , m_idleSeconds(deps.idleSeconds)
    , m_clock(std::move(deps.clock))
    , m_revealBlocked(std::move(deps.revealBlocked))
    , m_authenticator(std::move(deps.owner))
    , m_secretStore(std::move(deps.secrets))
{
    if (!m_clock)
        m_clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    m_idleTimer.setSingleShot(true);
    // The timer only prompts a check: isUnlocked does the locking when the limit has passed, and
    // otherwise the timer is armed for the next stretch.
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        if (isUnlocked())
            armIdleTimer();
    });
}

AssetVault::~AssetVault()
{
    *m_alive = false;
}

// Not a plain getter: it may lock the vault and emit signals. The limit itself still counts as
// unlocked: at 300 seconds, 300000 ms passes and 300001 ms locks.
bool AssetVault::isUnlocked()
{
    if (!m_keys.empty() && double(m_clock() - m_lastUse) > m_idleSeconds * 1000.0)
        lock();
    return !m_keys.empty();
}

// The one place that replaces keys and active id together. The map compares shared pointers, not
// key bytes, so deriving the same key again counts as a change. The signal comes last, when both
// members hold their new values.
void AssetVault::setKeys(Keys keys, std::optional<QString> activeId)
{
    const bool keysDiffer = keys != m_keys;
    m_keys = std::move(keys);
    m_activeId = std::move(activeId);
    if (keysDiffer)
        emit keysChanged();
}

void AssetVault::touch()
{
    m_lastUse = m_clock();
    armIdleTimer();
}

void AssetVault::armIdleTimer()
{
    if (m_keys.empty()) {
        m_idleTimer.stop();
        return;
    }
    const double remaining = double(m_lastUse) + m_idleSeconds * 1000.0 - double(m_clock());
    // The extra millisecond gets past the strict comparison in isUnlocked. With 2000 ms left the
    // timer runs 2001 ms; with 60000 ms left it is cut to 5000; when overdue it runs 1 ms.
    m_idleTimer.start(int(std::clamp(std::ceil(remaining) + 1, 1.0, double(maxIdleCheckMs))));
}

QCoro::Task<AssetVault::Outcome> AssetVault::setUp(QString password, StoreRecords storeRecords)
{
    struct Made
    {
        QString keyId;
        std::shared_ptr<const SecureBytes> key;
        QString envelope;
    };
    // The worker captures the password by value and not the vault, so it can finish even if the
    // vault is destroyed meanwhile.
    QFuture<std::shared_ptr<Made>> work = QtConcurrent::run([password]() -> std::shared_ptr<Made> {
        try {
            auto made = std::make_shared<Made>();
            made->keyId = AssetCrypto::hexString(AssetCrypto::randomBytes(4));
            made->key = std::make_shared<const SecureBytes>(AssetCrypto::randomKey());
            made->envelope = AssetCrypto::wrapVaultKey(made->keyId, *made->key, password);
            return made;
        } catch (const std::exception &) {
            return nullptr;
        }
    });
    // This copy lives in the coroutine's frame, so the flag can still be read after the destructor
    // has cleared it and the members are gone.
    const auto alive = m_alive;
    const std::shared_ptr<Made> made = co_await work;
    if (!*alive || !made)
        co_return Outcome::wrongPassword;
    // Stored before the key is taken into use; otherwise values could be sealed under a key that
    // no saved record can bring back.
    if (!storeRecords || !storeRecords({VaultRecord{made->keyId, made->envelope}}))
        co_return Outcome::storeFailed;
    setKeys(Keys{{made->keyId, made->key}}, made->keyId);
    // Must follow setKeys: with an old time of last use, the next isUnlocked would drop the new
    // keys at once.
    touch();
    keepQuickCopy();
    co_return Outcome::done;
}

QCoro::Task<AssetVault::Outcome> AssetVault::unlock(QString password, QList<VaultRecord> records)
{
    QFuture<std::shared_ptr<Opened>> work =
        QtConcurrent::run([password, records]() -> std::shared_ptr<Opened> { return openRecords(password, records); });
    const auto alive = m_alive;
    const std::shared_ptr<Opened> opened = co_await work;
    // When no record opens, keys already held stay as they were. One opened record is enough to go
    // on.
    if (!*alive || opened->keys.empty())
        co_return Outcome::wrongPassword;
    setKeys(std::move(opened->keys), opened->activeId);
    touch();
    keepQuickCopy();
    co_return Outcome::done;
}

void AssetVault::installKeys(Keys keys)
{
    std::optional<QString> active;
    if (!keys.empty())
        active = keys.rbegin()->first; // the greatest id in plain text order
    setKeys(std::move(keys), active);
    touch();
}

// Leaves the quick copy alone, so quick unlock can still bring the keys back. Calling it while
// already locked emits nothing.
void AssetVault::lock()
{
    const bool held = !m_keys.empty();
    setKeys({}, std::nullopt);
    m_idleTimer.stop();
    if (held)
        emit lockedNow();
}

// Only the wrapping changes: ids and vault keys stay the same, so field values sealed under them
// still open and need no resealing.
QCoro::Task<AssetVault::Outcome> AssetVault::rewrapKeys(QString newPassword, StoreRecords storeRecords)
{
    if (!isUnlocked())
        co_return Outcome::locked;
    // The copied map shares ownership of the keys, so a lock during the slow wrapping does not
    // take them from the worker.
    const Keys keys = m_keys;
    QFuture<std::shared_ptr<QList<VaultRecord>>> work =
        QtConcurrent::run([keys, newPassword]() -> std::shared_ptr<QList<VaultRecord>> {
            auto out = std::make_shared<QList<VaultRecord>>();
            try {
                for (const auto &[id, key] : keys)
                    out->append({id, AssetCrypto::wrapVaultKey(id, *key, newPassword)});
            } catch (const std::exception &) {
                // One failed wrap discards the whole list, so storeRecords never receives a
                // partial set.
                return nullptr;
            }
            return out;
        });
    const auto alive = m_alive;
    const std::shared_ptr<QList<VaultRecord>> records = co_await work;
    if (!*alive || !records)
        co_return Outcome::wrongPassword;
    if (!storeRecords || !storeRecords(*records))
        co_return Outcome::storeFailed;
    co_return Outcome::done;
}

// New values are sealed under the active key only, while reveal can use any held key. Returns
// nothing when locked.
std::optional<QString> AssetVault::sealFieldValue(const QString &fieldUid, const QString &value)
{
    if (!isUnlocked() || !m_activeId)
        return std::nullopt;
    const auto it = m_keys.find(*m_activeId);
    if (it == m_keys.end())
        return std::nullopt;
    touch();
    return AssetCrypto::sealFieldValue(*it->second, *m_activeId, fieldUid, value);
}

// The sealed text names its key. OtherKey means that no id could be read or that its key is not
// held; Unreadable means the key is held but did not open the value for this field.
AssetVault::Reveal AssetVault::reveal(const QString &fieldUid, const QString &sealed)
{
    if (!isUnlocked())
        return Locked{};
    touch();
    const auto id = AssetCrypto::keyId(sealed);
    if (!id)
        return OtherKey{};
    const auto it = m_keys.find(*id);
    if (it == m_keys.end())
        return OtherKey{};
    if (auto value = AssetCrypto::openFieldValue(*it->second, fieldUid, sealed))
        return Value{*value};
    return Unreadable{};
}

// The strength needs no key; the fingerprint is left unset without an active one. This neither
// checks the idle limit nor counts as a use.
AssetFieldMeta AssetVault::passwordMeta(const QString &value) const
{
    AssetFieldMeta meta;
    meta.strength = AssetSecrets::strengthClass(value);
    if (m_activeId) {
        const auto it = m_keys.find(*m_activeId);
        if (it != m_keys.end())
            meta.fingerprint = AssetCrypto::fingerprint(*it->second, value);
    }
    meta.changedAt = QDateTime::currentMSecsSinceEpoch();
    return meta;
}

bool AssetVault::quickUnlockAvailable() const
{
    return m_authenticator && m_authenticator->isAvailable();
}

// Does nothing unless the setting is on and keys are held. The process key is made once and reused
// until disableQuickUnlock drops it.
void AssetVault::keepQuickCopy()
{
    if (!appDefaults().boolean(QLatin1String(quickUnlockKey)) || m_keys.empty())
        return;
    if (m_processKey.isEmpty())
        m_processKey = AssetCrypto::randomKey();
    QByteArray plain = keyringJson(m_keys);
    QByteArray processKey = m_processKey.toByteArray();
    const auto sealed = SealedBox::seal(processKey, plain);
    SecureBytes::wipe(plain);
    SecureBytes::wipe(processKey);
    const bool had = hasQuickUnlockCopy();
    // A failed seal leaves an empty copy instead of an outdated one.
    m_quickCopy = sealed.value_or(QByteArray());
    if (had != hasQuickUnlockCopy())
        emit quickUnlockChanged();
}

QCoro::Task<bool> AssetVault::enableQuickUnlock(Keys keys)
{
    // Switched off first, so a refused or unavailable authentication leaves quick unlock off.
    disableQuickUnlock();
    if (!quickUnlockAvailable() || keys.empty())
        co_return false;
    // Turns the callback into something to await. Copies of this object share one state, so the
    // result reported through the lambda's copy reaches the future below.
    QFutureInterface<bool> answer;
    answer.reportStarted();
    m_authenticator->authenticateOwner(tr("开启系统身份验证解锁"), this, [answer](bool ok) mutable {
        answer.reportResult(ok);
        answer.reportFinished();
    });
    const auto alive = m_alive;
    const bool authenticated = co_await answer.future();
    if (!*alive || !authenticated)
        co_return false;
    // Set before keepQuickCopy, which returns early while this setting is off.
    appDefaults().setValue(QLatin1String(quickUnlockKey), true);
    appDefaults().setValue(QLatin1String(quickUnlockFallbackKey), false);
    const Keys held = m_keys;
    // keepQuickCopy reads m_keys, so the given keys stand in for the held ones during the call.
    // Going round setKeys avoids a keysChanged signal and leaves the locked or unlocked state as
    // it was.
    m_keys = std::move(keys);
    keepQuickCopy();
    m_keys = held;
    co_return true;
}

void AssetVault::disableQuickUnlock()
{
    // The only keyring item the vault ever touches: removed in case an older version left one.
    if (m_secretStore)
        m_secretStore->remove(QLatin1String(keyringService), QLatin1String(keyringAccount));
    appDefaults().setValue(QLatin1String(quickUnlockKey), false);
    appDefaults().setValue(QLatin1String(quickUnlockFallbackKey), false);
    // Read before the wipe, so that the signal is sent only if there was a copy to lose.
    const bool had = hasQuickUnlockCopy();
    if (!m_quickCopy.isEmpty())
        SecureBytes::wipe(m_quickCopy);
    m_processKey = SecureBytes();
    if (had)
        emit quickUnlockChanged();
}

// Only returns the keys; the vault stays locked until they are passed to installKeys.
QCoro::Task<std::optional<AssetVault::Keys>> AssetVault::loadQuickUnlockKeys(QString reason)
{
    if (!hasQuickUnlockCopy() || !quickUnlockAvailable())
        co_return std::nullopt;
    QFutureInterface<bool> answer;
    answer.reportStarted();
    m_authenticator->authenticateOwner(reason, this, [answer](bool ok) mutable {
        answer.reportResult(ok);
        answer.reportFinished();
    });
    const auto alive = m_alive;
    const bool authenticated = co_await answer.future();
    // The copy is checked again because quick unlock may have been disabled while the prompt was
    // open.
    if (!*alive || !authenticated || m_quickCopy.isEmpty())
        co_return std::nullopt;
    QByteArray processKey = m_processKey.toByteArray();
    auto plain = SealedBox::open(processKey, m_quickCopy);
    SecureBytes::wipe(processKey);
    if (!plain)
        co_return std::nullopt;
    const auto parsed = nlohmann::json::parse(plain->toStdString(), nullptr, false);
    SecureBytes::wipe(*plain);
    if (parsed.is_discarded() || !parsed.is_object())
        co_return std::nullopt;
    Keys keys;
    // Entries that are not text or not valid base64 are skipped, so the result can be an empty
    // map, which differs from no result.
    for (const auto &[id, value] : parsed.items()) {
        if (!value.is_string())
            continue;
        auto bytes = AssetCrypto::fromBase64(QString::fromStdString(value.get<std::string>()));
        if (!bytes)
            continue;
        keys.emplace(QString::fromStdString(id), std::make_shared<const SecureBytes>(SecureBytes::copyOf(*bytes)));
        SecureBytes::wipe(*bytes);
    }
    co_return keys;
}
