/*
 * Brings the circle's secret from the keyring into m_keys and back, and settles which id this
 * device goes by. A read meant to take effect ends in applyLoaded, which sets the two flags
 * ensureKeys tests and passes the keys to setKeys, where m_keys is replaced and a change of circle
 * is announced. A keyring that may block is asked on a worker. The engine can be destroyed during
 * such a wait, so a coroutine that touches members afterwards tests its QPointer first.
 */
#include "SyncEngine.h"

#include "AppDefaults.h"
#include "AssetCrypto.h"
#include "DeviceIdentity.h"
#include "SyncEngineInternals.h"
#include "SyncState.h"

#include <QPointer>

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

using namespace SyncEngineInternals;

namespace SyncEngineInternals {

// A keyring that may hold its caller (an unlock prompt) is asked on a worker; the answer comes
// back on the caller's thread.
QCoro::Task<SyncSecretStore::Loaded> loadSecret(std::shared_ptr<SyncSecretStore> secrets)
{
    if (!secrets->blocks())
        co_return secrets->load();
    // The lambda holds the shared pointer by value, so the store outlives the read even if the
    // engine does not.
    QFuture<SyncSecretStore::Loaded> reading = QtConcurrent::run([secrets] { return secrets->load(); });
    const SyncSecretStore::Loaded loaded = co_await reading;
    co_return loaded;
}

QCoro::Task<bool> storeSecret(std::shared_ptr<SyncSecretStore> secrets, std::optional<QByteArray> secret)
{
    if (!secrets->blocks())
        co_return secrets->save(secret);
    QFuture<bool> saving = QtConcurrent::run([secrets, secret] { return secrets->save(secret); });
    const bool saved = co_await saving;
    co_return saved;
}

} // namespace SyncEngineInternals

// The id in the sync state wins over the one in the defaults, and one that is not eight characters
// long counts as absent. Without either, four random bytes give eight hex digits. The result is
// written to both places, so the defaults can restore the id when the state is new.
QString SyncEngine::deviceId(AppDefaults &defaults, SyncState *state)
{
    if (state) {
        const auto stored = state->local(QStringLiteral("sync.device"));
        if (stored.value && stored.value->size() == 8)
            return *stored.value;
    }
    QString id = defaults.string(QStringLiteral("sync.device"));
    if (id.size() != 8)
        id = AssetCrypto::hexString(randomBytes(4));
    if (state)
        state->setLocal(QStringLiteral("sync.device"), id);
    defaults.setValue(QStringLiteral("sync.device"), id);
    return id;
}

SyncDeviceInfo SyncEngine::systemDeviceInfo()
{
    // Read once per run: a computer renamed meanwhile shows its old name until the next start.
    static const SyncDeviceInfo info = [] {
        SyncDeviceInfo out;
        out.model = DeviceIdentity::modelName();
        out.name = DeviceIdentity::computerName();
        out.platform = QStringLiteral("linux");
        out.app = DeviceIdentity::appVersion();
        return out;
    }();
    return info;
}

QString SyncEngine::keyringUnavailableText()
{
    // syncNow compares m_lastError with this text to know whether the error is one it may clear,
    // so both must come from here.
    return tr("系统钥匙串不可用，解锁后才能同步。");
}

QString SyncEngine::keysLostText()
{
    return tr("这台设备的密钥已经不在系统钥匙串里了，其他设备不再接受它的改动。请重新配对这台设备。");
}

bool SyncEngine::deviceKeysLost() const
{
    return m_deps.deviceKeys && m_deps.deviceKeys->lost();
}

QString SyncEngine::deviceKeysProblem() const
{
    return deviceKeysLost() ? keysLostText() : keyringUnavailableText();
}

// The new device keys come first: if they cannot be made, circle, id and records stay as they
// were. Only then are the family and personal circles left, and the id is renewed last.
QCoro::Task<bool> SyncEngine::pairAgain()
{
    QPointer<SyncEngine> self(this);
    if (!m_deps.deviceKeys || !m_deps.deviceKeys->renew()) {
        setLastError(keyringUnavailableText());
        co_return false;
    }
    // The family circle pinned the lost keys too: left here, its records kept, until joined again.
    if (FamilyCircleLink::Side *family = familySide(); family && m_deps.kind == CircleKind::personal
        && family->isEnabled()) {
        // A family side that fails to leave does not keep this device from leaving its personal
        // circle.
        try {
            co_await family->followLeave(true);
        } catch (...) {
        }
        if (!self)
            co_return false;
    }
    if (m_keys) {
        auto leaving = turnOff(false);
        co_await leaving;
        if (!self)
            co_return false;
    }
    // The circle pinned the old keys to this id: it comes back under a new one, as a new device
    // would (its old entry stays in the others' lists until they remove it).
    auto renaming = renewDeviceId();
    co_await renaming;
    if (!self)
        co_return false;
    setLastError(QString());
    refreshState();
    co_return true;
}

