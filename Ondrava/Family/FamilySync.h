#pragma once

#include "AsyncLock.h"
#include "FamilyCircleLink.h"
#include "FamilyError.h"
#include "FamilyLocal.h"
#include "FamilyRecords.h"
#include "LinkPairing.h"
#include "PairCode.h"
#include "SelfBinding.h"
#include "SyncDevice.h"
#include "SyncEngine.h"
#include "SyncKeys.h"
#include "SyncValue.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppDefaults;
class CircleRekeyer;
class DataStore;
class DeviceKeys;
class Document;
class FamilyMerges;
class FamilyMoves;
class FamilyRekeyHost;
class FamilyVault;
class Person;
class QNetworkAccessManager;
class RecordSyncSource;
class SyncState;

class FamilySync;

// Builds the family circle's re-key host (defined beside the host).
std::unique_ptr<FamilyRekeyHost> makeFamilyRekeyHost(FamilySync &family);

// The family circle: the second end-to-end encrypted circle a device may belong to besides
// the user's own. One object per process, on the GUI thread. It owns the circle's local
// state, the moves between the private and the family scope, the duplicate finder and the
// re-keyer, and serialises every family operation with one AsyncLock. Locked operations
// never call each other's locked entries: their bodies call the unlocked steps.
class FamilySync : public QObject, public FamilyBindingHost, public FamilyCircleLink::Side
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    // Rows with uid, personUid (empty when none), name and joinedAt, in the reload's order.
    Q_PROPERTY(QVariantList members READ memberList NOTIFY membersChanged)
    // Rows with uid, memberUid (the member the signed list binds the device to), device, name,
    // platform and pk, by uid.
    Q_PROPERTY(QVariantList devices READ deviceList NOTIFY devicesChanged)
    // Empty when the user has no member record yet.
    // The self person's record number, or null.
    Q_PROPERTY(bool removed READ removed NOTIFY removedChanged)
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)
    // Empty when the last family sync run succeeded.
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)

