#include "SyncEngineScreens.h"

#include "AppDefaults.h"
#include "DeviceTrust.h"
#include "SyncDataSource.h"
#include "SyncEntities.h"

namespace {

// Kinds that come with any installation and say nothing about the user's own records.
bool countsAsOwnData(const QString &entity)
{
    static const QSet<QString> setup = {SyncEntities::cards, SyncEntities::secrets,
                                        SyncEntities::providerKeys, SyncEntities::devices};
    return !setup.contains(entity);
}

} // namespace

SyncEngineScreens::SyncEngineScreens(SyncEngine &engine, SyncDataSource *source, AppDefaults *defaults,
                                     std::function<QString()> problem, QObject *parent)
    : SyncScreenEngine(parent), m_engine(engine), m_source(source), m_defaults(defaults), m_problem(std::move(problem))
{
    for (auto signal : {&SyncEngine::isEnabledChanged, &SyncEngine::isSyncingChanged, &SyncEngine::lastSyncChanged,
                        &SyncEngine::lastErrorChanged, &SyncEngine::pendingCountChanged, &SyncEngine::progressChanged,
                        &SyncEngine::rosterStateChanged, &SyncEngine::peersChanged,
                        &SyncEngine::downloadingImagesChanged, &SyncEngine::integrityAlertChanged})
        connect(&engine, signal, this, &SyncScreenEngine::changed);
}

bool SyncEngineScreens::cutOff() const
{
    // A key change left this device out ("roster.cutOff"); a removal has a notice of its own.
    return m_engine.cutOff();
}

QString SyncEngineScreens::trustNotice() const
{
    QStringList lines;
    if (m_engine.needsRepairing())
        lines << tr("同步已升级：其他设备要重新连接才能继续同步。请把它们更新到最新版本，再用这台设备扫它们的二维码。");
    if (const QStringList names = m_engine.outdatedWriters(); !names.isEmpty())
        lines << tr("%1 的版本太旧，它的修改不再同步：请把它更新到最新版本，再重新连接。")
                     .arg(names.join(tr("、")));
    if (const QStringList names = m_engine.olderWriters(); !names.isEmpty())
        lines << tr("%1 的版本较旧：它的修改照常同步，但同步服务器扣下或分开的记录它发现不了。请把它更新到最新版本。")
                     .arg(names.join(tr("、")));
    if (const QString alert = m_engine.integrityAlert(); !alert.isEmpty())
        lines << alert;
    return lines.join(u'\n');
}

QList<SyncPeer> SyncEngineScreens::admittedBy(const QString &id) const
{
    const QList<TrustedDevice> devices = m_engine.trust().all();
    QStringList found;
    QSet<QString> seen{id, m_engine.device()};
    QStringList admitters{id};
    // Whom it let in, then whom those let in: each step only from devices still listed.
    while (!admitters.isEmpty()) {
        const QString admitter = admitters.takeFirst();
        for (const TrustedDevice &device : devices) {
            if (device.removed || device.addedBy != admitter || seen.contains(device.device))
                continue;
            seen.insert(device.device);
            found << device.device;
            admitters << device.device;
        }
    }
    const QList<SyncPeer> peers = m_engine.peers();
    QList<SyncPeer> out;
    for (const QString &device : std::as_const(found)) {
        const auto peer = std::find_if(peers.cbegin(), peers.cend(), [&](const SyncPeer &p) { return p.id == device; });
        out << (peer != peers.cend() ? *peer : SyncPeer{device, {}, {}, false});
    }
    return out;
}

QCoro::Task<bool> SyncEngineScreens::pairAgain()
{
    auto pairing = m_engine.pairAgain();
    const bool renewed = co_await pairing;
    co_return renewed;
}

void SyncEngineScreens::dismissTrustNotice()
{
    m_engine.acknowledgeIntegrityAlert();
}

QSet<QString> SyncEngineScreens::pendingRemovals() const
{
    const QStringList ids = m_engine.pendingRemovals();
    return QSet<QString>(ids.cbegin(), ids.cend());
}

QHash<QString, QString> SyncEngineScreens::removalErrors() const
{
    return m_engine.removalErrors();
}

QList<SyncPeer> SyncEngineScreens::outdatedPeers() const
{
    return m_engine.unregisteredPeers();
}

bool SyncEngineScreens::hasLocalData() const
{
    if (!m_source)
        return false;
    const SyncLocalSnapshot snapshot = m_source->snapshot();
    for (auto it = snapshot.records.cbegin(); it != snapshot.records.cend(); ++it)
        if (countsAsOwnData(it.key()) && !it.value().isEmpty())
            return true;
    return false;
}

QCoro::Task<void> SyncEngineScreens::syncNow()
{
    co_await m_engine.syncNow();
}

QCoro::Task<void> SyncEngineScreens::turnOff(bool sendLast)
{
    co_await m_engine.turnOff(sendLast);
}

QCoro::Task<LinkSendResult> SyncEngineScreens::sendLink(LinkRequest request)
{
    QCoro::Task<LinkSendResult> sending = m_engine.admitDevice(std::move(request));
    LinkSendResult result = co_await sending;
    co_return result;
}

void SyncEngineScreens::renameDevice(const QString &name)
{
    m_engine.renameDevice(name);
}

QCoro::Task<void> SyncEngineScreens::removeDevice(QString id, bool wipe)
{
    QCoro::Task<void> removing = m_engine.removeDevice(std::move(id), wipe);
    co_await removing;
}

void SyncEngineScreens::importSecrets()
{
    if (m_source && m_engine.kind() == CircleKind::personal)
        m_source->importSecrets();
}
