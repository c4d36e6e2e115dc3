/*
 * Stands in for the family engine in the screen tests: getters return public fields that a test
 * sets, and operations such as create, leave or share append a short text to `calls`, so a test
 * can compare what happened and in which order. create, removeMember and leave run their bodies
 * through `lock`, so holding that lock keeps them pending; join and claimSelf wait on a hold flag
 * instead. Failures are put in as exception pointers and rethrown inside the operation. Writing a
 * field notifies nobody: a test emits `changed`, or calls announce or setPeers, to make the
 * screens look again.
 */
#pragma once

#include "AsyncLock.h"
#include "FamilyScreenEngine.h"
#include "PairCode.h"

#include <QNetworkAccessManager>
#include <QStringList>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <stdexcept>

// A failure of the fake engine; `keyUpdating` stands for the rotation under way.
struct FakeHomeError : std::runtime_error
{
    // In the initialiser list the inner `keyUpdating` is the parameter, which hides the field of
    // the same name. The text must be UTF-8, because errorText decodes what() that way.
    explicit FakeHomeError(const std::string &text, bool keyUpdating = false)
        : std::runtime_error(text), keyUpdating(keyUpdating)
    {
    }
    bool keyUpdating;
};

// The family engine as every family screen sees it: every field settable, every call recorded,
// the long operations serialised by a real lock the test can hold like a sync pass does, and
// the family key answered through the real pair-code exchange to `relay`.
class FakeFamilyEngine : public FamilyScreenEngine
{
    Q_OBJECT

public:
    bool enabled = true;
    bool signedInFlag = true;
    // A fixed secret gives the same keys in each run. Resetting the optional makes sendFamilyKey
    // answer with its failure result.
    std::optional<SyncKeys> circle = SyncKeys::fromSecret(QByteArray(32, '\x05'));
    bool settled = true;
    QString familyName = QStringLiteral("熊家");
    QList<std::shared_ptr<FamilyMember>> memberList;
    QList<std::shared_ptr<FamilyDevice>> deviceList;
    // rows() compares this with the member uids to leave out the user's own member. While it is
    // unset, a member of the user without a person gets a "member:" row beside the "self" row.
    std::optional<QString> selfMember = QStringLiteral("m-self");
    std::optional<qint64> selfPerson;
    QString error;
    std::optional<QString> removedName;
    QList<SyncPeer> peerList;
    QList<SyncPeer> outdated;
    QHash<QString, QString> locals;
    // Person uid → member uid of members bound to a person.
    QHash<QString, QString> claimed;
    QList<MergePair> pairs;
    QHash<QString, QString> personNames;
    // The profile's name of the user, as a join request gives it.
    QString ownName = QStringLiteral("小红");
    // A loopback address, so an exchange that a test did not point elsewhere stays on this
    // machine.
    QUrl relay = QUrl(QStringLiteral("http://127.0.0.1:9/"));
    QNetworkAccessManager network;
    bool suspended = false;
    QString device = QStringLiteral("书房的电脑");
    QList<FamilyClaimPerson> people;
    int ownDocuments = 0;

    AsyncLock lock;
    QStringList calls;
    int syncs = 0;
    // Calls of `familyChanged`.
    int changes = 0;
    // A null pointer means the operation succeeds. A set one stays set after it was thrown, so
    // later calls fail too until the test resets it.
    std::exception_ptr createFailure;
    std::exception_ptr removeFailure;
    std::exception_ptr leaveFailure;
    std::exception_ptr moveFailure;
    std::shared_ptr<Person> moveResult;
    // One inner list for each shareExisting call, with the person ids in the order they were
    // passed.
    QList<QList<qint64>> shared;
    QString createdName;
    bool createdWithSelf = false;
    QList<qint64> createdPeople;
    FamilyOutcome joinOutcome;
    FamilyOutcome claimOutcome;
    // While set, a join or a claim waits until the test clears it.
    bool holdJoin = false;
    bool holdClaim = false;
    // What the last join received. These are written before join looks at `holdJoin`, so a test
    // can read them while the join is still held.
    std::optional<SyncKeys> joinedKeys;
    std::optional<DeviceAnchor> joinedAnchor;
    QString joinedName;
    // This id and the signing key go out together twice: in joinOffer and as the anchor that
    // sendFamilyKey puts beside the secret.
    QString deviceId = QStringLiteral("0f0f0f0f");
    QByteArray signingKey = QByteArray(32, '\x5a');

