#pragma once

#include "FamilyRecords.h"
#include "MergePair.h"
#include "Person.h"
#include "SyncDevice.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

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
};

// What the family screens read and ask of the family engine, the personal circle and the
// cloud account. The screens talk to this seam so their view models run over a fake in tests;
// `FamilySyncScreens` is the one over the real engine.
class FamilyScreenEngine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // This device takes part in a family circle.
    virtual bool isEnabled() const = 0;
    // A cloud account is signed in (its address is set).
    virtual bool signedIn() const = 0;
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
    // The family's local values ("family." + key).
    virtual std::optional<QString> local(const QString &key) const = 0;
    virtual void setLocal(const QString &key, const std::optional<QString> &value) = 0;
    // The member whose own person record this is, if any.
    virtual std::optional<QString> memberOf(const Person &person) const = 0;

    virtual QList<FamilyScreenRow> rows(const QList<std::shared_ptr<Person>> &people,
                                        const std::optional<QString> &selfPersonUid,
                                        const QHash<QString, QString> &profile) const = 0;
    virtual QList<MergePair> pendingPairs(const QList<std::shared_ptr<Person>> &people,
                                                    const QHash<QString, QString> &profile) const = 0;

    // Takes the family lock itself: callers never hold it around this.
    virtual QCoro::Task<void> create(QString name, bool includeSelf, QList<std::shared_ptr<Person>> people) = 0;
    virtual QCoro::Task<void> removeMember(QString memberUid) = 0;
    virtual QCoro::Task<void> leave(bool keepCopy) = 0;
    // The private copy, or null; throws the engine's error.
    virtual std::shared_ptr<Person> moveOut(qint64 personId) = 0;
    virtual void shareExisting(const QList<std::shared_ptr<Person>> &people) = 0;
    // Merges or declines, reloads the family and tells how it went; a failed merge is told
    // and changes nothing else.
    virtual void answerMerge(const MergePair &pair, bool merge,
                             const std::function<void(const QString &)> &toast) = 0;
    virtual void reload() = 0;
    // Reloads at once and starts the family sync without waiting.
    virtual void familyChanged() = 0;

    // The user's text of a failure.
    virtual QString errorText(std::exception_ptr error) const = 0;
    // The family key is being rotated: the failure is shown bare.
    virtual bool isKeyUpdating(std::exception_ptr error) const = 0;

signals:
    // Any of the observed family fields changed.
    void changed();
    void signedInChanged();
    void peersChanged();
};
