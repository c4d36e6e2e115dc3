/*
 * Builds whole sync devices inside one test process and drives their coroutines synchronously. A
 * Node stacks a store, two sync states, two scoped sources, two engines and a FamilySync on each
 * other, joined by raw pointers, so start() builds from the bottom up and stop() tears down from
 * the top. Fixture starts the relay, then the proxy, and gives each Node the proxy's port, so
 * scripted faults hit its traffic. Tests usually call makeDevices() for the personal circles first
 * and formFamily() for the shared one after, then change rows on one device and sync to see them
 * on another.
 */
#pragma once

// Devices of two users, U and V, each with a personal circle of its own and one family circle
// between them, over a real relay on 127.0.0.1 behind the fault proxy. Every device keeps its
// store, state databases and defaults in files, so a device can be stopped ("killed") and
// started again over what it left.

#include "AppDefaults.h"
#include "CircleRekey.h"
#include "DataStore.h"
#include "DeviceKeys.h"
#include "Document.h"
#include "FamilyLocal.h"
#include "FamilyRecords.h"
#include "FamilySync.h"
#include "FamilyVault.h"
#include "FaultProxy.h"
#include "InMemorySecretStore.h"
#include "Person.h"
#include "RecordSyncSource.h"
#include "ScopedSyncSource.h"
#include "SyncEngine.h"
#include "SlowKeyring.h"
#include "SyncState.h"
#include "TestEnvironment.h"
#include "TestRelay.h"
#include "Uid.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace FamilyHarness {

// Runs a task to its end on the event loop; its failure, if any, comes back.
inline std::exception_ptr run(QCoro::Task<void> task)
{
    std::exception_ptr failure;
    // The task and the result pointer go in as parameters because a coroutine keeps its parameters
    // in its own frame, while captures would stay in the temporary lambda. The pointer to the
    // local stays valid because waitFor returns only when the coroutine has ended.
    QCoro::waitFor([](QCoro::Task<void> t, std::exception_ptr *out) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
            *out = std::current_exception();
        }
    }(std::move(task), &failure));
    return failure;
}

template <typename T>
std::optional<T> runValue(QCoro::Task<T> task, std::exception_ptr *failure = nullptr)
{
    // Stays empty when the task throws, so callers write value_or(false) to treat an exception and
    // a plain false alike.
    std::optional<T> value;
    std::exception_ptr caught;
    QCoro::waitFor([](QCoro::Task<T> t, std::optional<T> *out, std::exception_ptr *err) -> QCoro::Task<void> {
        try {
            *out = co_await std::move(t);
        } catch (...) {
            *err = std::current_exception();
        }
    }(std::move(task), &value, &caught));
    // Without a failure pointer the exception is dropped here, and the empty result is the only
    // trace of it.
    if (failure)
        *failure = caught;
    return value;
}

inline QString failureText(std::exception_ptr failure)
{
    // An empty string stands for success: tests compare the result with QString(), and a mismatch
    // then prints the actual error text.
    if (!failure)
        return {};
    // An exception_ptr can't be inspected directly, so it is thrown again to sort it by type.
    // FamilyError carries its own text; anything else goes to the engine's general wording.
    try {
        std::rethrow_exception(failure);
    } catch (const FamilyError &e) {
        return e.message();
    } catch (...) {
        return SyncEngine::errorMessage(std::current_exception());
    }
}

