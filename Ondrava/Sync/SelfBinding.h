#pragma once

#include "FamilyError.h"
#include "SyncDevice.h"

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppDefaults;
class AsyncLock;
class DataStore;
class Person;
class SyncState;

// An own device too old for family sharing; `message` is shown unchanged.
class SelfBindOldDevice : public std::exception
{
public:
    explicit SelfBindOldDevice(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// What the family engine offers self binding. The family engine implements it; until it
// exists, the container hands in NoFamilyBinding (a device in no family).
class FamilyBindingHost
{
public:
    virtual ~FamilyBindingHost() = default;
    virtual DataStore &store() = 0;
    // The family values ("family." + key).
    virtual std::optional<QString> local(const QString &key) = 0;
    virtual void setLocal(const QString &key, const std::optional<QString> &value) = 0;
    virtual bool engineEnabled() const = 0;
    virtual QString device() const = 0;
    virtual AsyncLock &lock() = 0;
    // Throws FamilyError.
    virtual void bindMember(const QString &personUid) = 0;
    virtual void reload() = 0;
    virtual void checkMergeQuestions() = 0;
    virtual void markStaleQuestionsRead() = 0;
    // Runs inside the self merge, before its save; a throw rolls the merge back.
    virtual void selfBindHook() = 0;
};

// A device in no family: family values in the family database's local table, mirrored in
// the user defaults; the family engine is off, so every binding merges into the user.
class NoFamilyBinding : public FamilyBindingHost
{
public:
    NoFamilyBinding(DataStore &store, SyncState *familyState, AppDefaults &defaults, QString device);
    ~NoFamilyBinding() override;
    DataStore &store() override { return m_store; }
    std::optional<QString> local(const QString &key) override;
    void setLocal(const QString &key, const std::optional<QString> &value) override;
    bool engineEnabled() const override { return false; }
    QString device() const override { return m_device; }
    AsyncLock &lock() override { return *m_lock; }
    void bindMember(const QString &personUid) override;
    void reload() override {}
    void checkMergeQuestions() override {}
    void markStaleQuestionsRead() override {}
    void selfBindHook() override {}

private:
    DataStore &m_store;
    SyncState *m_state;
    AppDefaults &m_defaults;
    QString m_device;
    std::unique_ptr<AsyncLock> m_lock;
};

enum class SelfBindKind { alreadySelf, mergeIntoUser, claimFamilyRecord, mergeIntoOwnRecord, claimedByOther, personMissing };

struct SelfBindState
{
    SelfBindKind kind = SelfBindKind::mergeIntoUser;
    QString memberName; // claimedByOther only
    friend bool operator==(const SelfBindState &, const SelfBindState &) = default;
};

// Marking a person record as the user: merge it into the user, bind the user's family
// member to it, or refuse when another member claimed it.
class SelfBinding
{
public:
    using OldDeviceFinder = std::function<std::optional<SyncPeer>()>;

    explicit SelfBinding(FamilyBindingHost &host);

    std::optional<QString> myMemberUid();
    SelfBindState state(const Person &person);
    bool needsOldDeviceCheck(const SelfBindState &state);
    // Throws SelfBindOldDevice, FamilyError and what the merge or the claim throws.
    QCoro::Task<SelfBindState> bind(QString personUid, OldDeviceFinder finder);
    // True when a record was merged; on any failure nothing of it stays.
    bool mergeIntoSelf(const QString &personUid, const std::function<void()> &hook);
    static QHash<QString, QString> profileUpdates(const QHash<QString, QString> &profile, const Person &person);

private:
    QCoro::Task<SelfBindState> bindLocked(QString personUid, OldDeviceFinder finder);
    std::shared_ptr<Person> selfPerson();

    FamilyBindingHost &m_host;
};
