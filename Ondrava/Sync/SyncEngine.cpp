/*
 * Builds a sync engine from its dependencies and holds the small setters through which its
 * observable state changes. The constructor fills in missing dependencies, creates the merger, the
 * trust list and possibly the re-keyer, then takes its starting state from the keys and the
 * bookkeeping. Joining the pair comes last, when the engine is complete, and the destructor leaves
 * it again.
 */
#include "SyncEngine.h"

#include "AppDefaults.h"
#include "CircleRekey.h"
#include "CryptoLabels.h"
#include "PersonalRekeyHost.h"
#include "SyncEngineInternals.h"
#include "SyncState.h"

using namespace SyncEngineInternals;

// m_device reads from m_deps, not from the moved-from parameter, which works because the class
// declares m_deps first.
SyncEngine::SyncEngine(Deps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_device(m_deps.device)
{
    // Has to be filled in before the re-keyer below copies the clock; now() also calls it without
    // a check.
    if (!m_deps.clock)
        m_deps.clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (!m_deps.deviceInfo)
        m_deps.deviceInfo = &SyncEngine::systemDeviceInfo;
    m_merger = std::make_unique<SyncMerger>(*m_deps.state, m_device);
    m_trust = std::make_unique<DeviceTrust>(*m_deps.state);
    if (m_deps.kind == CircleKind::personal && m_deps.vault && m_deps.deviceKeys) {
        // The re-keyer is handed a reference to this host, so the host is created first; it is
        // also declared first in the class and so destroyed after it.
        m_rekeyHost = std::make_unique<PersonalRekeyHost>(*this);
        const auto clock = m_deps.clock;
        auto deviceKeys = m_deps.deviceKeys;
        m_rekeyer = std::make_unique<CircleRekeyer>(
            *this, std::make_unique<OldCircles>(m_deps.vault, QStringLiteral("personal.oldCircles"), clock),
            [deviceKeys] { return deviceKeys->privateKey(); }, clock, QByteArray(CryptoLabels::circleRekey),
            *m_rekeyHost);
    }
    m_debounce.setSingleShot(true);
    connect(&m_debounce, &QTimer::timeout, this, [this] { syncNow(); });

    if (m_deps.secrets && m_deps.secrets->blocks())
        m_keysPending = true; // read off the GUI thread before the first pass
    else
        loadKeys();
    // With the keys still pending this is false, which then means "not known yet" and not "off".
    m_isEnabled = m_keys.has_value();
    // Stored in seconds, held in milliseconds: 1700000000 becomes 1700000000000.
    if (const auto seconds = readSeconds(m_deps.state->meta(QStringLiteral("lastSync")).value))
        m_lastSync = QDateTime::fromMSecsSinceEpoch(qint64(*seconds * 1000), Qt::UTC);
    // An outbox that can't be counted starts as 0 here, while recountPending keeps the previous
    // number.
    m_pendingCount = int(m_deps.state->outboxCount().value_or(0));
    if (m_keyringUnavailable)
        m_lastError = keyringUnavailableText();
    refreshState();
    if (m_deps.pair)
        m_deps.pair->enter(*this);
}

SyncEngine::~SyncEngine()
{
    if (m_deps.pair)
        m_deps.pair->leave(*this);
}

qint64 SyncEngine::now() const
{
    return m_deps.clock();
}

SyncDeviceInfo SyncEngine::currentDeviceInfo() const
{
    SyncDeviceInfo info = m_deps.deviceInfo();
    if (m_deps.defaults) {
        // The user's chosen name replaces the described one unless it is empty after trimming.
        const QString name = m_deps.defaults->string(QStringLiteral("sync.deviceName")).trimmed();
        if (!name.isEmpty())
            info.name = name;
    }
    return info;
}

// Works from the keys passed in, not m_keys, so a caller can address a circle other than the
// current one. Throws SyncFailure when no relay is configured.
std::unique_ptr<RelayClient> SyncEngine::relayFor(const SyncKeys &keys) const
{
    if (!m_deps.relayBase)
        throw SyncFailure(m_deps.relayProblem.isEmpty() ? tr("没有设置同步服务器地址，同步不可用")
                                                          : m_deps.relayProblem);
    auto relay = std::make_unique<RelayClient>(*m_deps.relayBase, keys.circleId, keys.authToken, m_deps.session,
                                               QList<double>{1.0, 3.0}, m_deps.sleep);
    relay->setBlobKey(keys.blobKey);
    return relay;
}

// Observable fields change, and notify, only when the value differs.
void SyncEngine::setEnabled(bool value)
{
    // The member is updated before the signal, so a slot that reads the property back gets the new
    // value.
    if (m_isEnabled != value) {
        m_isEnabled = value;
        emit isEnabledChanged();
    }
}

void SyncEngine::setSyncing(bool value)
{
    if (m_isSyncing != value) {
        m_isSyncing = value;
        emit isSyncingChanged();
    }
}

void SyncEngine::setLastSync(const QDateTime &value)
{
    if (m_lastSync != value) {
        m_lastSync = value;
        emit lastSyncChanged();
    }
}

void SyncEngine::setLastError(const QString &given)
{
    // The keys a step could not have were this device's own, and they are gone for good.
    const QString value = given == keyringUnavailableText() && deviceKeysLost() ? keysLostText() : given;
    // Compared after the replacement above, so the same keyring error reported twice notifies
    // once.
    if (m_lastError != value) {
        m_lastError = value;
        emit lastErrorChanged();
    }
}

void SyncEngine::setPendingCount(qint64 value)
{
    if (m_pendingCount != int(value)) {
        m_pendingCount = int(value);
        emit pendingCountChanged();
    }
}

void SyncEngine::setProgress(const QString &value)
{
    if (m_progress != value) {
        m_progress = value;
        emit progressChanged();
    }
}

void SyncEngine::recountPending()
{
    if (const auto count = m_deps.state->outboxCount())
        setPendingCount(*count);
}