    bool isEnabled() const override { return enabled; }
    bool signedIn() const override { return signedInFlag; }
    std::optional<SyncKeys> keys() const override { return circle; }
    bool isSettled() const override { return settled; }
    QString name() const override { return familyName; }
    QList<std::shared_ptr<FamilyMember>> members() const override { return memberList; }
    QList<std::shared_ptr<FamilyDevice>> devices() const override { return deviceList; }
    std::optional<QString> selfMemberUid() const override { return selfMember; }
    std::optional<qint64> selfPersonId() const override { return selfPerson; }
    QString lastError() const override { return error; }
    std::optional<QString> removedFrom() const override { return removedName; }
    // Clears the name but emits nothing, so a screen that has to refresh after this must learn of
    // it from the caller.
    void acknowledgeRemoval() override
    {
        calls << QStringLiteral("acknowledge");
        removedName.reset();
    }
    QList<SyncPeer> peers() const override { return peerList; }
    QList<SyncPeer> outdatedPeers() const override { return outdated; }
    std::optional<QString> local(const QString &key) const override
    {
        // Testing contains first keeps a key stored with an empty text apart from a key that was
        // not stored, which gives nullopt.
        return locals.contains(key) ? std::optional<QString>(locals.value(key)) : std::nullopt;
    }
    void setLocal(const QString &key, const std::optional<QString> &value) override
    {
        // An unset value erases the key rather than storing an empty text, so local() then reports
        // nullopt.
        if (value)
            locals.insert(key, *value);
        else
            locals.remove(key);
    }
    std::optional<QString> memberOf(const Person &person) const override
    {
        // With `claimed` holding u3 → m-v, the person with uid u3 belongs to m-v and a person with
        // another uid gives nullopt.
        return claimed.contains(person.uid()) ? std::optional<QString>(claimed.value(person.uid())) : std::nullopt;
    }
    // An unknown uid gives an empty string, not an error.
    QString personName(const QString &uid) const override { return personNames.value(uid); }
    QUrl relayBase() const override { return relay; }
    // The getter is const while its callers need a mutable manager. The cast is well defined as
    // long as the engine object itself is not declared const. The engine keeps ownership, so the
    // pointer must not outlive it.
    QNetworkAccessManager *session() const override { return const_cast<QNetworkAccessManager *>(&network); }
    bool personalSuspended() const override { return suspended; }
    QString deviceName() const override { return device; }
    std::optional<JoinOffer> joinOffer() const override
    {
        return JoinOffer{device, QStringLiteral("linux"), deviceId, signingKey, ownName};
    }
    void setOwnName(const QString &name) override { ownName = name; }
    QList<FamilyClaimPerson> unclaimedPeople() const override { return people; }
    int ownDocumentsToShare() const override { return ownDocuments; }

