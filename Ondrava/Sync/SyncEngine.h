#pragma once

#include "AppliedPace.h"
#include "AsyncLock.h"
#include "BatchEnvelope.h"
#include "DeviceKeys.h"
#include "DeviceTrust.h"
#include "FamilyCircleLink.h"
#include "FamilyVault.h"
#include "LinkPairing.h"
#include "CancelToken.h"
#include "RelayClient.h"
#include "ScopedSyncSource.h"
#include "SyncKeys.h"
#include "SyncMerger.h"
#include "SyncDevice.h"
#include "SyncEnginePair.h"
#include "SyncOp.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class AppDefaults;
class CircleRekeyer;
class CircleRekeyHost;
class QNetworkAccessManager;
class SyncDataSource;
class SyncPassWriter;
class SyncState;

// A step of the sync that failed for a reason of its own (not the relay's): the text is
// what the user sees.
class SyncFailure : public std::runtime_error
{
public:
    explicit SyncFailure(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Keeps one circle's records equal on all its devices through the relay: captures local
// changes into the outbox, pushes them in sealed batches, pulls and applies the others'
// batches, and keeps the roster state the screens show. One object per circle, never rebuilt.
class SyncEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(QString progress READ progress NOTIFY progressChanged)
    // A key change left this device out of the circle.
    Q_PROPERTY(bool cutOff READ cutOff NOTIFY rosterStateChanged)

public:
    struct Deps
    {
        SyncDataSource *source = nullptr;
        SyncState *state = nullptr;
        std::shared_ptr<SyncSecretStore> secrets;
        // Holds the secret of a circle whose deletion the relay has not confirmed yet.
        std::shared_ptr<SyncSecretStore> pendingDeletion;
        QString device;
        // None when no relay is configured; `relayProblem` then says why.
        std::optional<QUrl> relayBase;
        QString relayProblem;
        QNetworkAccessManager *session = nullptr;
        CircleKind kind = CircleKind::personal;
        AppDefaults *defaults = nullptr;
        // Milliseconds since 1970; the wall clock unless a test injects one.
        std::function<qint64()> clock;
        // The pause between relay retries; a timer unless a test injects one.
        RelayClient::Sleep sleep;
        // How this device describes itself; the system's description unless given.
        std::function<SyncDeviceInfo()> deviceInfo;
        // This device's key; shared with the family circle.
        std::shared_ptr<DeviceKeys> deviceKeys;
        // Where the circles left behind are remembered.
        std::shared_ptr<FamilyVault> vault;
        // Where this engine finds the other circle's; none for an engine on its own.
        SyncEnginePair *pair = nullptr;
        // Where the personal engine finds family sharing; none for the family engine.
        FamilyCircleLink *family = nullptr;
        // Of its own batches only key changes are read back (the family circle's engine).
        bool ignoresOwnBatches = false;
    };

    struct Diagnostics
    {
        QList<QPair<QString, qint64>> outbox;
        QList<QPair<QString, qint64>> records;
        qint64 batches = 0;
        qint64 waitingRefs = 0;
        qint64 missingImages = 0;
        qint64 unreadableOutbox = 0;
        qint64 tooLargeImages = 0;
        friend bool operator==(const Diagnostics &, const Diagnostics &) = default;
    };

    explicit SyncEngine(Deps deps, QObject *parent = nullptr);
    ~SyncEngine() override;

    // This device's id in a circle: the state's "sync.device", else the defaults', else new.
    static QString deviceId(AppDefaults &defaults, SyncState *state);
    // PrettyHostname or the host name, the product name, "linux" and the application version.
    static SyncDeviceInfo systemDeviceInfo();

    bool isEnabled() const { return m_isEnabled; }
    bool isSyncing() const { return m_isSyncing; }
    QDateTime lastSync() const { return m_lastSync; }
    QString lastError() const { return m_lastError; }
    int pendingCount() const { return m_pendingCount; }
    QString progress() const { return m_progress; }
    QString removedBy() const { return m_removedBy; }
    // That removal had this device erase its records.
    bool removalErased() const { return m_removalErased; }
    bool downloadingImages() const { return m_downloadingImages; }
    // The device list: this device, then the other devices of the circle, latest seen first.
    QList<SyncPeer> peers() const { return m_peers; }
    // Removals under way, and the text of each one's last failed attempt.
    QStringList pendingRemovals() const;
    QHash<QString, QString> removalErrors() const { return m_removalErrors; }
    // Peers that cannot receive a new circle key: without a roster entry, or whose entry
    // carries no public key. A key change leaves them out.
    QList<SyncPeer> unregisteredPeers() const;
    std::shared_ptr<DeviceKeys> deviceKeys() const { return m_deps.deviceKeys; }
    // False while a change of the circle key is not finished: no link is answered then.
    bool isSettled() const;
    SyncDeviceInfo selfInfo() const { return m_selfInfo; }
    // The ids this device had before it renewed its id: its own old entries in the list.
    QSet<QString> formerDeviceIds() const;
    bool keyringUnavailable() const { return m_keyringUnavailable; }
    std::optional<SyncKeys> keys() const { return m_keys; }
    QString device() const { return m_device; }
    // This device as a pairing shows it to the other side; none while its signing key cannot
    // be read.
    std::optional<DeviceAnchor> ownAnchor() const;
    // Where this circle's relay is, and the session its requests go through.
    std::optional<QUrl> relayBase() const { return m_deps.relayBase; }
    QNetworkAccessManager *session() const { return m_deps.session; }
    CircleKind kind() const { return m_deps.kind; }
    SyncState &state() const { return *m_deps.state; }
    bool isApplying() const { return m_applying; }

    int batchSize = 200;
    // Pause before a sync after a local change.
    int debounceMs = 3000;
    // How long a capture reads records before the event loop runs again.
    std::chrono::milliseconds captureSlice{12};

    // The pass: push, pull, import; never throws, a failure lands in `lastError`.
    QCoro::Task<void> syncNow();
    // The circle's keys, read from a keyring that may wait on the desktop unless read already;
    // false while it cannot be read. Only after it does `isEnabled` say whether this device is
    // in the circle. Never throws.
    QCoro::Task<bool> readKeys();
    // Turns sync on in a new circle (new random secret) or the given one. False when the
    // keyring refused: nothing is enabled over a secret that is only locked away. A device
    // takes writes from itself and, when given, the device that let it in (others it learns
    // from that one); in the circle it is in already it keeps whom it knows.
    QCoro::Task<bool> enable(std::optional<SyncKeys> keys = std::nullopt, bool leavePrevious = false,
                             std::optional<DeviceAnchor> anchor = std::nullopt);
    // Joins a circle: `merge` keeps this device's records and merges them in; otherwise
    // they are erased and replaced by the circle's.
    QCoro::Task<bool> join(SyncKeys keys, bool merge, std::optional<DeviceAnchor> anchor = std::nullopt);

    // The devices this device takes writes from, kept across changes of the circle key.
    DeviceTrust &trust() { return *m_trust; }
    // Lets a device in by the signing key its pairing showed, and tells the circle: the
    // newcomer's entry and every other this device holds, so it can read their writes from
    // this device's word. False without a list, for this device, for a device removed from
    // it, or for a key other than the one pinned.
    bool admit(const QString &device, const QByteArray &signingKey, const QString &name);
    // Stops believing a listed device and tells the circle, in this device's name, ahead of the
    // key change that leaves it out. False for this device or one not listed.
    bool withdraw(const QString &device, bool wipe);
    // Starts whom this device believes over: itself, the device that let it in, and devices it
    // knows from elsewhere (its own devices, for the family circle). False without its own keys.
    bool beginTrust(const std::optional<DeviceAnchor> &anchor, const QList<TrustedDevice> &alsoTrusted = {});
    // The family member this device belongs to, told to the circle: only once, for good.
    // False for another circle, without a list, or when bound to another member already.
    bool bindOwnMember(const QString &member);
    // This device's word that a listed device of its own user belongs to `member`, this
    // device's own member: bound here when it had none and told to the circle.
    bool vouchForMember(const QString &device, const QString &member);
    // The member a listed device is bound to; empty when none.
    QString memberOf(const QString &device);
    // The account's signing key (the public half of the password's): a device it let in by a
    // signature of the password is believed like one a device of the circle let in.
    void setAccountKey(const QByteArray &signPublic);
    // This device was let in by the password: its own entry goes out signed by the account's
    // key too, so the devices of the circle take its writes. False without its own keys.
    bool admitByAccount(const QByteArray &signSeed);
    // What the last pulls found wrong with the devices' logs: a batch missing, repeated,
    // split or forged. Empty when nothing was; kept until acknowledged, with the outdated writers.
    QString integrityAlert() const;
    Q_INVOKABLE void acknowledgeIntegrityAlert();
    // Names of devices seen writing batches of the format before devices signed them.
    QStringList outdatedWriters() const;
    // Names of listed devices whose latest batch was of the version before batches named what
    // their writer had taken of the others' logs: their writes count, but they cannot tell what
    // the relay keeps from them, and they follow a split circle's first key change.
    QStringList olderWriters() const;
    // This device kept its circle from before devices signed: the others must be let in again.
    bool needsRepairing() const;
    // Sync off: forgets the secret and empties the bookkeeping; records stay.
    QCoro::Task<void> turnOff(bool sendLast);
    // Deletes the circle at the relay, then turns off. A relay failure keeps the circle's
    // secret in the keyring so that later starts retry; true when gone.
    QCoro::Task<bool> deleteCircle();
    // Retries deleting a circle whose deletion the relay has not confirmed yet.
    QCoro::Task<void> retryPendingDeletion();

    // Hands this circle's secret to the new device of a scanned request, then syncs for up
    // to a minute until the new device shows up. Only after the user accepted the request.
    QCoro::Task<LinkSendResult> admitDevice(LinkRequest request);
    // The device name others see: trimmed, at most 40 characters, kept in "sync.deviceName";
    // empty goes back to the computer's name.
    Q_INVOKABLE void renameDevice(const QString &name);
    // Replaces keys and stored secret, keeping the bookkeeping; none turns sync off here.
    void installKeys(std::optional<SyncKeys> keys);
    QCoro::Task<void> pullWithKeys(std::optional<SyncKeys> keys);

    // The store saved: sync soon, unless the write was an engine's own.
    void onLocalChange();
    // Personal sync on, or the family circle that follows its passes.
    bool wantsSync() const;
    void scheduleSync(int delayMs);
    // Syncs a second after the network comes back; nothing where the system reports no
    // network state. The network is watched from the moment this circle or the partner's (the
    // family's, which follows this engine's passes) is on.
    void startPathMonitor();
    bool watchesNetwork() const { return m_pathMonitor; }
    void pathChanged(bool online);

    // Throws SyncFailure when the store or the bookkeeping could not be read or written.
    // `settleFamilyLeave`: a family leave waiting for this capture is settled by it.
    QList<SyncOp> captureLocalChanges(bool settleFamilyLeave = true);
    // The same a slice at a time with the event loop running between slices: each slice is
    // stamped, queued and written as it is read, in a transaction of its own, and `captured`
    // (when given) runs after each slice that queued ops (a push of the outbox). Gives how
    // many ops it queued. What a stopped capture wrote stays; the next one goes on from there.
    using PartCaptured = std::function<QCoro::Task<void>()>;
    QCoro::Task<qint64> captureLocalChangesInSteps(bool settleFamilyLeave = true, PartCaptured captured = {});
    QCoro::Task<void> push(SyncKeys keys);
    // Sees each pulled batch's ops before they are merged and returns those to merge.
    using OpsHook = std::function<QList<SyncOp>(const QList<SyncOp> &)>;
    QCoro::Task<QSet<QString>> pull(SyncKeys keys, bool captureFirst, OpsHook hook = {});
    // One batch of just these ops into the circle of `keys`, marked seen here.
    QCoro::Task<void> uploadOps(QList<SyncOp> ops, SyncKeys keys);
    // The batch that closes the circle of `keys` on the relay (a key change), left unseen so
    // the next pull reads it in its place in the log: its id on the relay and its bytes. Throws
    // the relay's 409 when the circle was closed already.
    struct Closing
    {
        QString id;
        QByteArray envelope;
    };
    QCoro::Task<Closing> uploadClosing(QList<SyncOp> ops, SyncKeys keys);
    // This device's log in the circle `circleId`: its chain and the number of its last batch.
    std::optional<std::pair<QByteArray, quint64>> ownHead(const QString &circleId) const;
    // A device the relay kept from this device's key change: it is still writing into the circle
    // this device left.
    void noteKeyChangeKeptFrom(const QString &device);
    // The relay showed two key changes of one circle: the devices go on in one circle by the rule
    // they all compute alike.
    void noteSplit();
    // The cloud account holds a newer circle key than this device's, and the relay shows no key
    // change to it; `password`: typing the account's password brings the new key.
    void noteAccountKeyAhead(bool password);
    // How long another listed device of the personal circle may say nothing while the circle
    // goes on before this device says so (its heartbeat goes out at half that).
    std::chrono::milliseconds silenceAlert{std::chrono::hours(24)};
    // Empties the circle's bookkeeping (the roster too unless kept); keys, device id and
    // clock stay, so the next capture queues every record again.
    void resetBookkeeping(bool keepRoster);
    // Switches this engine to another device id; queued ops follow it, the clock goes on.
    void changeDeviceId(const QString &id);
    // This device takes a fresh id that no device of the circle uses (its old one was removed).
    QCoro::Task<void> renewDeviceId();
    // Fields added to the records after devices had synced them: the shadow's value is put
    // into the store once per bookkeeping database, so the next capture does not send an
    // empty value over it.
    void adoptShadowFields();
    // The last update before leaving: records the departure and pushes the outbox within
    // `within`; false when it did not reach the relay in time. Never waits without keys.
    QCoro::Task<bool> flushBeforeLeaving(std::chrono::milliseconds within);
    // Erases this device's records while staying in the circle: the deletions reach every
    // device with the next pass. False when the records could not be erased.
    QCoro::Task<bool> eraseEverywhere();
    // Runs `operation` with a token that is cancelled after `within`: true when it returned
    // in time, false when it failed or was cut off.
    static QCoro::Task<bool> withTimeLimit(std::function<QCoro::Task<void>(CancelToken)> operation,
                                           std::chrono::milliseconds within);
    // Hashes of every picture the records refer to, waiting references included; sorted.
    QCoro::Task<QStringList> imageHashes();
    // Makes a picture of a left circle this circle's: true when it is stored here (then
    // marked for upload) or could be fetched from the left circle and checked.
    QCoro::Task<bool> carryBlob(SyncKeys left, QString hash);
    // The pictures that ops carried in from a left circle name and this device lacks, fetched
    // from that circle and marked for upload here; failures are left to later passes.
    QCoro::Task<void> carryBlobsOf(SyncKeys left, QList<SyncBatch> batches);
    std::optional<QString> nextStamp();
    std::unique_ptr<RelayClient> relayFor(const SyncKeys &keys) const;
    // The personal circle's re-keyer; none for the family engine or without a vault.
    CircleRekeyer *rekeyer() const { return m_rekeyer.get(); }

    // Removes another device from the circle: marks it removed in the roster and changes
    // the circle key for the devices that stay. Throws SyncRemovalError, relay and store
    // failures; a failed removal stays pending and later passes finish it.
    QCoro::Task<void> removeDevice(QString device, bool wipe);
    QCoro::Task<void> rotateForRemoval(QString device);
    // This device was left out of a key change.
    QCoro::Task<void> handleExclusion();
    std::optional<SyncDevice> removalRecordOfSelf();
    QCoro::Task<void> applyRemovalOfSelf(SyncDevice record);
    void applyCutOff();
    bool cutOff() const;
    // Applies one batch's ops; throws SyncFailure when the bookkeeping failed.
    QSet<QString> applyBatchOps(const QList<SyncOp> &ops, const QString &batchDevice);
    // Brings ops of a left circle (or queued when the circle changed) into this one: each op
    // not seen here yet is merged by its own stamp and queued for upload, a batch at a time,
    // except ops stamped no later than `after` and those of `excluded` or of devices removed
    // before them. Throws SyncFailure when the bookkeeping failed.
    void carryOps(const QList<SyncBatch> &batches, const QString &after, const std::optional<QString> &excluded);
    QCoro::Task<void> announce(RelayClient &relay, SyncKeys keys, CancelToken cancel = {});
    // Pictures: uploads what the shadow refers to and the relay lacks (a blob the relay
    // refuses as too large is set aside and counted), downloads what records wait for.
    QCoro::Task<void> uploadPendingBlobs(RelayClient &relay, SyncKeys keys);
    QCoro::Task<void> downloadMissingImages(SyncKeys keys);
    QCoro::Task<void> downloadImagesIfIdle(SyncKeys keys);
    // The pictures records name that this device cannot read; the records are read off this
    // thread.
    QCoro::Task<QStringList> missingImageHashes();
    // Of these hashes, the well-formed ones of pictures this device cannot read; sorted.
    QStringList lackedImages(const QSet<QString> &hashes);
    void refreshState();
    // Devices whose removal is still under way: requested here, carried out but not yet
    // confirmed, or to be done again after a lost key change.
    QSet<QString> removalsInProgress();
    QSet<QString> ownUnconfirmedRemovals();
    // Keeps in "roster.removeWipe" only the devices whose removal is still going on.
    void pruneRemoveWipe();
    void refreshOwnRosterEntry();
    void acknowledgeRemoval();
    // Takes the user's devices whose personal removal finished out of the family circle
    // ("roster.familyRemovals"); never throws, a failed one stays listed.
    QCoro::Task<void> finishFamilyRemovals();

    static Diagnostics diagnosticsOf(SyncState &state);
    // The figures as a job for a worker thread: it reads the database through a connection
    // of its own, and any sealed row's key from the keyring there. A database in memory has
    // no second connection: its figures are taken now.
    std::function<Diagnostics()> diagnosticsJob();
    static QString entityDisplayName(const QString &entity);
    static QString errorMessage(std::exception_ptr error);
    static bool isTransientFailure(std::exception_ptr error);
    static QString keyringUnavailableText();
    // This device's own keys went missing from the keyring: the circle no longer takes its
    // writes, and only pairing again lets it back in.
    static QString keysLostText();
    // Why this device's own keys cannot be had: lost, or the keyring locked.
    QString deviceKeysProblem() const;
    bool deviceKeysLost() const;
    // The user's answer to lost keys: new keys for what is missing, and this device out of its
    // circles here (records stay) under a new id, ready to be connected again like a new device.
    QCoro::Task<bool> pairAgain();

signals:
    void isEnabledChanged();
    void isSyncingChanged();
    void lastSyncChanged();
    void lastErrorChanged();
    void pendingCountChanged();
    void progressChanged();
    void rosterStateChanged();
    void peersChanged();
    void downloadingImagesChanged();
    void integrityAlertChanged();
    // The entities a pull changed.
    void remoteChanges(const QSet<QString> &entities);
    // The circle's keys changed (joined, rotated, left).
    void keysChanged();
    // A pass of a circle this device is in has ended, well or not.
    void passEnded();

private:
    QCoro::Task<void> runPass();
    // What a capture runs after each slice to send its ops on to the relay of `keys`.
    PartCaptured streamingTo(const SyncKeys &keys);
    // What every capture does first; false while sync is off.
    // `shared`: the repeated uids found already, off this thread.
    bool prepareCapture(const QHash<QString, QStringList> *shared = nullptr);
    // Diffs a snapshot into the outbox and settles what follows a capture.
    QList<SyncOp> captureFrom(const SyncLocalSnapshot &snapshot, bool settleFamilyLeave);
    QList<SyncOp> settleCapture(const std::optional<QList<SyncOp>> &ops, const QList<SyncChange> &fixups,
                                bool settleFamilyLeave);
    QCoro::Task<void> runFamilySteps();
    bool familyEnabled() const;
    // Family sharing, once it is made; none before and after.
    FamilyCircleLink::Side *familySide() const { return m_deps.family ? m_deps.family->side() : nullptr; }
    // The other circle's engine, whose store writes count as this engine's own.
    SyncEngine *partner() const { return m_deps.pair ? m_deps.pair->otherThan(*this) : nullptr; }
    QCoro::Task<void> watchForNewDevice(int withinMs, int everyMs);
    // `wholeBatches`: only full batches go, the rest waits for more.
    QCoro::Task<void> compactShadow();
    QCoro::Task<void> pushOutbox(RelayClient &relay, SyncKeys keys, CancelToken cancel = {}, bool wholeBatches = false);
    QCoro::Task<bool> sendLastUpdate(std::optional<QString> unlessCircle, std::chrono::milliseconds within);
    void recordDeparture();
    void forgetCircle();
    void clearRosterKeys(bool alsoPhrase);
    // Sets the keys from the secret store; false when the keyring refused. A keyring that
    // may wait on the desktop is read off the GUI thread, before the first use.
    bool loadKeys();
    QCoro::Task<bool> ensureKeys();
    // The keyring answers a read and takes a write (of what it already holds).
    QCoro::Task<bool> keyringWorks();
    QCoro::Task<bool> saveSecret(std::optional<QByteArray> secret);
    bool applyLoaded(const SyncSecretStore::Loaded &loaded);
    void setKeys(std::optional<SyncKeys> keys);
    void resetLocal();
    void adoptCircle(const SyncKeys &keys);
    void setEnabled(bool value);
    void setSyncing(bool value);
    void setLastSync(const QDateTime &value);
    void setLastError(const QString &value);
    void setPendingCount(qint64 value);
    void setProgress(const QString &value);
    void recountPending();
    qint64 now() const;
    QCoro::Task<void> performRemoval(QString device);
    bool removalSettledByWinner(const QString &device);
    SyncDevice placeholderDevice(const QString &device);
    void markRemovalPending(const QString &device, bool wipe);
    QStringList rosterList(const QString &key) const;
    void setRosterList(const QString &key, QStringList ids);
    SyncDeviceInfo currentDeviceInfo() const;
    // This device's log in each circle: sealed and signed one batch after another; a batch
    // whose upload did not finish is sent again as it was before anything newer.
    QCoro::Task<SealedBatch> sealNext(SyncKeys keys, QList<SyncOp> ops);
    QCoro::Task<void> confirmSealed(SyncKeys keys, SealedBatch batch);
    // Writes the bookkeeping on the writer's thread while a capture holds one (its push goes on
    // between its slices), else here; gives what `work` gave.
    QCoro::Task<bool> writeBookkeeping(std::function<bool(SyncState &)> work);
    QCoro::Task<void> flushPendingBatch(RelayClient &relay, SyncKeys keys, CancelToken cancel);
    QCoro::Task<QString> uploadBatch(RelayClient &relay, SyncKeys keys, QList<SyncOp> ops, CancelToken cancel = {},
                                     bool close = false, QByteArray *envelope = nullptr);
    // When this device last wrote a batch into its current circle; 0 before it did.
    qint64 lastWrittenAt() const;
    // When each other device's latest batch in this circle was written, as far as it was taken.
    QHash<QString, qint64> heardTimes() const;
    void noteHeard(const OpenedBatch &batch);
    // Tells, once each, of the listed devices gone silent while the circle went on.
    void checkSilence();

    std::optional<TrustedDevice> selfTrust();
    void startLegacyTrust();
    // An author not known yet whose batch carries its own entry signed by the account's key.
    bool admitByAccountSignature(const OpenedBatch &opened);
    // This device took a new id: its own key says so, and the old id ends.
    void tellRenamed(const QString &former);
    // An author not known yet who is a listed device under the id it had before.
    bool admitRenamed(const OpenedBatch &opened);
    SyncOp trustOp(const TrustedDevice &device, const QString &hlc) const;
    bool queueTrust(const QList<TrustedDevice> &devices);
    // Queues this device's own entry once per circle.
    bool tellOwnKeys();
    bool applyTrustOp(const SyncOp &op, const QString &author);
    // Whether `author`'s word binds `device`, which has no member yet, to `member`.
    bool mayBind(const QString &device, const QString &member, const QString &author);
    std::optional<QString> listedDevice(const SyncOp &op);
    // Drops what an op of the device list may not say; false when nothing is left of it.
    bool acceptDeviceListOp(SyncOp &op, const QString &author, bool *trustChanged);
    // The ops of a batch its author may write, its trust records applied.
    QList<SyncOp> authoredOps(const OpenedBatch &opened, bool *trustChanged);

    enum class IntegrityProblem { missing, replayed, forked, forged, keyChangeKept, accountAhead, accountAheadLinked, silent, split };
    enum class ChainVerdict { next, duplicate, replayed, forked, gap };
    // `deferBehind`: set aside behind what the same device wrote before and waits already.
    enum class BatchVerdict { apply, applyOwn, defer, deferBehind, drop };
    void raiseAlert(IntegrityProblem problem, const QString &device);
    void noteOutdatedWriter(const SyncBatch &batch);
    void noteWriterVersion(const OpenedBatch &batch);
    QString deviceLabel(const QString &device) const;
    ChainVerdict checkChain(const OpenedBatch &batch);
    void advanceChain(const OpenedBatch &batch);
    // The number and hash of the latest batch taken from `device`'s `chain` in this circle.
    std::optional<std::pair<quint64, QByteArray>> chainRecord(const QString &device, const QByteArray &chain) const;
    // What this device has taken of every other listed device's logs in this circle.
    QList<ChainHead> chainView() const;
    // Tells what a batch's writer had taken that this device was never given, or got in
    // another version.
    void checkView(const OpenedBatch &batch);
    BatchVerdict judge(const OpenedBatch &opened);
    // Batches of devices not known yet: (batch id, device), read again once they are.
    QList<QPair<QString, QString>> deferredBatches() const;
    void setDeferredBatches(const QList<QPair<QString, QString>> &batches);
    // One fetched batch, judged and applied with its bookkeeping (a large batch of records in
    // steps); true when it changed whom this device believes.
    QCoro::Task<bool> takeBatch(QString id, QByteArray bytes, SyncKeys keys, OpsHook hook, QSet<QString> &changed);
    // One turn of the event loop, then more while `folding` says a log is being folded, for at
    // most ten seconds; throws CancelledError once the engine is gone.
    QCoro::Task<void> breatheWhileFolding(std::function<bool()> folding);
    QCoro::Task<void> takeDeferred(RelayClient &relay, const SyncKeys &keys, const OpsHook &hook,
                                   QSet<QString> &changed);

    Deps m_deps;
    std::unique_ptr<SyncMerger> m_merger;
    QString m_device;
    std::optional<SyncKeys> m_keys;
    AsyncLock m_lock;
    QTimer m_debounce;

    bool m_isEnabled = false;
    bool m_isSyncing = false;
    QDateTime m_lastSync;
    QString m_lastError;
    int m_pendingCount = 0;
    QString m_progress;
    QString m_removedBy;
    bool m_removalErased = false;
    QSet<QString> m_pendingRemovals;
    bool m_cutOff = false;
    QList<SyncPeer> m_peers;
    SyncDeviceInfo m_selfInfo;
    bool m_keyringUnavailable = false;
    bool m_keysPending = false;
    bool m_applying = false;
    // How long pulled pieces take here: each is sized to a few milliseconds.
    AppliedPace m_appliedPace;
    bool m_rerun = false;
    bool m_carried = false;
    // The writer of the capture under way, over a file.
    std::weak_ptr<SyncPassWriter> m_passWriter;
    // A capture of this pass went through a large store: its freed memory goes back after it.
    bool m_largeCapture = false;
    bool m_downloadingImages = false;
    bool m_pathMonitor = false;
    bool m_pathMonitorWaits = false;
    qint64 m_unreadableOutbox = 0;
    CancelToken m_watch;
    QHash<QString, QString> m_removalErrors;
    std::unique_ptr<CircleRekeyHost> m_rekeyHost;
    std::unique_ptr<CircleRekeyer> m_rekeyer;
    std::unique_ptr<DeviceTrust> m_trust;
    bool m_joining = false;
    // How long the device last told as silent has been (for its text).
    int m_silentDays = 1;
};

// Why a device could not be removed; the text is what the user sees.
class SyncRemovalError : public SyncFailure
{
public:
    enum class Kind { cannotRemoveSelf, notEnabled, keyUpdating };
    explicit SyncRemovalError(Kind kind);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// "设备 " and the first four characters of the id in upper case when the device has no name.
QString displayName(const SyncPeer &peer);
