#pragma once

#include "AsyncLock.h"
#include "DataStore.h"
#include "Document.h"
#include "FamilyHomeScreens.h"
#include "FamilyScreenEngine.h"
#include "Person.h"

#include <QStringList>

#include <stdexcept>

// A failure of the fake engine; `keyUpdating` stands for the rotation under way.
struct FakeHomeError : std::runtime_error
{
    explicit FakeHomeError(const std::string &text, bool keyUpdating = false)
        : std::runtime_error(text), keyUpdating(keyUpdating)
    {
    }
    bool keyUpdating;
};

// The family engine as the screens see it: every field settable, every call recorded, and the
// long operations serialised by a real lock the test can hold like a sync pass does.
class FakeHomeEngine : public FamilyScreenEngine
{
    Q_OBJECT

public:
    bool enabled = true;
    bool signedInFlag = true;
    QString familyName = QStringLiteral("熊家");
    QList<std::shared_ptr<FamilyMember>> memberList;
    QList<std::shared_ptr<FamilyDevice>> deviceList;
    std::optional<QString> selfMember = QStringLiteral("m-self");
    std::optional<qint64> selfPerson;
    QString error;
    std::optional<QString> removedName;
    QList<SyncPeer> peerList;
    QHash<QString, QString> locals;
    // Person uid → member uid of members bound to a person.
    QHash<QString, QString> claimed;
    QList<MergePair> pairs;

    AsyncLock lock;
    QStringList calls;
    std::exception_ptr createFailure;
    std::exception_ptr removeFailure;
    std::exception_ptr leaveFailure;
    std::exception_ptr moveFailure;
    std::shared_ptr<Person> moveResult;
    QList<QList<qint64>> shared;
    QString createdName;
    bool createdWithSelf = false;
    QList<qint64> createdPeople;

    bool isEnabled() const override { return enabled; }
    bool signedIn() const override { return signedInFlag; }
    QString name() const override { return familyName; }
    QList<std::shared_ptr<FamilyMember>> members() const override { return memberList; }
    QList<std::shared_ptr<FamilyDevice>> devices() const override { return deviceList; }
    std::optional<QString> selfMemberUid() const override { return selfMember; }
    std::optional<qint64> selfPersonId() const override { return selfPerson; }
    QString lastError() const override { return error; }
    std::optional<QString> removedFrom() const override { return removedName; }
    void acknowledgeRemoval() override
    {
        calls << QStringLiteral("acknowledge");
        removedName.reset();
    }
    QList<SyncPeer> peers() const override { return peerList; }
    std::optional<QString> local(const QString &key) const override
    {
        return locals.contains(key) ? std::optional<QString>(locals.value(key)) : std::nullopt;
    }
    void setLocal(const QString &key, const std::optional<QString> &value) override
    {
        if (value)
            locals.insert(key, *value);
        else
            locals.remove(key);
    }
    std::optional<QString> memberOf(const Person &person) const override
    {
        return claimed.contains(person.uid()) ? std::optional<QString>(claimed.value(person.uid())) : std::nullopt;
    }

    // Family people in the given order, the user's own row from the profile when their person
    // is not among them, then members without a person.
    QList<FamilyScreenRow> rows(const QList<std::shared_ptr<Person>> &people, const std::optional<QString> &selfPersonUid,
                                const QHash<QString, QString> &profile) const override
    {
        QList<FamilyScreenRow> rows;
        bool selfSeen = false;
        for (const auto &person : people) {
            if (person->scope() != QLatin1String("family"))
                continue;
            const bool isSelf = selfPersonUid && *selfPersonUid == person->uid();
            selfSeen = selfSeen || isSelf;
            rows << FamilyScreenRow{QStringLiteral("person:") + person->uid(), person, isSelf, std::nullopt,
                                    person->name(), person->realName(), person->relation(), person->gender()};
        }
        if (!selfSeen)
            rows << FamilyScreenRow{QStringLiteral("self"), nullptr, true, selfMember,
                                    profile.value(QStringLiteral("self_nickname"), QStringLiteral("我")),
                                    profile.value(QStringLiteral("self_real_name")), {}, {}};
        for (const auto &member : memberList) {
            if (member->personUid() || (selfMember && *selfMember == member->uid()))
                continue;
            rows << FamilyScreenRow{QStringLiteral("member:") + member->uid(), nullptr, false, member->uid(),
                                    member->name(), {}, {}, {}};
        }
        return rows;
    }
    QList<MergePair> pendingPairs(const QList<std::shared_ptr<Person>> &,
                                            const QHash<QString, QString> &) const override
    {
        return pairs;
    }

