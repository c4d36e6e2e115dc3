#pragma once

#include "FamilyVault.h"
#include "SyncKeys.h"
#include "SyncOp.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class SyncEngine;

// A change of circle key as other devices read it: the new circle and its secret sealed for
// every device that stays, published as one op of entity "rekey" in the circle being left.
struct Rekey
{
    QString h;
    QString newCircle;
    QHash<QString, QString> sealed; // device id -> sealed key box text
    std::optional<QString> removed;
    QString author; // the device whose signed batch carried it
    // The circle it leaves; none from a version before it said so (the circle it was read in).
    std::optional<QString> leaves;
    // The SHA-256 of what it says (hex), whoever passes it on: of two key changes of one circle
    // the lower one is every device's, whatever order the relay showed them in.
    QString rank;

    // None unless the op is a well-formed "rekey" (new circle of 32 lower-case hex digits;
    // box texts of a sensible size, others dropped).
    static std::optional<Rekey> parse(const SyncOp &op);
    friend bool operator==(const Rekey &, const Rekey &) = default;
};

// One circle this device has left, as remembered in the vault.
struct OldCircle
{
    QString k; // the left circle's secret, base64url
    qint64 at = 0;
    std::optional<QString> cursor;
    std::optional<QString> winH;
    std::optional<QString> winC;
    std::optional<QString> myH;
    std::optional<QString> myRemoved;
    std::optional<QString> pending;
    QStringList blobs;
    bool confirmed = false;
    std::optional<QString> myC;
    std::optional<QString> winRemoved;
    std::optional<QString> redo;
    // This device's key change that closed the circle: its batch's id on the relay and its
    // bytes (base64url), to send again to a device the relay kept it from.
    std::optional<QString> myId;
    std::optional<QString> myBatch;
    // The winner's rank; none for a winner recorded by a version before ranks.
    std::optional<QString> winRank;
    // The stamp by which this device's own key change had written its records into the circle
    // it made (what came after is its own later writing).
    std::optional<QString> myEnd;
    // A circle left for the winner of a split: only this device's own writes in it are carried.
    bool mine = false;
    // Two key changes were found in this circle, and the user was told.
    bool split = false;
    // The winning key change as an outbox row, and the circles of losing ones it was taken into.
    std::optional<QString> winOp;
    QStringList crossed;

    std::optional<SyncKeys> keys() const;
    QString circleId() const;
    static OldCircle fresh(const QByteArray &secret, qint64 now, std::optional<QString> cursor);
    friend bool operator==(const OldCircle &, const OldCircle &) = default;
};

// The list of left circles of one circle kind ("personal.oldCircles" or "oldCircles"),
// entries expiring after 30 days. While the vault cannot be read the list is `unavailable`:
// it reads as empty and nothing is written over what is stored.
class OldCircles
{
public:
    static constexpr qint64 lifetimeMs = 2592000000;

    OldCircles(std::shared_ptr<FamilyVault> vault, QString key, std::function<qint64()> clock);
    // Waits for the writes still queued.
    ~OldCircles();

    // Keyring calls can wait on an unlock prompt, so they run on a writer thread of the
    // list's own, one at a time and in the order asked. The first read can be made there
    // ahead of time; a read before it, or while the vault is locked, asks the vault here.
    QCoro::Task<void> preload();
    QList<OldCircle> all();
    std::optional<OldCircle> find(const QString &circleId);
    // False when the vault refused or could not be read first.
    QCoro::Task<bool> store(QList<OldCircle> list);
    QCoro::Task<bool> update(OldCircle entry);
    // Empties the list; the write queues behind the others and nothing waits for it.
    void clear();
    // The same, waiting here: every queued write lands first.
    bool save(const QList<OldCircle> &list);
    bool put(const OldCircle &entry);
    // True once a read found the vault locked; cleared by the next readable load.
    bool unavailable();
    // The list has been read (or written) in this process: `all` asks no keyring.
    bool isLoaded() const { return m_cache.has_value(); }

    static QByteArray encode(const QList<OldCircle> &list);
    static std::optional<QList<OldCircle>> decode(const QByteArray &bytes);

private:
    bool load();
    void adopt(const FamilyVault::Item &item);
    QList<OldCircle> replacing(const OldCircle &entry);
    QFuture<bool> queueWrite(const QList<OldCircle> &list);

    std::shared_ptr<FamilyVault> m_vault;
    QString m_key;
    std::function<qint64()> m_clock;
    std::optional<QList<OldCircle>> m_cache;
    bool m_unavailable = false;
    std::unique_ptr<QThreadPool> m_writer;
};

