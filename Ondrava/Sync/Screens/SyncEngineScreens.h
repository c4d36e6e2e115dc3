#pragma once

#include "SyncScreenEngine.h"

#include <functional>

class AppDefaults;
class SyncDataSource;

// The sync screens' view of the personal circle's engine.
class SyncEngineScreens : public SyncScreenEngine
{
    Q_OBJECT

public:
    // `problem`: the application's word on what stops this circle before any sync is tried;
    // none: nothing does.
    SyncEngineScreens(SyncEngine &engine, SyncDataSource *source, AppDefaults *defaults,
                      std::function<QString()> problem = {}, QObject *parent = nullptr);

    bool isEnabled() const override { return m_engine.isEnabled(); }
    bool isSyncing() const override { return m_engine.isSyncing(); }
    bool downloadingImages() const override { return m_engine.downloadingImages(); }
    QString progress() const override { return m_engine.progress(); }
    QString lastError() const override { return m_engine.lastError(); }
    QString standingProblem() const override { return m_problem ? m_problem() : QString(); }
    QDateTime lastSync() const override { return m_engine.lastSync(); }
    int pendingCount() const override { return m_engine.pendingCount(); }
    bool cutOff() const override;
    QString trustNotice() const override;
    void dismissTrustNotice() override;
    bool keysLost() const override { return m_engine.deviceKeysLost(); }
    QCoro::Task<bool> pairAgain() override;
    SyncDeviceInfo selfInfo() const override { return m_engine.selfInfo(); }
    QSet<QString> formerDeviceIds() const override { return m_engine.formerDeviceIds(); }
    QList<SyncPeer> peers() const override { return m_engine.peers(); }
    QSet<QString> pendingRemovals() const override;
    QHash<QString, QString> removalErrors() const override;
    std::optional<SyncKeys> keys() const override { return m_engine.keys(); }
    QList<SyncPeer> outdatedPeers() const override;
    QList<SyncPeer> admittedBy(const QString &id) const override;
    bool hasLocalData() const override;
    std::function<SyncEngine::Diagnostics()> diagnosticsJob() override { return m_engine.diagnosticsJob(); }

    QCoro::Task<void> syncNow() override;
    void scheduleSync(int delayMs) override { m_engine.scheduleSync(delayMs); }
    void startPathMonitor() override { m_engine.startPathMonitor(); }
    QCoro::Task<void> turnOff(bool sendLast) override;
    QCoro::Task<LinkSendResult> sendLink(LinkRequest request) override;
    void renameDevice(const QString &name) override;
    QCoro::Task<void> removeDevice(QString id, bool wipe) override;
    void importSecrets() override;

private:
    SyncEngine &m_engine;
    SyncDataSource *m_source;
    AppDefaults *m_defaults;
    std::function<QString()> m_problem;
};