bool SyncEngine::loadKeys()
{
    if (!m_deps.secrets) {
        m_keyringUnavailable = false;
        setKeys(std::nullopt);
        return true;
    }
    return applyLoaded(m_deps.secrets->load());
}

// True means the keyring has been read, not that it held keys; callers look at m_keys for that.
// Once it has been read, further calls return without asking it again.
QCoro::Task<bool> SyncEngine::ensureKeys()
{
    if (!m_keysPending && !m_keyringUnavailable)
        co_return true;
    if (!m_deps.secrets || !m_deps.secrets->blocks()) {
        const bool loaded = loadKeys();
        co_return loaded;
    }
    QPointer<SyncEngine> self(this);
    // Named, not a temporary: GCC 12 mishandles temporaries inside a co_await expression.
    QCoro::Task<SyncSecretStore::Loaded> reading = loadSecret(m_deps.secrets);
    const SyncSecretStore::Loaded loaded = co_await reading;
    if (!self)
        co_return false;
    const bool applied = applyLoaded(loaded);
    co_return applied;
}

QCoro::Task<bool> SyncEngine::readKeys()
{
    QPointer<SyncEngine> self(this);
    const bool loaded = co_await ensureKeys();
    // After a failed read the enabled state is left alone, as a locked keyring does not tell
    // whether there are keys.
    if (self && loaded)
        setEnabled(m_keys.has_value());
    co_return loaded;
}

QCoro::Task<bool> SyncEngine::saveSecret(std::optional<QByteArray> secret)
{
    if (!m_deps.secrets)
        co_return false;
    QCoro::Task<bool> saving = storeSecret(m_deps.secrets, std::move(secret));
    const bool saved = co_await saving;
    co_return saved;
}

bool SyncEngine::applyLoaded(const SyncSecretStore::Loaded &loaded)
{
    m_keysPending = false;
    m_keyringUnavailable = loaded.status == SyncSecretStore::Status::unavailable;
    // Returns before setKeys, so keys already in memory outlast a keyring that is locked for a
    // while.
    if (m_keyringUnavailable)
        return false;
    setKeys(loaded.status == SyncSecretStore::Status::found ? SyncKeys::fromSecret(loaded.secret) : std::nullopt);
    startLegacyTrust();
    return true;
}

void SyncEngine::setKeys(std::optional<SyncKeys> keys)
{
    // Both ids are taken before the move. The signal goes out after it, so its receivers find the
    // new keys in place, and setting keys of the same circle again stays silent.
    const QString before = m_keys ? m_keys->circleId : QString();
    const QString after = keys ? keys->circleId : QString();
    m_keys = std::move(keys);
    if (before != after)
        emit keysChanged();
}

// Tries reading and writing both, since a keyring may allow the first and refuse the second.
QCoro::Task<bool> SyncEngine::keyringWorks()
{
    if (!m_deps.secrets)
        co_return false;
    QPointer<SyncEngine> self(this);
    QCoro::Task<SyncSecretStore::Loaded> reading = loadSecret(m_deps.secrets);
    const SyncSecretStore::Loaded loaded = co_await reading;
    if (!self || loaded.status == SyncSecretStore::Status::unavailable)
        co_return false;
    // Written back as it stands: what the keyring holds does not change.
    const std::optional<QByteArray> same =
        loaded.status == SyncSecretStore::Status::found ? std::optional<QByteArray>(loaded.secret) : std::nullopt;
    QCoro::Task<bool> writing = storeSecret(m_deps.secrets, same);
    const bool written = co_await writing;
    co_return written;
}

void SyncEngine::installKeys(std::optional<SyncKeys> keys)
{
    // After a failed save the keyring is read again for its status alone; m_keys takes the new
    // keys either way.
    if (m_deps.secrets && !m_deps.secrets->save(keys ? std::optional<QByteArray>(keys->secret) : std::nullopt))
        m_keyringUnavailable = m_deps.secrets->load().status == SyncSecretStore::Status::unavailable;
    const bool enabled = keys.has_value();
    setKeys(std::move(keys));
    setEnabled(enabled);
    // A pass already scheduled would otherwise still start after the keys are gone.
    if (!enabled)
        m_debounce.stop();
}
