/*
 * Puts the family screens' interface over the real family engine, its merges and moves, and the
 * personal circle's engine. Reads go straight to those engines on each call, with no copy kept
 * here, and their signals are gathered into a few that tell a screen to read again. Actions take
 * two paths: create, removeMember, leave and moveOut let exceptions reach the caller, who can word
 * them with errorText() and isKeyUpdating(), while join and claimSelf return a FamilyOutcome. The
 * deps must name a family, as the constructor dereferences it; the personal engine and the hooks
 * may be absent.
 */
#include "FamilySyncScreenEngine.h"

#include "AppLanguage.h"
#include "CircleRekey.h"
#include "DataStore.h"
#include "FamilyError.h"
#include "FamilyMerges.h"
#include "FamilyMoves.h"
#include "FamilyRow.h"
#include "FamilySync.h"
#include "OutdatedPeers.h"
#include "PersonRef.h"
#include "SyncEngine.h"

// m_family is read from m_deps because the parameter has already been moved from, so m_deps must
// stay declared before m_family in the class.
FamilySyncScreenEngine::FamilySyncScreenEngine(Deps deps, QObject *parent)
    : FamilyScreenEngine(parent), m_deps(std::move(deps)), m_family(m_deps.family)
{
    FamilySync *family = m_deps.family;
    // Nine separate signals become one `changed` without saying which field moved, so a receiver
    // has to read again whatever it shows. One change in the engine may therefore cause several
    // `changed` in a row.
    for (auto signal : {&FamilySync::nameChanged, &FamilySync::membersChanged, &FamilySync::devicesChanged,
                        &FamilySync::selfMemberUidChanged, &FamilySync::selfPersonIdChanged, &FamilySync::removedChanged,
                        &FamilySync::removedFromChanged, &FamilySync::lastErrorChanged, &FamilySync::isEnabledChanged})
        connect(family, signal, this, &FamilyScreenEngine::changed);
    // The open questions change with the asked and merged lists.
    connect(&family->merges(), &FamilyMerges::askedChanged, this, &FamilyScreenEngine::changed);
    // Kept apart from `changed`, so the start and end of a sync run do not make the screens
    // rebuild their family fields.
    connect(family, &FamilySync::syncingChanged, this, &FamilyScreenEngine::syncingChanged);
    if (m_deps.personal)
        connect(m_deps.personal, &SyncEngine::peersChanged, this, &FamilyScreenEngine::peersChanged);
}

bool FamilySyncScreenEngine::isEnabled() const
{
    return m_deps.family->isEnabled();
}

bool FamilySyncScreenEngine::signedIn() const
{
    // With no hook set the user counts as signed out.
    return m_deps.signedIn && m_deps.signedIn();
}

QString FamilySyncScreenEngine::name() const
{
    return m_deps.family->name();
}

QList<std::shared_ptr<FamilyMember>> FamilySyncScreenEngine::members() const
{
    return m_deps.family->members();
}

QList<std::shared_ptr<FamilyDevice>> FamilySyncScreenEngine::devices() const
{
    return m_deps.family->devices();
}

std::optional<QString> FamilySyncScreenEngine::selfMemberUid() const
{
    return m_deps.family->selfMemberUid();
}

std::optional<qint64> FamilySyncScreenEngine::selfPersonId() const
{
    return m_deps.family->selfPersonId();
}

QString FamilySyncScreenEngine::lastError() const
{
    return m_deps.family->lastError().value_or(QString());
}

std::optional<QString> FamilySyncScreenEngine::removedFrom() const
{
    // Either sign of a removal is enough. Removed with an empty name gives a present but empty
    // string; not removed with an empty name gives none. Callers must therefore test whether there
    // is a value, not whether the text is empty.
    const QString name = m_deps.family->removedFrom();
    if (!m_deps.family->removed() && name.isEmpty())
        return std::nullopt;
    return name;
}

void FamilySyncScreenEngine::acknowledgeRemoval()
{
    m_deps.family->acknowledgeRemoval();
}

QList<SyncPeer> FamilySyncScreenEngine::peers() const
{
    return m_deps.personal ? m_deps.personal->peers() : QList<SyncPeer>();
}

std::optional<QString> FamilySyncScreenEngine::local(const QString &key) const
{
    return m_deps.family->local(key);
}

void FamilySyncScreenEngine::setLocal(const QString &key, const std::optional<QString> &value)
{
    m_deps.family->setLocal(key, value);
}

std::optional<QString> FamilySyncScreenEngine::memberOf(const Person &person) const
{
    // No matching member comes back as a null pointer, which is turned into none.
    const auto member = m_deps.family->member(person);
    return member ? std::optional<QString>(member->uid()) : std::nullopt;
}