public:
    // The marks of leaving, removal and clearing ("family.sync." + the name). `passedLeave`: the
    // leave the family secrets record said when this device last joined a family.
    enum class Mark { pendingLeave, leftCircle, removed, removedFrom, pendingClear, passedLeave };

    // Steps a caller adds to three operations: while a family is created (before its save),
    // after the first pull of a join, and by the self binding just before it saves. Each one
    // left empty does nothing; a throw aborts the step.
    struct Hooks
    {
        std::function<void()> create;
        std::function<void()> pull;
        std::function<void()> selfBind;
    };

    struct Deps
    {
        DataStore *store = nullptr;
        // The family state database ("family.sqlite").
        SyncState *state = nullptr;
        // The family circle's engine over its scoped source and `state`.
        SyncEngine *engine = nullptr;
        // The record source both circles share; receives the family secrets closure.
        RecordSyncSource *base = nullptr;
        AppDefaults *defaults = nullptr;
        std::shared_ptr<FamilyVault> vault;
        std::shared_ptr<DeviceKeys> deviceKeys;
        // This device's sync id (the personal circle's).
        QString device;
        // Seconds before a rotation a member's own leave makes due; uniform 0…30 unless given.
        std::function<double()> rotateDelay;
        // Milliseconds since 1970; the wall clock unless given.
        std::function<qint64()> clock;
        // Where pair-code answers go; none when no relay is configured (`relayProblem` says why).
        std::optional<QUrl> relayBase;
        QString relayProblem;
        QNetworkAccessManager *session = nullptr;
        // How this device describes itself; the system's description unless given.
        std::function<SyncDeviceInfo()> deviceInfo;
        Hooks hooks;
        // Where the personal engine finds this object; entered while it exists.
        FamilyCircleLink *link = nullptr;
    };

    explicit FamilySync(Deps deps, QObject *parent = nullptr);
    ~FamilySync() override;

    // ---- observable state --------------------------------------------------------------
    QString name() const { return m_name; }
    const QList<std::shared_ptr<FamilyMember>> &members() const { return m_members; }
    const QList<std::shared_ptr<FamilyDevice>> &devices() const { return m_devices; }
    std::optional<QString> selfMemberUid() const { return m_selfMemberUid; }
    std::optional<qint64> selfPersonId() const { return m_selfPersonId; }
    bool removed() const { return m_removed; }
    QString removedFrom() const { return m_removedFrom; }
    bool syncing() const { return m_syncing; }
    std::optional<QString> lastError() const { return m_lastError; }
    bool isEnabled() const override;

    QVariantList memberList() const;
    QVariantList deviceList() const;

    // ---- parts ---------------------------------------------------------------------------
    DataStore &store() override { return *m_store; }
    SyncState &state() const { return *m_state; }
    SyncEngine &engine() const { return *m_engine; }
    FamilyLocal &local() const { return *m_local; }
    FamilyMoves &moves() const { return *m_moves; }
    FamilyMerges &merges() const { return *m_merges; }
    QString device() const override { return m_device; }
    void setDevice(const QString &device) { m_device = device; }
    std::shared_ptr<FamilyVault> vault() const { return m_vault; }
    DeviceKeys &deviceKeys() const { return *m_deviceKeys; }
    CircleRekeyer *rekeyer() const { return m_rekeyer.get(); }
    FamilyRekeyHost *rekeyHost() const { return m_rekeyHost.get(); }
    RecordSyncSource *base() const { return m_base; }
    AppDefaults &defaults() const { return *m_defaults; }
    SyncEngine *personal() const { return m_personal.data(); }
    AsyncLock &lock() override { return m_lock; }
    qint64 now() const { return m_clock(); }
    // The name from "sync.deviceName", else the system's description.
    SyncDeviceInfo deviceInfo() const;
    double rotateDelay() const { return m_rotateDelay(); }

    // Replaces the hooks the configuration gave.
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // ---- queries (no lock) --------------------------------------------------------------
    void reload() override;
    // The member standing for that person, other than the user's own.
    std::shared_ptr<FamilyMember> member(const Person &person);
    // Family people no member claimed, by name.
    QList<std::shared_ptr<Person>> unclaimedPeople();
    // The user's own documents (no person) the family circle does not know yet.
    int ownDocumentsToShare();

    // ---- operations (locked unless said otherwise) ---------------------------------------
    // Draws its own keys and takes the lock itself: callers never hold the lock around it.
    QCoro::Task<void> create(QString name, bool includeSelf, QList<std::shared_ptr<Person>> people);
    // `inviter`: the device that let this one in, whose word this device takes for the rest.
    QCoro::Task<void> join(SyncKeys keys, QString name, std::optional<DeviceAnchor> inviter = std::nullopt);
    QCoro::Task<void> joinFromSecrets(SyncKeys keys, QString familyName, QString memberUid);
    QCoro::Task<void> claimSelf(std::optional<QString> personUid);
    // Refuses the user's own member at once, without waiting for the lock.
    QCoro::Task<void> removeMember(QString memberUid);
    // Not locked: none for a request of another kind; failed(keyUpdating) while the family
    // key may still change; failed(notJoined) without family keys.
    QCoro::Task<std::optional<LinkSendResult>> sendFamilyKey(PairAsk ask);
    // This device as its join requests describe it; none while its signing key cannot be read.
    std::optional<JoinOffer> joinOffer() const;
    // The family sync run; the empty set without family keys.
    QCoro::Task<QSet<QString>> sync();
    // Never throws; the personal engine runs it while it is enabled.
    QCoro::Task<void> adoptSecrets(SyncEngine &personal) override;
    QCoro::Task<void> adoptNewKey(SyncKeys keys);
    QCoro::Task<void> scheduleClear(bool wipe) override;
    QCoro::Task<void> applyPendingClear() override;
    QCoro::Task<void> leave(bool keepCopy);
    QCoro::Task<void> leaveForAccount();
    QCoro::Task<void> leaveThisDevice();
    QCoro::Task<void> followLeave(bool keepCopy) override;
    // Not locked.
    void acknowledgeRemoval();
    QCoro::Task<void> refreshOwnDevice() override;
    QCoro::Task<void> changeDevice(QString newDevice) override;
    // Refuses this device itself at once.
    QCoro::Task<void> removeOwnDevice(QString device) override;
    // The family sync run at the end of a personal one; its failure is only recorded.
    QCoro::Task<void> followPersonalRun() override;

    // ---- wiring ---------------------------------------------------------------------------
    // Attaches the personal engine (weakly), installs the family secrets export and finishes a
    // clear an earlier run left pending.
    void attachPersonal(SyncEngine *personal);
    // The family secrets record's fields; empty when nothing is to be sent now.
    SyncFields secretFields();
    // Drops the leave mark once the personal circle has queued it (only without family keys).
    void clearPendingLeave() override;
    // The leave the personal circle's family secrets record says, as "left|circle"; none while
    // it holds a key or is not there.
    std::optional<QString> recordedLeave() const;
    // The personal circle's test: a document without a person that the family circle knows,
    // while no clear is pending.
    bool ownerlessInFamily(const QString &uid);
    // The family state holds a shadow row ("documents", uid).
    bool familyKnows(const QString &uid) const;

    // ---- marks ----------------------------------------------------------------------------
    std::optional<QString> mark(Mark kind);
    void setMark(Mark kind, const std::optional<QString> &value);
    static QString markKey(Mark kind);

    // ---- unlocked steps (callers hold the lock) -----------------------------------------
    // The sync pass (body of sync()).
    QCoro::Task<QSet<QString>> syncPass();
    // The user's other devices as the personal circle believes them.
    QList<TrustedDevice> ownDevices() const;
    // Vouches in the family circle for the user's devices it does not list yet.
    void admitOwnDevices();
    // The user's devices another own device removed from the personal circle.
    QSet<QString> devicesRemovedFromPersonal();
    void pruneRemovedDevices();
    void bindMember(const QString &personUid) override;
    void bindMember(const std::optional<QString> &personUid);
    QString memberName();
    void writeOwnDevice(const QString &memberUid, bool save);
    void deleteMemberRows(const QString &memberUid);
    // Whose a device is: its member in the signed list, else (bound to none) its row's.
    QString memberOf(const FamilyDevice &row) const;
    // The devices of a member: those the list binds to it, and those bound to none whose row
    // names it.
    QStringList devicesOf(const QString &memberUid) const;
    // Once for a list begun before devices were bound to members: binds them as their rows say.
    void bindMembersFromRows();
    void resetForNewFamily();
    // Throws FamilyError::otherOwnDevice while another own device is in a family this
    // device has not left.
    void checkOwnFamily(const std::optional<SyncKeys> &candidate);
    QCoro::Task<void> adoptOfferedKey(SyncKeys keys);
    QCoro::Task<void> rotateOutMember(QString memberUid);
    QCoro::Task<void> rotateOutDevice(QString device);
    // The leave step (body of leave()).
    QCoro::Task<void> leaveStep(bool keepCopy);
    void schedulePendingRotate();
    void markRemoved();
    void forgetOldCircles();
    void dropMembership(bool keepCopy);
    void finishPendingClear();
    void clearFamilyRecords(bool keepCopy);
    void releaseFamilyRecords();
    void foldSelfPerson();
    // In a copy kept on leaving: another member's own person named "我" takes that member's
    // name (else its real name, else "家人"), so it is not read as this user.
    void nameOtherMembersPeople();
    void deleteFamilyRows(bool save);
    // Gives the outbox fresh stamps after the circle's bookkeeping was emptied.
    void restampOutbox();

    // Observable setters (notify only on change).
    void setRemoved(bool value);
    void setRemovedFrom(const QString &value);

    // ---- FamilyBindingHost ------------------------------------------------------------------
    std::optional<QString> local(const QString &key) override;
    void setLocal(const QString &key, const std::optional<QString> &value) override;
    bool engineEnabled() const override { return isEnabled(); }
    void checkMergeQuestions() override;
    void markStaleQuestionsRead() override;
    void selfBindHook() override
    {
        if (m_hooks.selfBind)
            m_hooks.selfBind();
    }

    // The family secrets record's uid in the personal circle.
    static QString secretsUid();
    // Base64url without padding; "-"/"_" and "+"/"/" both read, padding optional; none
    // unless exactly 32 bytes.
    static QString encodeFamilyKey(const QByteArray &secret);
    static std::optional<QByteArray> decodeFamilyKey(const QString &text);
    // Seconds since 1970 as the shortest decimal text with a point ("lastSyncAt").
    static QString secondsText(qint64 ms);

