// The family's sync run: one locked pass of push, pull and the key changes, and the steps of
// the pass that keep the circle's devices and trust in step with the user's own circle.
#include "FamilySync.h"

#include "CircleRekey.h"
#include "DataStore.h"
#include "FamilyLocalKeys.h"
#include "SyncState.h"

#include <QLocale>

// ---- the sync run ---------------------------------------------------------------------------

QCoro::Task<QSet<QString>> FamilySync::sync()
{
    // A keyring that may wait on the desktop is read here first, once.
    {
        auto reading = m_engine->readKeys();
        co_await reading;
    }
    if (!isEnabled())
        co_return {};
    std::exception_ptr failure;
    QSet<QString> changed;
    try {
        // Temporaries stay out of co_await expressions: GCC 12 may destroy them twice.
        auto run = m_lock.run<QSet<QString>>([this] { return syncBody(); });
        changed = co_await run;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reload();
        std::rethrow_exception(failure);
    }
    if (isEnabled())
        runMergeCheck();
    reload();
    co_return changed;
}

QCoro::Task<QSet<QString>> FamilySync::syncBody()
{
    if (!isEnabled())
        co_return {};
    setSyncing(true);
    std::exception_ptr failure;
    QSet<QString> changed;
    try {
        changed = co_await syncPass();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        m_state->setMeta(QStringLiteral("lastError"), SyncEngine::errorMessage(failure));
        setSyncing(false);
        std::rethrow_exception(failure);
    }
    m_state->setMeta(QStringLiteral("lastSyncAt"), secondsText(m_clock()));
    m_state->setMeta(QStringLiteral("lastError"), std::nullopt);
    setSyncing(false);
    co_return changed;
}

QString FamilySync::secondsText(qint64 ms)
{
    // The shortest text that reads back to the same double, always with a decimal point.
    QString text = QString::number(double(ms) / 1000.0, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QCoro::Task<QSet<QString>> FamilySync::syncPass()
{
    bindMembersFromRows();
    admitOwnDevices();
    m_engine->captureLocalChanges();
    co_await m_rekeyer->flushPending();
    co_await m_rekeyer->carryBlobs();
    const auto keys = m_engine->keys();
    if (!keys)
        co_return {};
    m_engine->captureLocalChanges();
    co_await m_engine->push(*keys);
    const QSet<QString> changed = co_await m_rekeyer->pull(*keys, true, 0);
    co_await m_rekeyer->drainOldCircles();
    // What a closed circle refused went on with the key change followed meanwhile.
    if (const auto now = m_engine->keys(); now && now->circleId != keys->circleId)
        co_await m_engine->push(*now);
    auto reconciling = m_rekeyer->reconcileRemovals({});
    co_await reconciling;
    pruneRemovedDevices();
    if (m_engine->keys()) {
        const auto due = m_local->pendingRotateAt();
        if (due && m_clock() >= *due) {
            try {
                co_await m_rekeyer->rotate(std::nullopt);
            } catch (const FamilyError &error) {
                // A key change under way: the rotation stays due for the next pass.
                if (error.kind() != FamilyError::Kind::keyUpdating)
                    throw;
            }
        }
    }
    if (const auto current = m_engine->keys())
        co_await m_engine->downloadMissingImages(*current);
    co_return changed;
}

// ---- the sync pass's own steps ------------------------------------------------------------

QSet<QString> FamilySync::devicesRemovedFromPersonal()
{
    QSet<QString> out;
    if (!m_personal)
        return out;
    const auto roster = m_personal->state().roster();
    if (!roster)
        return out;
    for (const SyncDevice &entry : *roster)
        if (entry.removed && !entry.removedBy.isEmpty() && entry.removedBy != entry.device && entry.device != m_device)
            out.insert(entry.device);
    return out;
}

void FamilySync::pruneRemovedDevices()
{
    const QSet<QString> removed = devicesRemovedFromPersonal();
    if (removed.isEmpty())
        return;
    bool changed = false;
    for (const auto &device : m_store->all<FamilyDevice>())
        if (removed.contains(device->device())) {
            m_store->context().remove(device);
            changed = true;
        }
    if (changed)
        m_store->save();
}

// ---- whom the family's writes are read by --------------------------------------------------

QList<TrustedDevice> FamilySync::ownDevices() const
{
    QList<TrustedDevice> out;
    if (m_personal && m_personal->keys())
        for (const auto &device : m_personal->trust().all())
            if (!device.removed && device.device != m_device)
                out << device;
    return out;
}

void FamilySync::admitOwnDevices()
{
    // A device of the user's that joins the family through the personal circle knows only the
    // user's devices: the ones here vouch for everyone else they know.
    if (!m_engine->trust().established())
        return;
    const auto me = m_local->get(FamilyLocalKeys::memberKey);
    for (const auto &device : ownDevices()) {
        if (!m_engine->trust().find(device.device))
            m_engine->admit(device.device, device.signingKey, {});
        // And says they are of this user's member.
        if (me)
            m_engine->vouchForMember(device.device, *me);
    }
}
