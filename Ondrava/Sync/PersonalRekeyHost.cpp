#include "PersonalRekeyHost.h"

#include "SyncEngine.h"
#include "SyncEngineInternals.h"
#include "SyncState.h"

#include <QPointer>

using namespace SyncEngineInternals;

namespace {

// After a re-key of this circle settles, a removal record naming this device is applied.
class PersonalRekeyWatch : public CircleRekeyWatch
{
public:
    explicit PersonalRekeyWatch(SyncEngine *engine) : m_engine(engine) {}
    void observe(const SyncOp &) override {}
    QCoro::Task<void> finish() override { co_return; }
    QCoro::Task<void> settle(std::optional<QString> circleId) override
    {
        if (!m_engine || !m_engine->keys() || !circleId || *circleId != m_engine->keys()->circleId)
            co_return;
        if (const auto record = m_engine->removalRecordOfSelf())
            co_await m_engine->applyRemovalOfSelf(*record);
    }

private:
    QPointer<SyncEngine> m_engine;
};

} // namespace

QList<QPair<QString, QString>> PersonalRekeyHost::recipients(const std::optional<QString> &removed)
{
    m_engine.refreshOwnRosterEntry();
    QList<QPair<QString, QString>> out;
    bool self = false;
    for (const auto &entry : m_engine.state().roster().value_or(QList<SyncDevice>{})) {
        if (entry.removed || (removed && entry.device == *removed))
            continue;
        // The key comes from the device itself, never from the entry anyone may write.
        const auto trusted = m_engine.trust().find(entry.device);
        if (!trusted || trusted->removed || trusted->publicKey.isEmpty())
            continue;
        out << qMakePair(entry.device, trusted->publicKey);
        self |= entry.device == m_engine.device();
    }
    if (!self && m_engine.deviceKeys())
        if (const auto pk = m_engine.deviceKeys()->publicKey())
            out << qMakePair(m_engine.device(), *pk);
    return out;
}

std::unique_ptr<CircleRekeyWatch> PersonalRekeyHost::makeWatch()
{
    return std::make_unique<PersonalRekeyWatch>(&m_engine);
}

QCoro::Task<void> PersonalRekeyHost::wasExcluded(Rekey)
{
    co_await m_engine.handleExclusion();
}

QCoro::Task<void> PersonalRekeyHost::rotateForRemoval(QString device)
{
    co_await m_engine.rotateForRemoval(device);
}

void PersonalRekeyHost::rekeyDidFinish()
{
    m_engine.state().setLocal(phraseStaleKey, QStringLiteral("1"));
    m_engine.refreshState();
}

QCoro::Task<void> PersonalRekeyHost::announceSelf(SyncKeys)
{
    rekeyDidFinish();
    co_return;
}

void PersonalRekeyHost::throwBusy()
{
    throw SyncRemovalError(SyncRemovalError::Kind::keyUpdating);
}