    QCoro::Task<void> create(QString name, bool includeSelf, QList<std::shared_ptr<Person>> people) override
    {
        calls << QStringLiteral("create");
        // Like the engine: the create takes the family lock itself.
        // Named locals: GCC 12 destroys the temporaries of a throwing co_await twice.
        std::function<QCoro::Task<void>()> body = [this, name, includeSelf, people]() -> QCoro::Task<void> {
            if (createFailure)
                std::rethrow_exception(createFailure);
            createdName = name;
            createdWithSelf = includeSelf;
            createdPeople.clear();
            for (const auto &person : people)
                createdPeople << person->id();
            co_return;
        };
        auto run = lock.run<void>(body);
        co_await run;
    }
    QCoro::Task<void> removeMember(QString memberUid) override
    {
        calls << QStringLiteral("remove ") + memberUid;
        std::function<QCoro::Task<void>()> body = [this]() -> QCoro::Task<void> {
            if (removeFailure)
                std::rethrow_exception(removeFailure);
            co_return;
        };
        auto run = lock.run<void>(body);
        co_await run;
    }
    QCoro::Task<void> leave(bool keepCopy) override
    {
        calls << QStringLiteral("leave %1").arg(keepCopy);
        std::function<QCoro::Task<void>()> body = [this]() -> QCoro::Task<void> {
            if (leaveFailure)
                std::rethrow_exception(leaveFailure);
            co_return;
        };
        auto run = lock.run<void>(body);
        co_await run;
    }
    std::shared_ptr<Person> moveOut(qint64 personId) override
    {
        calls << QStringLiteral("moveOut %1").arg(personId);
        if (moveFailure)
            std::rethrow_exception(moveFailure);
        return moveResult;
    }
    void shareExisting(const QList<std::shared_ptr<Person>> &people) override
    {
        QList<qint64> ids;
        for (const auto &person : people)
            ids << person->id();
        shared << ids;
        calls << QStringLiteral("share");
    }
    void answerMerge(const MergePair &pair, bool merge,
                     const std::function<void(const QString &)> &toast) override
    {
        calls << QStringLiteral("answer %1 %2 %3").arg(pair.privateUid, pair.familyUid).arg(merge);
        toast(QStringLiteral("answered"));
    }
    void reload() override { calls << QStringLiteral("reload"); }
    void familyChanged() override
    {
        calls << QStringLiteral("familyChanged");
        emit changed();
    }
    QString errorText(std::exception_ptr failure) const override
    {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    bool isKeyUpdating(std::exception_ptr failure) const override
    {
        try {
            std::rethrow_exception(failure);
        } catch (const FakeHomeError &e) {
            return e.keyUpdating;
        } catch (...) {
        }
        return false;
    }

    void setPeers(QList<SyncPeer> peers)
    {
        peerList = std::move(peers);
        emit peersChanged();
    }
};

// The services over the fake engine and a store, with navigation and toasts recorded.
struct HomeFixture
{
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    FakeHomeEngine engine;
    QStringList routes;
    QStringList toasts;
    FamilyHomeScreens services{FamilyHomeScreens::Config{
        &engine, store.get(), nullptr,
        [this](const QString &route, qint64 number, const QString &text) {
            routes << route + (number ? QStringLiteral(" %1").arg(number) : QString())
                          + (text.isEmpty() ? QString() : QStringLiteral(" ") + text);
        },
        [this] { routes << QStringLiteral("back"); }, [this](const QString &text) { toasts << text; }}};

    std::shared_ptr<Person> addPerson(qint64 id, const QString &name, const QString &scope = QStringLiteral("personal"),
                                      const QString &relation = {})
    {
        auto person = std::make_shared<Person>(id, name, relation, std::nullopt, std::nullopt, std::nullopt, QString(),
                                               QString(), QDateTime::currentDateTimeUtc(), QString(), QString(),
                                               QString(), QString(), false, QString());
        person->setUid(QStringLiteral("u%1").arg(id));
        person->setScope(scope);
        store->context().insert(person);
        return person;
    }
    void addDocument(qint64 id, std::optional<qint64> owner)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        auto doc = std::make_shared<Document>(id, QStringLiteral("身份证"), QStringLiteral("身份证"), QString(),
                                              QString(), std::nullopt, std::nullopt, QString(), std::nullopt, now,
                                              now, owner);
        doc->setUid(QStringLiteral("d%1").arg(id));
        store->context().insert(doc);
    }
    std::shared_ptr<FamilyMember> member(const QString &uid, const QString &name,
                                         const std::optional<QString> &personUid = std::nullopt)
    {
        return std::make_shared<FamilyMember>(uid, personUid, name, QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC));
    }
    std::shared_ptr<FamilyDevice> device(const QString &memberUid, const QString &id)
    {
        return std::make_shared<FamilyDevice>(memberUid, id, id, QStringLiteral("linux"), QString());
    }
};

inline SyncPeer homePeer(const QString &id, const QString &platform, const QString &app, const QString &name = {})
{
    SyncPeer peer;
    peer.id = id;
    peer.info.platform = platform;
    peer.info.app = app;
    peer.info.name = name;
    return peer;
}
