#pragma once

#include "FamilyInviteEngine.h"

#include <QPointer>

#include <functional>

class FamilySync;
class SyncEngine;

// The invitation screens' seam over the real family circle and the personal circle's engine.
class FamilySyncInviteEngine : public FamilyInviteEngine
{
    Q_OBJECT

public:
    struct Hooks
    {
        // The relay the pair codes go through; none while no relay is configured.
        std::function<std::optional<QUrl>()> relayBase;
        QNetworkAccessManager *session = nullptr;
        // The application's refresh after a change of the family.
        std::function<void()> familyChanged;
    };

    FamilySyncInviteEngine(FamilySync &family, SyncEngine *personal, Hooks hooks, QObject *parent = nullptr);

    bool isEnabled() const override;
    std::optional<SyncKeys> keys() const override;
    bool isSettled() const override;
    QString name() const override;
    QList<FamilyInviteMember> members() const override;
    QList<FamilyInviteDevice> devices() const override;
    std::optional<QString> selfMemberUid() const override;
    QString personName(const QString &personUid) const override;
    QUrl relayBase() const override;
    QNetworkAccessManager *session() const override { return m_hooks.session; }
    bool personalSuspended() const override { return false; }
    QString deviceName() const override;
    QList<SyncPeer> outdatedPeers() const override;
    QList<FamilyClaimPerson> unclaimedPeople() const override;
    int ownDocumentsToShare() const override;

    QCoro::Task<void> sync() override;
    QCoro::Task<std::optional<LinkSendResult>> sendFamilyKey(PairAsk ask) override;
    QCoro::Task<FamilyOutcome> join(SyncKeys keys, QString name) override;
    QCoro::Task<FamilyOutcome> claimSelf(std::optional<QString> personUid) override;
    void familyChanged() override;

    // How a failure of the family engine reads on these screens.
    static FamilyOutcome outcome(std::exception_ptr error);

private:
    QPointer<FamilySync> m_family;
    QPointer<SyncEngine> m_personal;
    Hooks m_hooks;
};