// One device: files that outlive a stop, objects that do not.
class Node
{
public:
    // `desktopKeyring`: a keyring that may wait on the desktop, as the program's does: the
    // engines read their keys from it off the GUI thread, after they are made.
    Node(QString name, quint16 relayPort, QNetworkAccessManager *session, bool desktopKeyring = false)
        : keyring(desktopKeyring ? std::make_shared<SlowKeyring>() : std::make_shared<InMemorySecretStore>())
        , m_name(std::move(name)), m_port(relayPort), m_session(session)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("images"));
        start();
    }
    // m_dir is declared after the store and the databases, so it would be destroyed, and its
    // directory deleted, before them. Stopping first closes the files while they still exist.
    ~Node() { stop(); }

    // Milliseconds since 1970 for every clock of the device; tests move it.
    qint64 clock = 1'800'000'000'000;
    // Seconds before a rotation that a member's own leave makes due.
    double rotateDelay = 0;

    // Runs in the constructor and again after stop(). The paths are the same each time, so a
    // second start opens what the first one left, and the keyring still holds the keys.
    void start()
    {
        defaults = std::make_unique<AppDefaults>(m_dir.filePath(QStringLiteral("defaults.ini")));
        QString error;
        store = DataStore::open(m_dir.filePath(QStringLiteral("Ondrava.store")), &error);
        personalState = SyncState::open(m_dir.filePath(QStringLiteral("sync.sqlite")), keyring);
        familyState = SyncState::open(m_dir.filePath(QStringLiteral("family.sqlite")), keyring);
        base = std::make_unique<RecordSyncSource>(*store, personalState.get(), m_dir.filePath(QStringLiteral("images")));
        // The returned closure keeps the raw SyncState pointer, so it must not be called after
        // stop() has reset that state.
        const auto shadowOf = [](SyncState *state) {
            return [state](const QString &entity, const QString &uid) { return state->shadow(entity, uid).value; };
        };
        ScopedSyncSource::Deps familyScope;
        familyScope.base = base.get();
        familyScope.kind = CircleKind::family;
        familyScope.state = familyState.get();
        familyScope.shadow = shadowOf(familyState.get());
        familyScope.familyShadow = shadowOf(familyState.get());
        familyScope.store = store.get();
        familyScope.removeImages = [] {};
        familySource = std::make_unique<ScopedSyncSource>(familyScope);
        // Starts as a copy of the family scope, and only what differs is replaced below.
        // familyShadow is deliberately left alone: the personal source keeps looking at the
        // family's shadows there, while its own shadow comes from personalState.
        ScopedSyncSource::Deps personalScope = familyScope;
        personalScope.kind = CircleKind::personal;
        personalScope.state = personalState.get();
        personalScope.shadow = shadowOf(personalState.get());
        // Looks family up at call time, since FamilySync is made last in start() and goes first in
        // stop(). While it is absent the answer is false.
        personalScope.ownerlessInFamily = [this](const QString &uid) { return family && family->ownerlessInFamily(uid); };
        personalSource = std::make_unique<ScopedSyncSource>(personalScope);

        // One id serves both engines and FamilySync, so the device is known by the same name in
        // both circles.
        const QString device = SyncEngine::deviceId(*defaults, personalState.get());
        const auto config = [&](SyncDataSource *source, SyncState *state, const QString &account, CircleKind kind) {
            SyncEngine::Deps c;
            c.pair = &enginePair;
            c.source = source;
            c.state = state;
            // The account name keeps the circles' secrets apart in the one keyring: "family" and
            // "family.deleting" for one engine, "sync_key" and "sync_key.deleting" for the other.
            c.secrets = std::make_shared<KeyringSyncSecret>(keyring, account);
            c.pendingDeletion = std::make_shared<KeyringSyncSecret>(keyring, account + QStringLiteral(".deleting"));
            c.device = device;
            c.relayBase = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
            c.session = m_session;
            c.kind = kind;
            c.defaults = defaults.get();
            // Reads the member through this on each call, so a test that moves clock affects
            // running engines without a restart.
            c.clock = [this] { return clock; };
            // Waits take no real time, which keeps tests with many dropped requests quick.
            // Cancellation is still checked, so a cancelled wait ends by throwing, not by going
            // on.
            c.sleep = [](std::chrono::milliseconds, CancelToken cancel) -> QCoro::Task<void> {
                cancel.throwIfCancelled();
                co_return;
            };
            const QString name = m_name;
            c.deviceInfo = [name] {
                return SyncDeviceInfo{name, QStringLiteral("Test PC"), QStringLiteral("linux"), QStringLiteral("1.0")};
            };
            c.vault = vault;
            c.deviceKeys = deviceKeys;
            return c;
        };
        SyncEngine::Deps familyDeps =
            config(familySource.get(), familyState.get(), QStringLiteral("family"), CircleKind::family);
        familyDeps.ignoresOwnBatches = true;
        familyEngine = std::make_unique<SyncEngine>(std::move(familyDeps));
        SyncEngine::Deps personalDeps =
            config(personalSource.get(), personalState.get(), QStringLiteral("sync_key"), CircleKind::personal);
        // The personal engine gets the address of the link, not of FamilySync, which doesn't exist
        // yet. FamilySync receives the same link below. As a plain member of the Node, the link
        // outlives both, also when a test resets family alone.
        personalDeps.family = &familyLink;
        personalEngine = std::make_unique<SyncEngine>(std::move(personalDeps));

        FamilySync::Deps fc;
        fc.store = store.get();
        fc.state = familyState.get();
        fc.engine = familyEngine.get();
        fc.base = base.get();
        fc.defaults = defaults.get();
        fc.vault = vault;
        fc.deviceKeys = deviceKeys;
        fc.device = device;
        // Read when asked, like the clock, so a test can set rotateDelay after the device has
        // started.
        fc.rotateDelay = [this] { return rotateDelay; };
        fc.clock = [this] { return clock; };
        fc.relayBase = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
        fc.session = m_session;
        const QString name = m_name;
        fc.deviceInfo = [name] {
            return SyncDeviceInfo{name, QStringLiteral("Test PC"), QStringLiteral("linux"), QStringLiteral("1.0")};
        };
        fc.link = &familyLink;
        family = std::make_unique<FamilySync>(fc);
        // Comes last because it needs both the finished FamilySync and the personal engine.
        family->attachPersonal(personalEngine.get());
    }

    // The process ends: nothing runs on, the files stay.
    void stop()
    {
        // Users go before what they point to: FamilySync, engines, sources, states, then store and
        // defaults. Another order would leave raw pointers to destroyed objects. Resetting an
        // empty unique_ptr does nothing, so the destructor may call this again after a test's own
        // stop().
        family.reset();
        personalEngine.reset();
        familyEngine.reset();
        personalSource.reset();
        familySource.reset();
        base.reset();
        familyState.reset();
        personalState.reset();
        store.reset();
        defaults.reset();
    }

    QString name() const { return m_name; }
    QString imagesDir() const { return m_dir.filePath(QStringLiteral("images")); }
    // Needs a started device, since the engine is null between stop() and start().
    QString device() const { return familyEngine->device(); }
    // This device as the devices that admit it pin it.
    TrustedDevice trusted() const
    {
        // A snapshot: the signature is asked for with the device id set just above, so take a new
        // one after the id changes. A key that can't be read leaves its field empty.
        TrustedDevice out;
        out.device = device();
        out.signingKey = deviceKeys->signingPublicKey().value_or(QByteArray());
        out.publicKey = deviceKeys->publicKey().value_or(QString());
        out.keySignature = deviceKeys->keySignature(out.device).value_or(QByteArray());
        return out;
    }
    std::optional<QString> familyCircle() const
    {
        // No keys means no circle, given as nullopt. After a rekey this differs from the Fixture's
        // familyKeys, which keeps the keys the family was formed with.
        const auto keys = familyEngine->keys();
        return keys ? std::optional<QString>(keys->circleId) : std::nullopt;
    }
    FamilyLocal &local() { return family->local(); }

    // Hands the failure back for failureText(). personalSync() returns nothing, so tests look at
    // the personal engine's lastError() instead.
    std::exception_ptr familySync() { return run([](FamilySync *f) -> QCoro::Task<void> { co_await f->sync(); }(family.get())); }
    void personalSync() { QCoro::waitFor(personalEngine->syncNow()); }

    std::shared_ptr<Person> addPerson(qint64 id, const QString &name, const QString &scope)
    {
        auto person = std::make_shared<Person>(id, name, QString(), std::nullopt, std::nullopt, std::nullopt, QString(),
                                               QString(), QDateTime::fromMSecsSinceEpoch(clock), QString(), QString(),
                                               QString(), QString(), false, QString());
        // Set before the insert, so the first save already files the person under "family" or
        // "personal". Nothing is sent until the test syncs.
        person->setScope(scope);
        store->context().insert(person);
        store->save();
        return person;
    }
    // No personId makes it the user's own document. The image is only a file name under
    // imagesDir(); a test that needs the file writes it itself.
    std::shared_ptr<Document> addDocument(qint64 id, const QString &name, std::optional<qint64> personId,
                                          std::optional<QString> image = std::nullopt)
    {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(clock);
        auto document = std::make_shared<Document>(id, QStringLiteral("passport"), name, QStringLiteral("E1"), QString(),
                                                   std::nullopt, std::nullopt, QString(), image, at, at, personId);
        store->context().insert(document);
        store->save();
        return document;
    }
    std::shared_ptr<Document> document(const QString &name)
    {
        // Null when nothing matches, which tests use to check for absence. Names needn't be
        // unique: with two people called "我", person() returns just one of them.
        return store->first<Document>(Document::q(Document::f_name) == name);
    }
    std::shared_ptr<Person> person(const QString &name)
    {
        return store->first<Person>(Person::q(Person::f_name) == name);
    }
    std::shared_ptr<FamilyMember> member(const QString &uid)
    {
        return store->first<FamilyMember>(FamilyMember::q(FamilyMember::f_uid) == uid);
    }
    std::shared_ptr<FamilyDevice> deviceRow(const QString &device)
    {
        return store->first<FamilyDevice>(FamilyDevice::q(FamilyDevice::f_device) == device);
    }

    // Must stay declared before vault and deviceKeys, whose initializers use it in declaration
    // order. The constructor's choice of keyring replaces this default. stop() resets none of the
    // three, so a restarted device keeps its secrets and identity.
    std::shared_ptr<InMemorySecretStore> keyring = std::make_shared<InMemorySecretStore>();
    std::shared_ptr<FamilyVault> vault = std::make_shared<KeyringFamilyVault>(keyring);
    std::shared_ptr<DeviceKeys> deviceKeys = std::make_shared<DeviceKeys>(vault);
    std::unique_ptr<AppDefaults> defaults;
    std::unique_ptr<DataStore> store;
    std::unique_ptr<SyncState> personalState;
    std::unique_ptr<SyncState> familyState;
    std::unique_ptr<RecordSyncSource> base;
    std::unique_ptr<ScopedSyncSource> familySource;
    std::unique_ptr<ScopedSyncSource> personalSource;
    SyncEnginePair enginePair;
    FamilyCircleLink familyLink;
    std::unique_ptr<SyncEngine> familyEngine;
    std::unique_ptr<SyncEngine> personalEngine;
    std::unique_ptr<FamilySync> family;