QList<FamilyScreenRow> FamilySyncScreenEngine::rows(const QList<std::shared_ptr<Person>> &people,
                                                    const std::optional<QString> &selfPersonUid,
                                                    const QHash<QString, QString> &profile) const
{
    QList<FamilyScreenRow> rows;
    // The fields are filled by position, and the last four are all QString: swapping two of them,
    // or reordering FamilyScreenRow, would still compile and show the wrong text. Keep both orders
    // in step.
    for (const FamilyRow &row : buildFamilyRows(people, m_deps.family->members(), selfPersonUid,
                                                m_deps.family->selfMemberUid(), profile, currentLanguage()))
        rows << FamilyScreenRow{row.key,      row.person,   row.isSelf,   row.memberUid,
                                row.nickname, row.realName, row.relation, row.gender};
    return rows;
}

QList<MergePair> FamilySyncScreenEngine::pendingPairs(const QList<std::shared_ptr<Person>> &people,
                                                      const QHash<QString, QString> &profile) const
{
    return m_deps.family->merges().pending(people, profile);
}

QCoro::Task<void> FamilySyncScreenEngine::create(QString name, bool includeSelf, QList<std::shared_ptr<Person>> people)
{
    // Nothing is caught here: a failure of the family engine is rethrown to whoever awaits this
    // task. The same holds for removeMember() and leave().
    auto creating = m_deps.family->create(name, includeSelf, people);
    co_await creating;
}

QCoro::Task<void> FamilySyncScreenEngine::removeMember(QString memberUid)
{
    auto removal = m_deps.family->removeMember(memberUid);
    co_await removal;
}

QCoro::Task<void> FamilySyncScreenEngine::leave(bool keepCopy)
{
    auto leaving = m_deps.family->leave(keepCopy);
    co_await leaving;
}

std::shared_ptr<Person> FamilySyncScreenEngine::moveOut(qint64 personId)
{
    return m_deps.family->moves().move(personId);
}

void FamilySyncScreenEngine::shareExisting(const QList<std::shared_ptr<Person>> &people)
{
    m_deps.family->moves().shareExisting(people);
}

// The refresh is passed as a callback, so the free function decides when it runs. The callback
// captures this object and goes through familyChanged(), so the application's hook is used when
// there is one.
void FamilySyncScreenEngine::answerMerge(const MergePair &pair, bool merge, Toasts &toasts)
{
    ::answerMerge(m_deps.family->merges(), pair, merge, [this] { familyChanged(); }, toasts);
}

void FamilySyncScreenEngine::reload()
{
    m_deps.family->reload();
}

void FamilySyncScreenEngine::familyChanged()
{
    // With the hook set, the refresh is left wholly to it; the bare reload is just the fallback.
    if (m_deps.familyChanged)
        m_deps.familyChanged();
    else
        m_deps.family->reload();
}

QString FamilySyncScreenEngine::errorText(std::exception_ptr error) const
{
    // Rethrowing is how the type behind an exception_ptr is found, so the pointer must not be
    // null. Handlers are tried in order: a FamilyError gives its own message, another
    // std::exception its what() text read as UTF-8, and anything else an empty string.
    try {
        std::rethrow_exception(error);
    } catch (const FamilyError &failure) {
        return failure.message();
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
    }
    return {};
}

bool FamilySyncScreenEngine::isKeyUpdating(std::exception_ptr error) const
{
    // True for a FamilyError of kind keyUpdating alone; other kinds and other exception types fall
    // through to false.
    try {
        std::rethrow_exception(error);
    } catch (const FamilyError &failure) {
        return failure.kind() == FamilyError::Kind::keyUpdating;
    } catch (...) {
    }
    return false;
}

std::optional<SyncKeys> FamilySyncScreenEngine::keys() const
{
    // The methods that use m_family test it first and answer a missing family with none, an empty
    // value or a failure.
    return m_family ? m_family->engine().keys() : std::nullopt;
}

bool FamilySyncScreenEngine::isSettled() const
{
    CircleRekeyer *rekeyer = m_family ? m_family->rekeyer() : nullptr;
    // No re-keyer means no rotation can be under way, so the answer is true.
    return !rekeyer || rekeyer->isSettled();
}

QString FamilySyncScreenEngine::personName(const QString &personUid) const
{
    // Members without a person record have no uid to look up, so an empty one is answered before
    // the store is queried.
    if (!m_family || personUid.isEmpty())
        return {};
    const auto person = m_family->store().first<Person>(Person::q(Person::f_uid) == personUid);
    return person ? person->displayName(currentLanguage()) : QString();
}

