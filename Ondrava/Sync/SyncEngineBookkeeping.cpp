#include "SyncEngine.h"

#include "AppDefaults.h"
#include "AssetCrypto.h"
#include "SyncEngineInternals.h"
#include "SyncState.h"

#include <QPointer>

using namespace SyncEngineInternals;

void SyncEngine::resetBookkeeping(bool keepRoster)
{
    SyncState &state = *m_deps.state;
    const QString stamp = m_merger->clock().last().description();
    state.wipe(keepRoster);
    state.setMeta(QStringLiteral("hlc"), stamp);
    m_merger = std::make_unique<SyncMerger>(state, m_device);
    setLastSync({});
    setLastError(QString());
    setPendingCount(0);
    refreshState();
}

void SyncEngine::changeDeviceId(const QString &id)
{
    if (id == m_device)
        return;
    SyncState &state = *m_deps.state;
    state.setMeta(QStringLiteral("hlc"), m_merger->clock().last().description());
    const QString former = m_device;
    m_device = id;
    m_merger = std::make_unique<SyncMerger>(state, m_device);
    // Rows that do not decode stay as they are.
    if (const auto rows = state.outboxRows())
        state.rewriteOutboxOp(*rows, id);
    tellRenamed(former);
}

QSet<QString> SyncEngine::formerDeviceIds() const
{
    const auto stored = m_deps.state->local(QStringLiteral("sync.formerDevices"));
    if (!stored.value)
        return {};
    const QStringList ids = stored.value->split(u',', Qt::SkipEmptyParts);
    return QSet<QString>(ids.cbegin(), ids.cend());
}

QCoro::Task<void> SyncEngine::renewDeviceId()
{
    SyncState &state = *m_deps.state;
    QSet<QString> used{m_device};
    for (const auto &entry : state.roster().value_or(QList<SyncDevice>{}))
        used.insert(entry.device);
    for (const auto &peer : state.peers().value_or(QList<SyncPeer>{}))
        used.insert(peer.id);
    QString id;
    do
        id = AssetCrypto::hexString(randomBytes(4));
    while (used.contains(id));
    QStringList former = formerDeviceIds().values();
    former << m_device;
    former.sort();
    state.setLocal(QStringLiteral("sync.formerDevices"), former.join(u','));
    changeDeviceId(id);
    QPointer<SyncEngine> self(this);
    if (FamilyCircleLink::Side *family = familySide(); family && m_deps.kind == CircleKind::personal) {
        try {
            co_await family->changeDevice(id);
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    state.setMeta(QStringLiteral("announcedAt"), std::nullopt);
    state.setLocal(QStringLiteral("sync.device"), id);
    if (m_deps.defaults)
        m_deps.defaults->setValue(QStringLiteral("sync.device"), id);
    refreshState();
}

void SyncEngine::adoptShadowFields()
{
    static const std::pair<const char *, const char *> fields[] = {
        {"people", "lunarBirthday"}, {"people", "realName"},   {"documents", "extraImages"},
        {"messages", "extraImages"}, {"people", "city"},       {"people", "occupation"},
        {"people", "heightCm"},      {"people", "medications"}, {"people", "conditions"},
        {"people", "eyesight"}};
    SyncState &state = *m_deps.state;
    SyncDataSource &source = *m_deps.source;
    for (const auto &[entityName, fieldName] : fields) {
        const QString entity = QString::fromLatin1(entityName);
        const QString field = QString::fromLatin1(fieldName);
        const QString key = QStringLiteral("adopted.%1.%2").arg(entity, field);
        const auto done = state.meta(key);
        if (!done.ok || done.value)
            continue;
        const auto shadow = state.shadowRecords(entity);
        if (!shadow)
            continue; // read again by the next pass
        if (!shadow->isEmpty()) {
            Applying applying(m_applying);
            const SyncRecords &records = *shadow;
            for (auto it = records.cbegin(); it != records.cend(); ++it) {
                if (it.value().isEmpty() || !it.value().contains(field))
                    continue;
                const auto local = source.fields(entity, it.key());
                if (!local)
                    continue;
                const SyncValue current = local->value(field);
                if (local->contains(field) && current.kind() == SyncValue::Kind::array && !current.items().isEmpty())
                    continue;
                SyncChange change;
                change.kind = SyncChange::Kind::upsert;
                change.entity = entity;
                change.uid = it.key();
                change.fields.insert(field, it.value().value(field));
                change.created = false;
                source.apply(change);
            }
        }
        state.setMeta(key, QStringLiteral("1"));
    }
}

std::optional<QString> SyncEngine::nextStamp()
{
    return m_merger->stamp();
}
