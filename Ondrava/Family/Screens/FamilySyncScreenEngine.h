#pragma once

#include "FamilyScreenEngine.h"

#include <QPointer>

#include <functional>

class FamilySync;
class SyncEngine;

// The one seam of the family screens over the real family engine, the personal circle and the account.
class FamilySyncScreenEngine : public FamilyScreenEngine
{
    Q_OBJECT

public:
    struct Deps
    {
        FamilySync *family = nullptr;
        // The personal circle, for the user's other devices.
        SyncEngine *personal = nullptr;
        // A cloud account is signed in; tell `signedInChanged` when that changes.
        std::function<bool()> signedIn;
        // The container's reload and family sync after a change.
        std::function<void()> familyChanged;
        // The relay the pair codes go through; none while no relay is configured.
        std::function<std::optional<QUrl>()> relayBase;
        QNetworkAccessManager *session = nullptr;
    };

    explicit FamilySyncScreenEngine(Deps deps, QObject *parent = nullptr);

    bool isEnabled() const override;
    bool signedIn() const override;
    std::optional<SyncKeys> keys() const override;
    bool isSettled() const override;
    QString name() const override;
    QList<std::shared_ptr<FamilyMember>> members() const override;
    QList<std::shared_ptr<FamilyDevice>> devices() const override;
    std::optional<QString> selfMemberUid() const override;
    std::optional<qint64> selfPersonId() const override;
    QString lastError() const override;
    std::optional<QString> removedFrom() const override;
    void acknowledgeRemoval() override;
    QList<SyncPeer> peers() const override;
    QList<SyncPeer> outdatedPeers() const override;
    std::optional<QString> local(const QString &key) const override;
    void setLocal(const QString &key, const std::optional<QString> &value) override;
    std::optional<QString> memberOf(const Person &person) const override;
    QString personName(const QString &personUid) const override;
    QUrl relayBase() const override;
    QNetworkAccessManager *session() const override { return m_deps.session; }
    // This desktop has no suspended flag: a restore runs wrapped in the family clear instead.
    bool personalSuspended() const override { return false; }
    QString deviceName() const override;
    QList<FamilyClaimPerson> unclaimedPeople() const override;
    int ownDocumentsToShare() const override;
    QList<FamilyScreenRow> rows(const QList<std::shared_ptr<Person>> &people, const std::optional<QString> &selfPersonUid,
                                const QHash<QString, QString> &profile) const override;
    QList<MergePair> pendingPairs(const QList<std::shared_ptr<Person>> &people,
                                  const QHash<QString, QString> &profile) const override;
    QCoro::Task<void> sync() override;
    QCoro::Task<std::optional<LinkSendResult>> sendFamilyKey(PairAsk ask) override;
    QCoro::Task<FamilyOutcome> join(LinkPairing::Admission admission, QString name) override;
    std::optional<JoinOffer> joinOffer() const override;
    void setOwnName(const QString &name) override;
    QCoro::Task<FamilyOutcome> claimSelf(std::optional<QString> personUid) override;
    QCoro::Task<void> create(QString name, bool includeSelf, QList<std::shared_ptr<Person>> people) override;
    QCoro::Task<void> removeMember(QString memberUid) override;
    QCoro::Task<void> leave(bool keepCopy) override;
    std::shared_ptr<Person> moveOut(qint64 personId) override;
    void shareExisting(const QList<std::shared_ptr<Person>> &people) override;
    void answerMerge(const MergePair &pair, bool merge, Toasts &toasts) override;
    void reload() override;
    void familyChanged() override;
    QString errorText(std::exception_ptr error) const override;
    bool isKeyUpdating(std::exception_ptr error) const override;

    // How a failure of the family engine reads on the join and claim screens.
    static FamilyOutcome outcome(std::exception_ptr error);

private:
    Deps m_deps;
    // The coroutines hold this: the engine may go while one is suspended.
    QPointer<FamilySync> m_family;
};