class CircleRekeyWatch
{
public:
    virtual ~CircleRekeyWatch() = default;
    virtual void observe(const SyncOp &op) = 0;
    virtual QCoro::Task<void> finish() = 0;
    virtual QCoro::Task<void> settle(std::optional<QString> circleId) = 0;
};

// What differs between the circles a re-keyer serves.
class CircleRekeyHost
{
public:
    virtual ~CircleRekeyHost() = default;
    // (device id, public key text) of every device that stays.
    virtual QList<QPair<QString, QString>> recipients(const std::optional<QString> &removed) = 0;
    virtual std::unique_ptr<CircleRekeyWatch> makeWatch() = 0;
    virtual QCoro::Task<void> wasExcluded(Rekey winner) = 0;
    virtual QCoro::Task<void> rotateForRemoval(QString device) = 0;
    virtual void clearPendingRotate() = 0;
    virtual void clearProvisional() = 0;
    virtual void rekeyDidFinish() = 0;
    virtual QCoro::Task<void> announceSelf(SyncKeys keys) = 0;
    virtual bool isProvisional() const = 0;
    [[noreturn]] virtual void throwBusy() = 0;
};

// The part of a circle's pass that changes its key: follows the winning re-key of a pull,
// keeps reading the circles it left for later re-keys, rotates the key on request and
// finishes what is left in the circles behind. Runs inside the engine's pass, never alone.
class CircleRekeyer
{
public:
    CircleRekeyer(SyncEngine &engine, std::unique_ptr<OldCircles> oldCircles,
                  std::function<std::optional<QByteArray>()> deviceKey, std::function<qint64()> clock, QByteArray label,
                  CircleRekeyHost &host);

    OldCircles &oldCircles() { return *m_oldCircles; }

    QCoro::Task<QSet<QString>> pull(SyncKeys keys, bool captureFirst, int depth);
    QCoro::Task<void> pullCurrent();
    QCoro::Task<void> follow(SyncKeys newKeys, int depth);
    QCoro::Task<void> drainOldCircles();
    QCoro::Task<void> redoRemoval(QString circleId);
    bool leadsHere(const QString &circleId);
    bool isSettled();

    // True once this device's key change is the circle's and this device is in it; false when
    // another device's came first on the relay and was followed instead (a removal is then
    // the caller's to make again there).
    QCoro::Task<bool> rotate(std::optional<QString> removed);
    QCoro::Task<void> flushPending();
    QCoro::Task<void> carryBlobs();
    QCoro::Task<void> reconcileRemovals(QSet<QString> queued);

    // The re-key op of a rotation: the new secret sealed for each recipient whose key works.
    static SyncOp makeRekeyOp(const SyncKeys &newKeys, const QList<QPair<QString, QString>> &recipients,
                              const std::optional<QString> &removed, const QString &hlc, const QString &device,
                              const QByteArray &label, const QString &leaving = {});

    // Re-key records of a pull: the winner, and how deep a chain of them is followed.
    static constexpr int maxDepth = 5;

private:
    QCoro::Task<void> applyRekeys(SyncKeys keys, QList<SyncOp> ops, int depth);
    // This device is in `lost`, which a split's earlier winner made: it is remembered as left
    // for the winner, with this device's own writes there to carry over.
    QCoro::Task<void> leaveForWinner(QString lost, OldCircle decided);
    // The winner of `circleId` goes into the circle of a losing key change this device can open,
    // so the devices there, which may never be shown the winner where it was made, follow it.
    QCoro::Task<void> crossInto(QString circleId, Rekey loser);
    void switchKeys(const SyncKeys &keys, bool keepRoster);
    struct LeftCircleRead
    {
        QList<SyncOp> rekeys;
        std::optional<QString> cursor;
        // The other ops, batch by batch, for carrying into the current circle.
        QList<SyncBatch> later;
        // Devices that wrote into the circle after this device's key change closed it without
        // having taken that change.
        QStringList keptFrom;
    };
    QCoro::Task<LeftCircleRead> downloadRekeyOps(SyncKeys keys, std::optional<QString> cursor,
                                                 std::optional<OldCircle> left = std::nullopt);
    // Sends this device's closing batch of a left circle again, for the devices kept from it.
    QCoro::Task<void> resendClosing(SyncKeys keys, QStringList keptFrom);
    std::optional<QString> currentCircle() const;
    bool isSuperseded(const QString &circleId);
    OldCircle freshEntry(const QByteArray &secret);

    SyncEngine &m_engine;
    std::unique_ptr<OldCircles> m_oldCircles;
    std::function<std::optional<QByteArray>()> m_deviceKey;
    std::function<qint64()> m_clock;
    QByteArray m_label;
    CircleRekeyHost &m_host;
    // The new circle of this device's own key change while it is read back.
    std::optional<QString> m_placing;
};