    // Family people in the given order, the user's own row from the profile when their person
    // is not among them, then members without a person.
    QList<FamilyScreenRow> rows(const QList<std::shared_ptr<Person>> &people, const std::optional<QString> &selfPersonUid,
                                const QHash<QString, QString> &profile) const override
    {
        // Example: a family person u1 and the members m-self (the user), m-mom bound to u1 and
        // m-new without a person give the keys person:u1, self, member:m-new. The prefixes keep
        // person uids and member uids from colliding.
        QList<FamilyScreenRow> rows;
        bool selfSeen = false;
        for (const auto &person : people) {
            if (person->scope() != QLatin1String("family"))
                continue;
            const bool isSelf = selfPersonUid && *selfPersonUid == person->uid();
            // Stays true once a match was found, so later people cannot bring the extra "self" row
            // back.
            selfSeen = selfSeen || isSelf;
            rows << FamilyScreenRow{QStringLiteral("person:") + person->uid(), person, isSelf, std::nullopt,
                                    person->name(), person->realName(), person->relation(), person->gender()};
        }
        // Also taken when no self person uid was passed at all. The nickname falls back to 我 when
        // the profile has none, while a missing real name stays empty.
        if (!selfSeen)
            rows << FamilyScreenRow{QStringLiteral("self"), nullptr, true, selfMember,
                                    profile.value(QStringLiteral("self_nickname"), QStringLiteral("我")),
                                    profile.value(QStringLiteral("self_real_name")), {}, {}};
        for (const auto &member : memberList) {
            // A member bound to a person is left to that person's row, and the user's own member
            // to the self row; otherwise the same human would be listed twice.
            if (member->personUid() || (selfMember && *selfMember == member->uid()))
                continue;
            rows << FamilyScreenRow{QStringLiteral("member:") + member->uid(), nullptr, false, member->uid(),
                                    member->name(), {}, {}, {}};
        }
        return rows;
    }
    QList<MergePair> pendingPairs(const QList<std::shared_ptr<Person>> &,
                                            const QHash<QString, QString> &) const override
    {
        return pairs;
    }