signals:
    void nameChanged();
    void membersChanged();
    void devicesChanged();
    void selfMemberUidChanged();
    void selfPersonIdChanged();
    void removedChanged();
    void removedFromChanged();
    void syncingChanged();
    void lastErrorChanged();
    void isEnabledChanged();

private:
    // Reads the family circle's key unless read already; throws while the keyring cannot be read.
    QCoro::Task<void> keysKnown();
    QCoro::Task<void> createBody(SyncKeys keys, QString name, bool includeSelf, QList<std::shared_ptr<Person>> people);
    QCoro::Task<void> joinBody(SyncKeys keys, QString name, std::optional<DeviceAnchor> inviter);
    QCoro::Task<void> joinFromSecretsBody(SyncKeys keys, QString familyName, QString memberUid);
    QCoro::Task<QSet<QString>> syncBody();
    QCoro::Task<void> claimBody(std::optional<QString> personUid);
    // The invited circle's records and pictures, then the pull hook; the engine stays keyless.
    // A failure gives back what came in and forgets the join's local values before it passes on.
    QCoro::Task<void> pullInvited(SyncKeys keys);
    void reloadMergeQuestions();
    void runMergeCheck();
    void migrateMarks();
    void setName(const QString &value);
    void setMembers(QList<std::shared_ptr<FamilyMember>> value);
    void setDevices(QList<std::shared_ptr<FamilyDevice>> value);
    void setSelfMemberUid(const std::optional<QString> &value);
    void setSelfPersonId(const std::optional<qint64> &value);
    void setSyncing(bool value);
    void setLastError(const std::optional<QString> &value);

    DataStore *m_store = nullptr;
    SyncState *m_state = nullptr;
    SyncEngine *m_engine = nullptr;
    RecordSyncSource *m_base = nullptr;
    AppDefaults *m_defaults = nullptr;
    std::shared_ptr<FamilyVault> m_vault;
    std::shared_ptr<DeviceKeys> m_deviceKeys;
    QString m_device;
    std::function<double()> m_rotateDelay;
    std::function<qint64()> m_clock;
    std::optional<QUrl> m_relayBase;
    QString m_relayProblem;
    QNetworkAccessManager *m_session = nullptr;
    std::function<SyncDeviceInfo()> m_deviceInfo;
    Hooks m_hooks;
    FamilyCircleLink *m_link = nullptr;
    QPointer<SyncEngine> m_personal;
    AsyncLock m_lock;

    std::unique_ptr<FamilyLocal> m_local;
    std::unique_ptr<FamilyMoves> m_moves;
    std::unique_ptr<FamilyMerges> m_merges;
    std::unique_ptr<FamilyRekeyHost> m_rekeyHost;
    std::unique_ptr<CircleRekeyer> m_rekeyer;

    QString m_name;
    QList<std::shared_ptr<FamilyMember>> m_members;
    QList<std::shared_ptr<FamilyDevice>> m_devices;
    std::optional<QString> m_selfMemberUid;
    std::optional<qint64> m_selfPersonId;
    bool m_removed = false;
    QString m_removedFrom;
    bool m_syncing = false;
    std::optional<QString> m_lastError;
    bool m_marksMigrated = false;
};