QUrl FamilySyncScreenEngine::relayBase() const
{
    // A missing hook and a hook without a relay look the same to the caller: an empty QUrl.
    const auto base = m_deps.relayBase ? m_deps.relayBase() : std::nullopt;
    return base.value_or(QUrl());
}

QString FamilySyncScreenEngine::deviceName() const
{
    // The name the personal circle announces ("sync.deviceName", else the system's).
    return m_family ? m_family->deviceInfo().name : QString();
}

QList<SyncPeer> FamilySyncScreenEngine::outdatedPeers() const
{
    // Without the :: the name would resolve to this method, which takes no arguments, and not to
    // the free function that filters the list.
    return m_deps.personal ? ::outdatedPeers(m_deps.personal->peers()) : QList<SyncPeer>();
}

QList<FamilyClaimPerson> FamilySyncScreenEngine::unclaimedPeople() const
{
    QList<FamilyClaimPerson> rows;
    if (!m_family)
        return rows;
    // Taken once before the loop, so the names and relations of one list share a language.
    const QString language = currentLanguage();
    for (const auto &person : m_family->unclaimedPeople())
        rows << FamilyClaimPerson{person->uid(), person->displayName(language),
                                  localizedRelation(person->relation(), language), person->relation(), person->gender()};
    return rows;
}

int FamilySyncScreenEngine::ownDocumentsToShare() const
{
    return m_family ? m_family->ownDocumentsToShare() : 0;
}

QCoro::Task<void> FamilySyncScreenEngine::sync()
{
    // A local weak pointer, so that the coroutine does not depend on this object after it
    // suspends. The changed set the run returns is dropped; screens learn of changes through the
    // signals.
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

QCoro::Task<std::optional<LinkSendResult>> FamilySyncScreenEngine::sendFamilyKey(PairAsk ask)
{
    QPointer<FamilySync> family = m_family;
    // Answered with a failure the user can be shown. None would say that the request is not a
    // family request, which is a different case.
    if (!family)
        co_return LinkSendResult::failure(FamilyError::notJoined().message());
    auto sending = family->sendFamilyKey(std::move(ask));
    co_return co_await std::move(sending);
}

std::optional<JoinOffer> FamilySyncScreenEngine::joinOffer() const
{
    return m_family ? m_family->joinOffer() : std::nullopt;
}

void FamilySyncScreenEngine::setOwnName(const QString &name)
{
    // A missing family makes this a silent no-op. Otherwise the name goes to the profile in the
    // family's store and is saved in the same call; no signal is emitted from here.
    if (!m_family)
        return;
    DataStore &store = m_family->store();
    store.setProfile(QStringLiteral("self_nickname"), name);
    store.save();
}

QCoro::Task<FamilyOutcome> FamilySyncScreenEngine::join(LinkPairing::Admission admission, QString name)
{
    QPointer<FamilySync> family = m_family;
    // The keys are derived from the handed-over secret before anything is changed. If that yields
    // none, the join ends as `failed` with an empty message and the family engine is never called,
    // so the screen must supply its own text.
    const auto keys = SyncKeys::fromSecret(admission.secret);
    if (!family || !keys)
        co_return FamilyOutcome::failure(FamilyOutcome::failed, QString());
    std::exception_ptr failure;
    try {
        // The admitter goes along with the keys, so the engine knows who let this device in.
        // `admission` is taken by value and stays in the coroutine frame during the wait.
        auto joining = family->join(*keys, std::move(name), admission.admitter);
        co_await std::move(joining);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return failure ? outcome(failure) : FamilyOutcome::success();
}

QCoro::Task<FamilyOutcome> FamilySyncScreenEngine::claimSelf(std::optional<QString> personUid)
{
    QPointer<FamilySync> family = m_family;
    if (!family)
        co_return FamilyOutcome::failure(FamilyOutcome::failed, QString());
    // Set just when the claim throws; the engine's exceptions thus end here as an outcome and do
    // not reach the awaiting screen.
    std::exception_ptr failure;
    try {
        auto claiming = family->claimSelf(std::move(personUid));
        co_await std::move(claiming);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return failure ? outcome(failure) : FamilyOutcome::success();
}

// Static, so it can run after a wait without this object. alreadyJoined and otherOwnDevice pass
// through as their own kinds because the screens treat them apart; a notJoined error, for example,
// becomes `failed` with its message. For other exception types the text comes from the sync
// engine, unlike in errorText().
FamilyOutcome FamilySyncScreenEngine::outcome(std::exception_ptr error)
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
