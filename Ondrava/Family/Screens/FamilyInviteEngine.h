#pragma once

#include "LinkPairing.h"
#include "PairCode.h"
#include "SyncDevice.h"
#include "SyncKeys.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

class QNetworkAccessManager;

// A family member as the invitation screens read it.
struct FamilyInviteMember
{
    QString uid;
    QString personUid; // empty when the member is bound to no person
    QString name;
    friend bool operator==(const FamilyInviteMember &, const FamilyInviteMember &) = default;
};

// A member's device as the invitation screens read it.
struct FamilyInviteDevice
{
    QString memberUid;
    QString name;
    friend bool operator==(const FamilyInviteDevice &, const FamilyInviteDevice &) = default;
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

// What the invitation, join and claim screens read and ask of the family circle. The view
// models run over this seam, so their tests run over a fake; `FamilySyncInviteEngine` is the
// one over the real family engine.
class FamilyInviteEngine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The family circle holds keys on this device.
    virtual bool isEnabled() const = 0;
    virtual std::optional<SyncKeys> keys() const = 0;
    // The family circle's re-keyer has no rotation under way.
    virtual bool isSettled() const = 0;
    virtual QString name() const = 0;
    virtual QList<FamilyInviteMember> members() const = 0;
    virtual QList<FamilyInviteDevice> devices() const = 0;
    virtual std::optional<QString> selfMemberUid() const = 0;
    // The display name of the person with that uid, empty when there is none.
    virtual QString personName(const QString &personUid) const = 0;
    virtual QUrl relayBase() const = 0;
    virtual QNetworkAccessManager *session() const = 0;
    // The personal engine has paused syncing (a restore or a reset runs).
    virtual bool personalSuspended() const = 0;
    // This device's name as the personal circle announces it.
    virtual QString deviceName() const = 0;
    // The devices of the user's own circle too old to take part in a family.
    virtual QList<SyncPeer> outdatedPeers() const = 0;
    virtual QList<FamilyClaimPerson> unclaimedPeople() const = 0;
    virtual int ownDocumentsToShare() const = 0;

    // One family sync run; its failure is dropped.
    virtual QCoro::Task<void> sync() = 0;
    // None when the request is not a family request.
    virtual QCoro::Task<std::optional<LinkSendResult>> sendFamilyKey(PairAsk ask) = 0;
    virtual QCoro::Task<FamilyOutcome> join(SyncKeys keys, QString name) = 0;
    // None: the user's own person, found or made from the profile.
    virtual QCoro::Task<FamilyOutcome> claimSelf(std::optional<QString> personUid) = 0;
    // Reload, reminders and a sync pass after a change of the family.
    virtual void familyChanged() = 0;

signals:
    // Any observed field changed (members, devices, name, keys, settling, peers).
    void changed();
};
