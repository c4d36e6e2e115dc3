/*
 * Fakes for what the sync screens depend on, wired into a real SyncScreens. Getters return plain
 * fields that a test sets, while actions add a line to a list of calls and may change fields or
 * throw an exception set beforehand. The coroutines never suspend, so they have finished, or
 * failed, by the time the call returns. FakeScreens owns the fakes and passes their addresses on,
 * so it has to outlive the models that use its services.
 */
#pragma once

#include "TestClock.h"
#include "RelayClient.h"
#include "SyncAccount.h"
#include "SyncScreenEngine.h"
#include "SyncScreens.h"
#include "TestToasts.h"

#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <memory>

// The engine as the screens see it, with every field settable and every call recorded.
class FakeSyncEngine : public SyncScreenEngine
{
    Q_OBJECT

public:
    // Writing a field emits nothing. A test that needs the signal calls announce() afterwards.
    bool enabled = true;
    bool syncing = false;
    bool images = false;
    QString progressText;
    QString error;
    QString problem;
    // Null until set, which stands for never synced.
    QDateTime last;
    int pending = 0;
    bool isCutOff = false;
    QString trust;
    bool lostKeys = false;
    // What pairAgain answers: false as with a locked keyring.
    bool renews = true;
    SyncDeviceInfo self{QStringLiteral("书房的电脑"), QStringLiteral("ThinkPad X1"), QStringLiteral("linux"), QStringLiteral("1.0")};
    QSet<QString> former;
    QList<SyncPeer> peerList;
    QSet<QString> removing;
    QHash<QString, QString> errors;
    // An optional, so a test can take the keys away with reset().
    std::optional<SyncKeys> circle = SyncKeys::fromSecret(QByteArray(32, '\x01'));
    QList<SyncPeer> outdated;
    // Whom each device let in, as admittedBy answers.
    QHash<QString, QList<SyncPeer>> admitted;
    bool localData = false;
    SyncEngine::Diagnostics snapshot;
    // Counts jobs when they are asked for, whether or not they have run yet.
    int snapshots = 0;

    // One line a call, in order, with arguments after the name and flags as 1 or 0: "remove target
    // 1" is a removal with wiping.
    QStringList calls;
    // What removeDevice throws; none succeeds.
    std::exception_ptr removalFailure;
    LinkSendResult linkResult{LinkSendResult::sent, {}};
    // The error a join leaves behind.
    QString joinError;

    bool isEnabled() const override { return enabled; }
    bool isSyncing() const override { return syncing; }
    bool downloadingImages() const override { return images; }
    QString progress() const override { return progressText; }
    QString lastError() const override { return error; }
    QString standingProblem() const override { return problem; }
    QDateTime lastSync() const override { return last; }
    int pendingCount() const override { return pending; }
    bool cutOff() const override { return isCutOff; }
    QString trustNotice() const override { return trust; }
    void dismissTrustNotice() override
    {
        // Cleared before the signal, so a listener that reads the notice in its handler finds it
        // empty.
        trust.clear();
        emit changed();
    }
    bool keysLost() const override { return lostKeys; }
    QCoro::Task<bool> pairAgain() override
    {
        // Recorded even when the answer is false. Only a true answer changes the state, and all of
        // it is changed before the signal goes out.
        calls << QStringLiteral("pairAgain");
        if (renews) {
            lostKeys = false;
            enabled = false;
            emit changed();
        }
        co_return renews;
    }
    SyncDeviceInfo selfInfo() const override { return self; }
    QSet<QString> formerDeviceIds() const override { return former; }
    QList<SyncPeer> peers() const override { return peerList; }
    QSet<QString> pendingRemovals() const override { return removing; }
    QHash<QString, QString> removalErrors() const override { return errors; }
    std::optional<SyncKeys> keys() const override { return circle; }
    QList<SyncPeer> outdatedPeers() const override { return outdated; }
    // An id without an entry gives an empty list.
    QList<SyncPeer> admittedBy(const QString &id) const override { return admitted.value(id); }
    bool hasLocalData() const override { return localData; }
    // Runs inside every snapshot job, on the job's thread.
    std::function<void()> duringSnapshot;
    // Counts the jobs asked for; each carries the snapshot as it was then.
    std::function<SyncEngine::Diagnostics()> diagnosticsJob() override
    {
        ++snapshots;
        // Both the figures and the hook are copied into the job, so the worker touches no field of
        // the fake and later changes by the test do not reach it.
        return [copy = snapshot, during = duringSnapshot] {
            // Calling an empty std::function throws, so the hook is tested first.
            if (during)
                during();
            return copy;
        };
    }

