/*
 * Answers the invitation, join and claim screens from the live family circle and the personal
 * circle's engine. Reads copy the engine's records into plain rows, and changes on either side
 * come out as the one `changed` signal, after which a screen reads again. Both engines are held
 * weakly, so a family that is gone gives empty or neutral answers. The asynchronous calls forward
 * to the family; join and claimSelf turn what it throws into a FamilyOutcome through outcome().
 */
#include "FamilySyncInviteEngine.h"

#include "AppLanguage.h"
#include "CircleRekey.h"
#include "DataStore.h"
#include "FamilyError.h"
#include "FamilySync.h"
#include "OutdatedPeers.h"
#include "Person.h"
#include "PersonRef.h"
#include "SyncEngine.h"

FamilySyncInviteEngine::FamilySyncInviteEngine(FamilySync &family, SyncEngine *personal, Hooks hooks, QObject *parent)
    : FamilyInviteEngine(parent), m_family(&family), m_personal(personal), m_hooks(std::move(hooks))
{
    // The braced list deduces a single type, so the signals in it must share one signature; a
    // signal with other parameters needs its own connect. syncingChanged is included because a run
    // may move the keys or the re-keyer's state, which have no signal of their own in this list.
    for (auto signal : {&FamilySync::nameChanged, &FamilySync::membersChanged, &FamilySync::devicesChanged,
                        &FamilySync::selfMemberUidChanged, &FamilySync::isEnabledChanged, &FamilySync::syncingChanged})
        connect(&family, signal, this, &FamilyInviteEngine::changed);
    if (personal)
        connect(personal, &SyncEngine::peersChanged, this, &FamilyInviteEngine::changed);
}

bool FamilySyncInviteEngine::isEnabled() const
{
    return m_family && m_family->isEnabled();
}

std::optional<SyncKeys> FamilySyncInviteEngine::keys() const
{
    return m_family ? m_family->engine().keys() : std::nullopt;
}

bool FamilySyncInviteEngine::isSettled() const
{
    // Without a re-keyer there is no rotation to wait for, so that counts as settled, and so does
    // a family that is gone.
    CircleRekeyer *rekeyer = m_family ? m_family->rekeyer() : nullptr;
    return !rekeyer || rekeyer->isSettled();
}

QString FamilySyncInviteEngine::name() const
{
    return m_family ? m_family->name() : QString();
}

QList<FamilyInviteMember> FamilySyncInviteEngine::members() const
{
    QList<FamilyInviteMember> rows;
    if (!m_family)
        return rows;
    // A member with no person record gets an empty person uid, which personName() answers with an
    // empty name without a query.
    for (const auto &member : m_family->members())
        rows << FamilyInviteMember{member->uid(), member->personUid().value_or(QString()), member->name()};
    return rows;
}

QList<FamilyInviteDevice> FamilySyncInviteEngine::devices() const
{
    QList<FamilyInviteDevice> rows;
    if (!m_family)
        return rows;
    for (const auto &device : m_family->devices())
        rows << FamilyInviteDevice{device->memberUid(), device->name()};
    return rows;
}

std::optional<QString> FamilySyncInviteEngine::selfMemberUid() const
{
    return m_family ? m_family->selfMemberUid() : std::nullopt;
}

QString FamilySyncInviteEngine::personName(const QString &personUid) const
{
    if (!m_family || personUid.isEmpty())
        return {};
    const auto person = m_family->store().first<Person>(Person::q(Person::f_uid) == personUid);
    return person ? person->displayName(currentLanguage()) : QString();
}

QUrl FamilySyncInviteEngine::relayBase() const
{
    // An unset hook and a hook that returns none both end as an empty QUrl, so callers test the
    // URL itself.
    const auto base = m_hooks.relayBase ? m_hooks.relayBase() : std::nullopt;
    return base.value_or(QUrl());
}

QString FamilySyncInviteEngine::deviceName() const
{
    // The name the personal circle announces ("sync.deviceName", else the system's).
    return m_family ? m_family->deviceInfo().name : QString();
}