    QCoro::Task<void> sync() override
    {
        // Counted apart from `calls`, so tests that compare the whole call list do not depend on
        // how many syncs ran.
        ++syncs;
        co_return;
    }
    QCoro::Task<std::optional<LinkSendResult>> sendFamilyKey(PairAsk ask) override
    {
        calls << QStringLiteral("send ") + ask.code;
        // An ask of another kind, or without one, is answered with nullopt before anything reaches
        // the network. It is still recorded in `calls`.
        if (!ask.kind || *ask.kind != QStringLiteral("family"))
            co_return std::nullopt;
        // Being outside a family is reported as a failure result, not thrown, so the caller reads
        // it from the returned value.
        if (!circle)
            co_return LinkSendResult::failure(QStringLiteral("这台设备还没有加入家庭"));
        const LinkPairing::Admission admission{circle->secret, DeviceAnchor{deviceId, signingKey}};
        // The task is a named local here too, not a temporary of the co_await; see the note in
        // create. `ask` was taken by value and lives in the coroutine frame, so it outlasts the
        // suspension.
        auto answering = PairCode::answer(ask, QStringLiteral("family"), admission, relay, &network);
        co_return co_await std::move(answering);
    }
    QCoro::Task<FamilyOutcome> join(LinkPairing::Admission admission, QString name) override
    {
        // The optional is dereferenced unchecked, so the admission must carry a secret that
        // fromSecret accepts.
        const SyncKeys keys = *SyncKeys::fromSecret(admission.secret);
        // The recorded line is "join ", the first eight characters of the circle id, a space and
        // the name.
        calls << QStringLiteral("join ") + keys.circleId.left(8) + u' ' + name;
        joinedKeys = keys;
        joinedAnchor = admission.admitter;
        joinedName = name;
        // Each sleep hands control back to the event loop, which is what lets the test clear the
        // flag. The flag is read through `this` after each wake-up, so the engine must outlive a
        // held join.
        while (holdJoin)
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        co_return joinOutcome;
    }
    QCoro::Task<FamilyOutcome> claimSelf(std::optional<QString> personUid) override
    {
        // Claiming without a person is recorded as "claim -", which keeps it apart from a claim
        // with a uid.
        calls << QStringLiteral("claim ") + personUid.value_or(QStringLiteral("-"));
        while (holdClaim)
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        co_return claimOutcome;
    }
    QCoro::Task<void> create(QString name, bool includeSelf, QList<std::shared_ptr<Person>> people) override
    {
        // Recorded before the lock is asked for, so "create" appears in `calls` even while the
        // body still waits behind a holder.
        calls << QStringLiteral("create");
        // Like the engine: the create takes the family lock itself.
        // Named locals: GCC 12 destroys the temporaries of a throwing co_await twice.
        std::function<QCoro::Task<void>()> body = [this, name, includeSelf, people]() -> QCoro::Task<void> {
            // The failure comes before the fields are written, so a failed create leaves
            // createdName, createdWithSelf and createdPeople as they were.
            if (createFailure)
                std::rethrow_exception(createFailure);
            createdName = name;
            createdWithSelf = includeSelf;
            // Cleared first, so the list describes the latest create instead of growing over
            // several.
            createdPeople.clear();
            for (const auto &person : people)
                createdPeople << person->id();
            // The body needs a coroutine keyword to be a coroutine at all. It reads its captures
            // through the closure object, so `body` is a local that lives until the co_await below
            // has ended.
            co_return;
        };
        auto run = lock.run<void>(body);
        co_await run;
    }
    // Changes no field of the family: `memberList` keeps the member, and a test that wants them
    // gone must edit the list and announce it.
    QCoro::Task<void> removeMember(QString memberUid) override
    {
        calls << QStringLiteral("remove ") + memberUid;
        std::function<QCoro::Task<void>()> body = [this]() -> QCoro::Task<void> {
            if (removeFailure)
                std::rethrow_exception(removeFailure);
            co_return;
        };
        auto run = lock.run<void>(body);
        co_await run;
    }
    QCoro::Task<void> leave(bool keepCopy) override
    {
        // The bool is formatted as a number, so keeping a copy is recorded as "leave 1" and not
        // keeping one as "leave 0".
        calls << QStringLiteral("leave %1").arg(keepCopy);
        std::function<QCoro::Task<void>()> body = [this]() -> QCoro::Task<void> {
            if (leaveFailure)
                std::rethrow_exception(leaveFailure);
            co_return;
        };
        auto run = lock.run<void>(body);
        co_await run;
    }
    // Runs synchronously and without the lock, so an injected failure is thrown straight at the
    // caller. The attempt is recorded before that.
    std::shared_ptr<Person> moveOut(qint64 personId) override
    {
        calls << QStringLiteral("moveOut %1").arg(personId);
        if (moveFailure)
            std::rethrow_exception(moveFailure);
        return moveResult;
    }
    void shareExisting(const QList<std::shared_ptr<Person>> &people) override
    {
        QList<qint64> ids;
        for (const auto &person : people)
            ids << person->id();
        shared << ids;
        calls << QStringLiteral("share");
    }
    void answerMerge(const MergePair &pair, bool merge, Toasts &toasts) override
    {
        // The two-string arg fills %1 and %2 in one pass, so a percent sign in a uid is not taken
        // for a placeholder. Merging u2 into u1 reads "answer u2 u1 1".
        calls << QStringLiteral("answer %1 %2 %3").arg(pair.privateUid, pair.familyUid).arg(merge);
        toasts.show(QStringLiteral("answered"));
    }
    void reload() override { calls << QStringLiteral("reload"); }
    void familyChanged() override
    {
        // The call is counted and recorded before the signal goes out, so whatever directly
        // connected slots call on the engine comes after it in `calls`.
        ++changes;
        calls << QStringLiteral("familyChanged");
        emit changed();
    }
    QString errorText(std::exception_ptr failure) const override
    {
        // Rethrowing is how the type behind an exception_ptr is reached; `failure` must not be
        // null. An empty what() gives an empty text, which the create screen replaces with wording
        // of its own.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    bool isKeyUpdating(std::exception_ptr failure) const override
    {
        // A failure of another type is no key rotation, so it is swallowed here and answered with
        // false.
        try {
            std::rethrow_exception(failure);
        } catch (const FakeHomeError &e) {
            return e.keyUpdating;
        } catch (...) {
        }
        return false;
    }

    void setPeers(QList<SyncPeer> peers)
    {
        // The list is replaced before peersChanged goes out, so a slot that reads peers() sees the
        // new one. `changed` is not emitted.
        peerList = std::move(peers);
        emit peersChanged();
    }

    void announce() { emit changed(); }
};
