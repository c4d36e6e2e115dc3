// Creating a family, joining one by invitation or through this user's own devices, and
// handing the family key to a device that joins.
#include "FamilySync.h"

#include "CircleRekey.h"
#include "DataStore.h"
#include "DeviceKeys.h"
#include "FamilyLocalKeys.h"
#include "FamilyMoves.h"
#include "Person.h"
#include "SyncState.h"
#include "Uid.h"

#include <QDateTime>
#include <QScopeGuard>

#include <limits>

using namespace FamilyLocalKeys;

// ---- creating and joining ---------------------------------------------------------------------

void FamilySync::restampOutbox()
{
    // The queued ops survive the emptied bookkeeping with stamps of the restarted clock.
    const auto queued = m_state->outboxOps(std::numeric_limits<int>::max()).value_or(QList<SyncOp>());
    m_engine->resetBookkeeping(false);
    for (SyncOp op : queued) {
        const auto stamp = m_engine->nextStamp();
        if (!stamp)
            break;
        op.hlc = *stamp;
        m_state->enqueue(op);
    }
}

void FamilySync::resetForNewFamily()
{
    finishPendingClear();
    deleteFamilyRows(true);
    restampOutbox();
    m_local->reset();
    forgetOldCircles();
    setMark(Mark::pendingLeave, std::nullopt);
}

QCoro::Task<void> FamilySync::create(QString name, bool includeSelf, QList<std::shared_ptr<Person>> people)
{
    const auto keys = SyncKeys::fromSecret(randomBytes(32));
    auto run = m_lock.run<void>([=, this] { return createBody(*keys, name, includeSelf, people); });
    co_await run;
    reload();
}

QCoro::Task<void> FamilySync::keysKnown()
{
    // Until the family circle's key was read, "in no family" is not known: nothing is wiped
    // for a new family over the one the keyring has not answered for yet.
    auto reading = m_engine->readKeys();
    if (!co_await reading)
        throw SyncFailure(SyncEngine::keyringUnavailableText());
}

QCoro::Task<void> FamilySync::createBody(SyncKeys keys, QString name, bool includeSelf,
                                         QList<std::shared_ptr<Person>> people)
{
    {
        auto knowing = keysKnown();
        co_await knowing;
    }
    if (isEnabled())
        throw FamilyError::alreadyJoined(m_local->get(familyNameKey).value_or(QString()));
    checkOwnFamily(std::nullopt);
    resetForNewFamily();
    if (!m_engine->beginTrust(std::nullopt, ownDevices()))
        throw SyncFailure(m_engine->deviceKeysProblem());
    const QString memberUid = newUid(quint64(m_clock()));
    std::optional<QString> selfPersonUid;
    // One unit of work: a fetch on the way would save the first records, and a failure could
    // then no longer take them back.
    m_store->context().holdSaves();
    const auto release = qScopeGuard([this] { m_store->context().releaseSaves(); });
    try {
        m_store->context().insert(std::make_shared<FamilyMeta>(name));
        if (includeSelf)
            selfPersonUid = m_moves->findOrCreateSelf()->uid();
        for (const auto &person : people)
            person->setScope(Person::familyScope);
        if (m_hooks.create)
            m_hooks.create();
        m_store->context().insert(
            std::make_shared<FamilyMember>(memberUid, selfPersonUid, memberName(), QDateTime::currentDateTime()));
        writeOwnDevice(memberUid, false);
        if (!m_store->save())
            throw SyncFailure(m_store->context().lastError());
    } catch (...) {
        m_store->discardChanges();
        m_local->reset();
        throw;
    }
    QStringList seen;
    if (selfPersonUid) {
        m_local->set(selfPersonKey, *selfPersonUid);
        seen << *selfPersonUid;
    }
    for (const auto &person : people)
        if (!person->uid().isEmpty())
            seen << person->uid();
    m_local->markPeopleSeen(seen);
    m_local->set(memberKey, memberUid);
    m_local->set(familyNameKey, name);
    m_engine->installKeys(keys);
    setMark(Mark::leftCircle, std::nullopt);
    m_engine->captureLocalChanges();
    co_return;
}

QCoro::Task<void> FamilySync::join(SyncKeys keys, QString name, std::optional<DeviceAnchor> inviter)
{
    auto run = m_lock.run<void>([=, this] { return joinBody(keys, name, inviter); });
    co_await run;
    reload();
    if (isEnabled())
        runMergeCheck();
}