QList<SyncPeer> FamilySyncInviteEngine::outdatedPeers() const
{
    // The leading :: picks the free function; inside the class the plain name would find this
    // method instead.
    return m_personal ? ::outdatedPeers(m_personal->peers()) : QList<SyncPeer>();
}

QList<FamilyClaimPerson> FamilySyncInviteEngine::unclaimedPeople() const
{
    QList<FamilyClaimPerson> rows;
    if (!m_family)
        return rows;
    // Read once, so all rows of one answer are in the same language. The relation goes out twice:
    // localized as the subtitle and as stored.
    const QString language = currentLanguage();
    for (const auto &person : m_family->unclaimedPeople())
        rows << FamilyClaimPerson{person->uid(), person->displayName(language),
                                  localizedRelation(person->relation(), language), person->relation(), person->gender()};
    return rows;
}

int FamilySyncInviteEngine::ownDocumentsToShare() const
{
    return m_family ? m_family->ownDocumentsToShare() : 0;
}

QCoro::Task<void> FamilySyncInviteEngine::sync()
{
    // The frame keeps its own weak pointer, taken before the first suspension, so no member of
    // this object is needed once the call is waiting.
    QPointer<FamilySync> family = m_family;
    if (!family)
        co_return;
    try {
        auto running = family->sync();
        const QSet<QString> changed = co_await std::move(running);
        Q_UNUSED(changed);
    } catch (...) {
        // The screens that poll try again at their next pass.
    }
}

QCoro::Task<std::optional<LinkSendResult>> FamilySyncInviteEngine::sendFamilyKey(PairAsk ask)
{
    QPointer<FamilySync> family = m_family;
    // A missing family is reported as a failed send, not as none, because none means that the
    // request was not a family request. Exceptions from the send itself pass to the awaiting
    // caller.
    if (!family)
        co_return LinkSendResult::failure(FamilyError::notJoined().message());
    auto sending = family->sendFamilyKey(std::move(ask));
    co_return co_await std::move(sending);
}

QCoro::Task<FamilyOutcome> FamilySyncInviteEngine::join(SyncKeys keys, QString name)
{
    QPointer<FamilySync> family = m_family;
    if (!family)
        co_return FamilyOutcome::failure(FamilyOutcome::failed, QString());
    // Stays null unless the join throws, and null is what success means below. outcome() is
    // static, so this object is not touched after the wait.
    std::exception_ptr failure;
    try {
        auto joining = family->join(std::move(keys), std::move(name));
        co_await std::move(joining);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return failure ? outcome(failure) : FamilyOutcome::success();
}

QCoro::Task<FamilyOutcome> FamilySyncInviteEngine::claimSelf(std::optional<QString> personUid)
{
    QPointer<FamilySync> family = m_family;
    if (!family)
        co_return FamilyOutcome::failure(FamilyOutcome::failed, QString());
    std::exception_ptr failure;
    try {
        auto claiming = family->claimSelf(std::move(personUid));
        co_await std::move(claiming);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return failure ? outcome(failure) : FamilyOutcome::success();
}

void FamilySyncInviteEngine::familyChanged()
{
    // The hook replaces the plain reload: when it is set, nothing is reloaded here.
    if (m_hooks.familyChanged)
        m_hooks.familyChanged();
    else if (m_family)
        m_family->reload();
}

// The error must not be null, since rethrowing a null exception_ptr is undefined. Two FamilyError
// kinds keep their identity; another one, such as keyUpdating, becomes `failed` with its own
// message. An exception of a different type also becomes `failed`, with the sync engine's text.
FamilyOutcome FamilySyncInviteEngine::outcome(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FamilyError &family) {
        const auto kind = family.kind() == FamilyError::Kind::alreadyJoined ? FamilyOutcome::alreadyJoined
            : family.kind() == FamilyError::Kind::otherOwnDevice           ? FamilyOutcome::otherOwnDevice
                                                                           : FamilyOutcome::failed;
        return FamilyOutcome::failure(kind, family.message());
    } catch (...) {
        return FamilyOutcome::failure(FamilyOutcome::failed, SyncEngine::errorMessage(std::current_exception()));
    }
}