    QCoro::Task<void> syncNow() override
    {
        calls << QStringLiteral("syncNow");
        co_return;
    }
    void scheduleSync(int delayMs) override { calls << QStringLiteral("schedule %1").arg(delayMs); }
    void startPathMonitor() override { calls << QStringLiteral("pathMonitor"); }
    QCoro::Task<void> turnOff(bool sendLast) override
    {
        calls << QStringLiteral("turnOff %1").arg(sendLast);
        // Set before the signal, so listeners already see sync as off.
        enabled = false;
        emit changed();
        co_return;
    }
    QCoro::Task<LinkSendResult> sendLink(LinkRequest request) override
    {
        calls << QStringLiteral("sendLink %1").arg(request.deviceName);
        co_return linkResult;
    }
    void renameDevice(const QString &name) override { calls << QStringLiteral("rename [%1]").arg(name); }
    // The id is taken by value: a coroutine's frame keeps its own copy, while a reference could
    // outlive its string.
    QCoro::Task<void> removeDevice(QString id, bool wipe) override
    {
        // Recorded before the throw, so failed attempts are counted too. The exception is kept in
        // the task and comes out where that is awaited.
        calls << QStringLiteral("remove %1 %2").arg(id).arg(wipe);
        if (removalFailure)
            std::rethrow_exception(removalFailure);
        co_return;
    }
    void importSecrets() override { calls << QStringLiteral("importSecrets"); }

    void announce() { emit changed(); }
};

class FakeAccount : public SyncAccount
{
    Q_OBJECT

public:
    QString signedIn;
    QString startError;
    // Thrown by both the retry and the rebuild until it is set back to null; revokeDevice ignores
    // it.
    std::exception_ptr failure;
    QStringList calls;
    // Runs inside retrySyncStart before it returns.
    std::function<void()> onRetry;

    QString email() const override { return signedIn; }
    QString syncStartError() const override { return startError; }
    QCoro::Task<void> retrySyncStart() override
    {
        calls << QStringLiteral("retry");
        // The hook runs before the failure is thrown, so it can look at a model in mid-retry even
        // when the retry fails.
        if (onRetry)
            onRetry();
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    QCoro::Task<void> rebuildCircle() override
    {
        calls << QStringLiteral("rebuild");
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    QCoro::Task<void> revokeDevice(QString id) override
    {
        calls << QStringLiteral("revoke %1").arg(id);
        co_return;
    }
};

// The services over the fakes, with a fixed clock, recorded toasts and an owner check that
// answers as told.
struct FakeScreens
{
    // The fakes stand before services, so they are destroyed after it and the pointers it holds
    // stay valid to the end.
    FakeSyncEngine engine;
    FakeAccount account;
    TestClock clock{QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC)};
    // An alias for the clock's own time: assigning to it moves the clock.
    QDateTime &now = clock.at;
    TestToasts toasts;
    QStringList reasons;
    bool ownerConfirms = true;
    bool familyOn = false;
    QString familyName;
    std::unique_ptr<SyncScreens> services;

    // The defaults are not owned; the caller keeps them alive as long as this object.
    explicit FakeScreens(AppDefaults *defaults = nullptr)
    {
        SyncScreens::Deps config;
        config.engine = &engine;
        config.account = &account;
        config.defaults = defaults;
        config.clock = &clock;
        config.toasts = &toasts;
        // Calls done before returning, so confirming needs no wait in a test. The reason is
        // recorded whether or not the owner agrees.
        config.authenticate = [this](const QString &reason, QObject *, std::function<void(bool)> done) {
            reasons << reason;
            done(ownerConfirms);
        };
        // These lambdas read the fields when called, so a test can change them after construction.
        // They hold this, so the object has to stay where it was built.
        config.familyOn = [this] { return familyOn; };
        config.familyName = [this] { return familyName; };
        services = std::make_unique<SyncScreens>(std::move(config));
    }
};

// Only id, time and name are needed for most tests; the rest defaults to a registered Linux device
// with no model.
inline SyncPeer peer(const QString &id, const QDateTime &seen, const QString &name, const QString &model = {},
                     const QString &platform = QStringLiteral("linux"), bool registered = true)
{
    return SyncPeer{id, seen, SyncDeviceInfo{name, model, platform, QStringLiteral("1.0")}, registered};
}
