#pragma once

#include "FamilyScreenEngine.h"

#include <QPointer>

#include <functional>

class FamilySync;
class SyncEngine;

// The family screens' seam over the real family engine, the personal circle and the account.
class FamilySyncScreenEngine : public FamilyScreenEngine
{
    Q_OBJECT

public:
    struct Config
    {
        FamilySync *family = nullptr;
        // The personal circle, for the user's other devices.
        SyncEngine *personal = nullptr;
        // A cloud account is signed in; tell `signedInChanged` when that changes.
        std::function<bool()> signedIn;
        // The container's reload and family sync after a change.
        std::function<void()> familyChanged;
    };

    explicit FamilySyncScreenEngine(Config config, QObject *parent = nullptr);

    bool isEnabled() const override;
    bool signedIn() const override;
    QString name() const override;
    QList<std::shared_ptr<FamilyMember>> members() const override;
    QList<std::shared_ptr<FamilyDevice>> devices() const override;
    std::optional<QString> selfMemberUid() const override;
    std::optional<qint64> selfPersonId() const override;
    QString lastError() const override;
    std::optional<QString> removedFrom() const override;
    void acknowledgeRemoval() override;
    QList<SyncPeer> peers() const override;
    std::optional<QString> local(const QString &key) const override;
    void setLocal(const QString &key, const std::optional<QString> &value) override;
    std::optional<QString> memberOf(const Person &person) const override;
    QList<FamilyScreenRow> rows(const QList<std::shared_ptr<Person>> &people, const std::optional<QString> &selfPersonUid,
                                const QHash<QString, QString> &profile) const override;
    QList<MergePair> pendingPairs(const QList<std::shared_ptr<Person>> &people,
                                  const QHash<QString, QString> &profile) const override;
    QCoro::Task<void> create(QString name, bool includeSelf, QList<std::shared_ptr<Person>> people) override;
    QCoro::Task<void> removeMember(QString memberUid) override;
    QCoro::Task<void> leave(bool keepCopy) override;
    std::shared_ptr<Person> moveOut(qint64 personId) override;
    void shareExisting(const QList<std::shared_ptr<Person>> &people) override;
    void answerMerge(const MergePair &pair, bool merge, const std::function<void(const QString &)> &toast) override;
    void reload() override;
    void familyChanged() override;
    QString errorText(std::exception_ptr error) const override;
    bool isKeyUpdating(std::exception_ptr error) const override;

private:
    Config m_config;
};
