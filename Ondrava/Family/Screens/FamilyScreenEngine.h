#pragma once

#include "FamilyRecords.h"
#include "LinkPairing.h"
#include "MergePair.h"
#include "PairCode.h"
#include "Person.h"
#include "SyncDevice.h"
#include "SyncKeys.h"
#include "Toasts.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// One row of the family people section, as the family engine builds the roster.
struct FamilyScreenRow
{
    QString key;
    std::shared_ptr<Person> person;
    bool isSelf = false;
    std::optional<QString> memberUid;
    QString nickname;
    QString realName;
    QString relation;
    QString gender;

    bool operator==(const FamilyScreenRow &) const = default;
};

// A family person the user may claim as themselves.
struct FamilyClaimPerson
{
    QString uid;
    QString title;    // the display name in the interface language
    QString subtitle; // the relation in the interface language; empty for none
    QString relation;
    QString gender;
};

// How a join or a claim ended. The kinds the screens treat apart from the rest.
struct FamilyOutcome
{
    enum Kind { done, alreadyJoined, otherOwnDevice, failed };
    Kind kind = done;
    QString message; // the failure's text, possibly empty

    static FamilyOutcome success() { return {}; }
    static FamilyOutcome failure(Kind kind, QString message) { return {kind, std::move(message)}; }
};

// What every family screen (home, people, invitations, join, claim) reads and asks of the
// family engine, the personal circle and the cloud account. The view models talk to this one
// seam so their tests run over a fake; `FamilySyncScreenEngine` is the one over the real engine.
class FamilyScreenEngine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // This device takes part in a family circle (the circle holds keys here).
    virtual bool isEnabled() const = 0;
    // A cloud account is signed in (its address is set).
    virtual bool signedIn() const = 0;
    virtual std::optional<SyncKeys> keys() const = 0;
    // The family circle's re-keyer has no rotation under way.
    virtual bool isSettled() const = 0;
    virtual QString name() const = 0;
    // In the engine's order.
    virtual QList<std::shared_ptr<FamilyMember>> members() const = 0;
    virtual QList<std::shared_ptr<FamilyDevice>> devices() const = 0;
    virtual std::optional<QString> selfMemberUid() const = 0;
    virtual std::optional<qint64> selfPersonId() const = 0;
    virtual QString lastError() const = 0;
    // The name of the family this device was removed from, until acknowledged.
    virtual std::optional<QString> removedFrom() const = 0;
    virtual void acknowledgeRemoval() = 0;
    // The user's other devices in the personal circle.
    virtual QList<SyncPeer> peers() const = 0;
    // The devices of the user's own circle too old to take part in a family.
    virtual QList<SyncPeer> outdatedPeers() const = 0;
    // The family's local values ("family." + key).
    virtual std::optional<QString> local(const QString &key) const = 0;
    virtual void setLocal(const QString &key, const std::optional<QString> &value) = 0;
    // The member whose own person record this is, if any.
    virtual std::optional<QString> memberOf(const Person &person) const = 0;
    // The display name of the person with that uid, empty when there is none.
    virtual QString personName(const QString &personUid) const = 0;
    virtual QUrl relayBase() const = 0;
    virtual QNetworkAccessManager *session() const = 0;
    // The personal engine has paused syncing (a restore or a reset runs).
    virtual bool personalSuspended() const = 0;
    // This device's name as the personal circle announces it.
    virtual QString deviceName() const = 0;
    // This device as a join request tells the inviter about it; none while its signing key
    // cannot be read.
    virtual std::optional<JoinOffer> joinOffer() const = 0;
    // The user's own name (the profile's nickname), for a user who never gave one.
    virtual void setOwnName(const QString &name) = 0;
    virtual QList<FamilyClaimPerson> unclaimedPeople() const = 0;
    virtual int ownDocumentsToShare() const = 0;

    virtual QList<FamilyScreenRow> rows(const QList<std::shared_ptr<Person>> &people,
                                        const std::optional<QString> &selfPersonUid,
                                        const QHash<QString, QString> &profile) const = 0;
    virtual QList<MergePair> pendingPairs(const QList<std::shared_ptr<Person>> &people,
                                          const QHash<QString, QString> &profile) const = 0;

    // One family sync run; its failure is dropped.
    virtual QCoro::Task<void> sync() = 0;
    // None when the request is not a family request.
    virtual QCoro::Task<std::optional<LinkSendResult>> sendFamilyKey(PairAsk ask) = 0;
    // Joins with what the inviter handed over: the family key and who let this device in.
    virtual QCoro::Task<FamilyOutcome> join(LinkPairing::Admission admission, QString name) = 0;
    // None: the user's own person, found or made from the profile.
    virtual QCoro::Task<FamilyOutcome> claimSelf(std::optional<QString> personUid) = 0;
    // Takes the family lock itself: callers never hold it around this.
    virtual QCoro::Task<void> create(QString name, bool includeSelf, QList<std::shared_ptr<Person>> people) = 0;
    virtual QCoro::Task<void> removeMember(QString memberUid) = 0;
    virtual QCoro::Task<void> leave(bool keepCopy) = 0;
    // The private copy, or null; throws the engine's error.
    virtual std::shared_ptr<Person> moveOut(qint64 personId) = 0;
    virtual void shareExisting(const QList<std::shared_ptr<Person>> &people) = 0;
    // Merges or declines, reloads the family and tells how it went; a failed merge is told
    // and changes nothing else.
    virtual void answerMerge(const MergePair &pair, bool merge, Toasts &toasts) = 0;
    virtual void reload() = 0;
    // Reload, reminders and a family sync started without waiting, after a change of the family.
    virtual void familyChanged() = 0;

    // The user's text of a failure.
    virtual QString errorText(std::exception_ptr error) const = 0;
    // The family key is being rotated: the failure is shown bare.
    virtual bool isKeyUpdating(std::exception_ptr error) const = 0;

signals:
    // Any of the observed family fields changed (name, members, devices, the user's member
    // and person, removal, last error, open merge questions).
    void changed();
    void signedInChanged();
    void peersChanged();
    // A sync run started or ended: keys and the re-keyer's state may have moved.
    void syncingChanged();
};