private:
    QTemporaryDir m_dir;
    QString m_name;
    quint16 m_port;
    QNetworkAccessManager *m_session;
};

// A relay, the fault proxy before it, and the four devices: U1 and U2 of user U, V1 and V2
// of user V.
class Fixture : public OndravaTest
{
protected:
    void SetUp() override
    {
        OndravaTest::SetUp();
        // The relay must be running before its port is read for the proxy. A fatal failure here
        // makes GoogleTest skip the test body.
        ASSERT_TRUE(relay.start());
        proxy = std::make_unique<FaultProxy>(relay.port());
    }

    std::unique_ptr<Node> node(const QString &name, bool desktopKeyring = false)
    {
        return std::make_unique<Node>(name, proxy->port(), &session, desktopKeyring);
    }

    // Both users' devices, each user's two in one personal circle.
    void makeDevices()
    {
        // Calling this again in one test replaces the devices: each new Node has its own temporary
        // directory and keyring, so nothing local carries over, while the relay stays the same.
        u1 = node(QStringLiteral("U1"));
        u2 = node(QStringLiteral("U2"));
        v1 = node(QStringLiteral("V1"));
        v2 = node(QStringLiteral("V2"));
        for (const auto &[first, second] : {std::pair{u1.get(), u2.get()}, std::pair{v1.get(), v2.get()}}) {
            // The order matters: enable() gives the first device the keys that are dereferenced
            // below, and admit() lets the second in before it joins with them. A failed ASSERT
            // leaves only this helper, not the calling test.
            ASSERT_TRUE(runValue(first->personalEngine->enable()).value_or(false));
            ASSERT_TRUE(first->personalEngine->admit(second->device(), second->trusted().signingKey, {}));
            ASSERT_TRUE(runValue(second->personalEngine->join(*first->personalEngine->keys(), true,
                                                              first->personalEngine->ownAnchor()))
                            .value_or(false));
        }
    }