QCoro::Task<void> FamilySync::pullInvited(SyncKeys keys)
{
    std::exception_ptr failure;
    try {
        auto pulling = m_engine->pullWithKeys(keys);
        co_await pulling;
        auto downloading = m_engine->downloadMissingImages(keys);
        co_await downloading;
        if (m_hooks.pull)
            m_hooks.pull();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        releaseFamilyRecords();
        restampOutbox();
        m_local->reset();
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> FamilySync::joinBody(SyncKeys keys, QString name, std::optional<DeviceAnchor> inviter)
{
    {
        auto knowing = keysKnown();
        co_await knowing;
    }
    if (isEnabled())
        throw FamilyError::alreadyJoined(m_local->get(familyNameKey).value_or(QString()));
    checkOwnFamily(keys);
    resetForNewFamily();
    // The inviter's word, and the user's own devices', is what the family's writes are read by.
    if (!m_engine->beginTrust(inviter, ownDevices()))
        throw SyncFailure(m_engine->deviceKeysProblem());
    m_local->set(familyNameKey, name);
    auto pulling = pullInvited(keys);
    co_await pulling;
    if (name.isEmpty())
        if (const auto metas = m_store->all<FamilyMeta>(); !metas.isEmpty())
            m_local->set(familyNameKey, metas.first()->name());
    m_engine->installKeys(keys);
    setMark(Mark::leftCircle, std::nullopt);
    setMark(Mark::passedLeave, recordedLeave());
    // Let in again: an earlier removal from a family is over.
    setMark(Mark::removed, std::nullopt);
    setMark(Mark::removedFrom, std::nullopt);
}

QCoro::Task<void> FamilySync::joinFromSecrets(SyncKeys keys, QString familyName, QString memberUid)
{
    auto run = m_lock.run<void>([=, this] { return joinFromSecretsBody(keys, familyName, memberUid); });
    co_await run;
    reload();
    if (isEnabled())
        runMergeCheck();
}

QCoro::Task<void> FamilySync::joinFromSecretsBody(SyncKeys keys, QString familyName, QString memberUid)
{
    {
        auto knowing = keysKnown();
        co_await knowing;
    }
    if (isEnabled())
        throw FamilyError::alreadyJoined(m_local->get(familyNameKey).value_or(QString()));
    // This device left that very circle: it does not come back through another's secrets.
    if (mark(Mark::leftCircle) == keys.circleId)
        co_return;
    resetForNewFamily();
    m_local->set(memberKey, memberUid);
    m_local->set(familyNameKey, familyName);
    // The user's own devices let this one in: the family's writes are read by their word.
    if (!m_engine->beginTrust(std::nullopt, ownDevices()))
        throw SyncFailure(m_engine->deviceKeysProblem());
    auto pulling = pullInvited(keys);
    co_await pulling;
    if (const auto member = m_store->first<FamilyMember>(FamilyMember::q(FamilyMember::f_uid) == memberUid);
        member && member->personUid())
        m_local->set(selfPersonKey, *member->personUid());
    writeOwnDevice(memberUid, true);
    m_engine->installKeys(keys);
    setMark(Mark::passedLeave, recordedLeave());
    setMark(Mark::removed, std::nullopt);
    setMark(Mark::removedFrom, std::nullopt);
}

// ---- sending the family key ---------------------------------------------------------------

QCoro::Task<std::optional<LinkSendResult>> FamilySync::sendFamilyKey(PairAsk ask)
{
    if (ask.kind.value_or(QString()) != QLatin1String("family"))
        co_return std::nullopt;
    const auto keys = m_engine->keys();
    if (!keys)
        co_return LinkSendResult::failure(FamilyError::notJoined().message());
    // A joiner handed a key that is about to be superseded lands in a dead circle and is
    // marked removed at its next pass: like every other sender, wait until the key settles.
    if (!m_rekeyer || !m_rekeyer->isSettled())
        co_return LinkSendResult::failure(FamilyError::keyUpdating().message());
    if (!m_relayBase)
        co_return LinkSendResult::failure(m_relayProblem);
    const auto signingKey = m_deviceKeys->signingPublicKey();
    if (!signingKey)
        co_return LinkSendResult::failure(SyncEngine::keyringUnavailableText());
    // Pinned from the run the code keyed, before the key goes out: the joiner's writes are
    // taken by this device's word, and it learns the others from it.
    if (const auto known = m_engine->trust().find(ask.device); known && known->signingKey != ask.signingKey)
        co_return LinkSendResult::failure(tr("这台设备的密钥和先前记下的不一样，没有邀请。"));
    if (!m_engine->admit(ask.device, ask.signingKey, ask.displayName()))
        co_return LinkSendResult::failure(SyncEngine::tr("同步记录写入失败"));
    const LinkPairing::Admission admission{keys->secret, DeviceAnchor{m_device, *signingKey}};
    auto answering = PairCode::answer(std::move(ask), QStringLiteral("family"), admission, *m_relayBase, m_session);
    co_return co_await std::move(answering);
}

std::optional<JoinOffer> FamilySync::joinOffer() const
{
    const auto signingKey = m_deviceKeys->signingPublicKey();
    if (!signingKey)
        return std::nullopt;
    // "linux": every version of this application publishes its key. The inviter is asked by
    // the person, and sees which of their devices asks.
    const auto profile = m_store->profileValues();
    QString person;
    for (const QString &key : {QStringLiteral("self_nickname"), QStringLiteral("self_real_name")})
        if (person.isEmpty())
            person = profile.value(key).trimmed();
    return JoinOffer{deviceInfo().name, QStringLiteral("linux"), m_device, *signingKey, person};
}