    // One family circle with every given device in it: each user one member, each device
    // its own device row, then every device synced until all hold every row.
    void formFamily(const QList<QList<Node *>> &users, const QString &name = QStringLiteral("王家"))
    {
        // Each call makes a new circle from a fresh secret. Clearing the uids keeps memberUids in
        // step with users, so memberUids[0] is the first user's member.
        familyKeys = SyncKeys::fromSecret(randomBytes(32));
        memberUids.clear();
        // Every device believes every other, as the invitations would have made it.
        QList<TrustedDevice> everyone;
        // The list includes the receiving device itself: a family of U1 and U2 gives both of them
        // two trusted entries.
        for (const auto &devices : users)
            for (Node *device : devices)
                everyone << device->trusted();
        for (const auto &devices : users)
            for (Node *device : devices)
                ASSERT_TRUE(device->familyEngine->beginTrust(std::nullopt, everyone));
        // Users join one second apart, the first at 1'800'000'000'000 and the second at
        // 1'800'000'001'000, which gives a definite order. Neither users nor the device list of
        // any user may be empty, as first() is called on both.
        qint64 joined = 1'800'000'000'000;
        for (const auto &devices : users) {
            const QString memberUid = newUid(quint64(joined));
            memberUids << memberUid;
            for (Node *device : devices) {
                device->familyEngine->installKeys(*familyKeys);
                device->local().set(QStringLiteral("memberUid"), memberUid);
                device->local().set(QStringLiteral("familyName"), name);
                // Every device writes its user's member row into its own store. The uid, join time
                // and name, taken from the user's first device, are the same, so U1 and U2 both
                // hold one member called "U1".
                if (!device->member(memberUid))
                    device->store->context().insert(std::make_shared<FamilyMember>(
                        memberUid, std::nullopt, devices.first()->name(), QDateTime::fromMSecsSinceEpoch(joined)));
                device->family->writeOwnDevice(memberUid, true);
            }
            joined += 1000;
        }
        // Only this device writes the family's name record; the others get it by syncing.
        Node *founder = users.first().first();
        founder->store->context().insert(std::make_shared<FamilyMeta>(name));
        founder->store->save();
        // One round is too few because the devices sync in turn. With U1, U2 and V1, U1 runs
        // before the others have sent anything, while V1 runs last and sees all. The second round
        // brings U1 and U2 what came after them.
        for (int round = 0; round < 2; ++round)
            for (const auto &devices : users)
                for (Node *device : devices)
                    ASSERT_EQ(failureText(device->familySync()), QString());
    }

    // Entries are null for devices the test hasn't made.
    QList<Node *> all() { return {u1.get(), u2.get(), v1.get(), v2.get()}; }

    TestRelay relay;
    std::unique_ptr<FaultProxy> proxy;
    QNetworkAccessManager session;
    // Declared after relay, proxy and session, so the devices are destroyed first, while the
    // network objects they use still exist.
    std::unique_ptr<Node> u1, u2, v1, v2;
    std::optional<SyncKeys> familyKeys;
    QStringList memberUids;
};

} // namespace FamilyHarness
