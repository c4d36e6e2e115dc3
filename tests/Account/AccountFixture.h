#pragma once

#include "CloudAccount.h"
#include "TaskFailure.h"
#include "TestToasts.h"

#include "AppDefaults.h"
#include "DeviceKeys.h"
#include "FamilyVault.h"
#include "SyncDataSource.h"
#include "SyncEngine.h"
#include "SyncState.h"

#include <QMap>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <memory>

// Records of a device in memory: enough for an engine that never reaches a relay, or one
// that syncs a few notes through a real one.
class MemoryRecords : public SyncDataSource
{
public:
    SyncSnapshot records;
    QStringList entities() const override { return {QStringLiteral("notes")}; }
    void assignUids() override {}
    SyncLocalSnapshot snapshot() override
    {
        SyncLocalSnapshot out;
        out.records = records;
        out.complete.insert(QStringLiteral("notes"));
        return out;
    }
    std::optional<SyncFields> fields(const QString &entity, const QString &uid) override
    {
        if (!records.value(entity).contains(uid))
            return std::nullopt;
        return records.value(entity).value(uid);
    }
    void apply(const SyncChange &change) override
    {
        if (change.kind == SyncChange::Kind::remove) {
            records[change.entity].remove(change.uid);
            return;
        }
        auto &record = records[change.entity][change.uid];
        for (auto it = change.fields.begin(); it != change.fields.end(); ++it)
            record.insert(it.key(), *it);
    }
    void resolvePendingRefs() override {}
    std::optional<QByteArray> imageData(const QString &) override { return std::nullopt; }
    std::optional<QString> storeImage(const QByteArray &) override { return std::nullopt; }
    bool eraseAll() override
    {
        records.clear();
        return true;
    }
    QSet<QString> imageNames() override { return {}; }
    void clearApiKeys() override {}
    void exportSecrets() override {}
    void setKeyExportHeld(bool) override {}
    void dropDeletedKeys() override {}
    void importSecrets() override {}
    void note(const QString &uid, const QString &text)
    {
        records[QStringLiteral("notes")][uid] = {{QStringLiteral("text"), SyncValue::string(text)},
                                                 {QStringLiteral("createdAt"), SyncValue::integer(1)}};
    }
    bool hasNote(const QString &uid) const { return records.value(QStringLiteral("notes")).contains(uid); }
};

// One device of the account: its own folder, user defaults, keyring items, sync engine
// and account object. `relay` empty: the engine has no relay.
struct AccountDevice
{
    QTemporaryDir dir;
    AppDefaults defaults;
    MemoryRecords records;
    std::unique_ptr<SyncState> state;
    std::shared_ptr<MemorySyncSecret> secret = std::make_shared<MemorySyncSecret>();
    std::shared_ptr<MemoryFamilyVault> vault = std::make_shared<MemoryFamilyVault>();
    std::unique_ptr<SyncEngine> engine;
    QMap<QString, QString> keyring;
    bool keyringLocked = false;
    qint64 clock = 1'700'000'000'000;
    // What the account and its pages showed.
    TestToasts toasts;
    // The owner check the account is made with; none: the account offers none.
    std::shared_ptr<OwnerAuthenticator> owner;
    std::unique_ptr<CloudAccount> account;

    AccountDevice(const QString &cloud, QNetworkAccessManager *session, const QString &relay = QString())
        : defaults(dir.filePath(QStringLiteral("defaults.ini")))
    {
        state = SyncState::open(QString(), nullptr);
        SyncEngine::Deps config;
        config.source = &records;
        config.state = state.get();
        config.secrets = secret;
        config.pendingDeletion = std::make_shared<MemorySyncSecret>();
        config.device = SyncEngine::deviceId(defaults, state.get());
        if (!relay.isEmpty())
            config.relayBase = QUrl(relay);
        else
            config.relayProblem = QStringLiteral("no relay");
        config.session = session;
        config.defaults = &defaults;
        config.vault = vault;
        config.deviceKeys = std::make_shared<DeviceKeys>(vault);
        config.sleep = [](std::chrono::milliseconds, CancelToken cancel) -> QCoro::Task<void> {
            cancel.throwIfCancelled();
            co_return;
        };
        engine = std::make_unique<SyncEngine>(config);
        engine->debounceMs = 0;
        makeAccount(cloud, session);
    }

    // The account goes first, so that nothing starts another pass; a pass under way ends before
    // its engine goes, or its worker or the relay's answer resumes it in whatever runs next.
    ~AccountDevice()
    {
        account.reset();
        // A destructor cannot fail the test: it waits as long as it may and goes on.
        (void)QTest::qWaitFor([this] { return !engine->isSyncing() && !engine->downloadingImages(); }, 30000);
    }

    // A new account object over the same stored state: what the next start of the program sees.
    void makeAccount(const QString &cloud, QNetworkAccessManager *session)
    {
        account.reset();
        CloudAccount::Deps hooks;
        hooks.clock = [this] { return clock; };
        hooks.toasts = &toasts;
        hooks.owner = owner;
        // Short real pauses: a link wait polls on, without holding the event loop.
        hooks.sleep = [held = pausesHeld](int) { return pause(held); };
        hooks.readSecret = [this](QString name) -> QCoro::Task<KeyringRead> {
            KeyringRead read;
            read.status = keyringLocked ? SecretStore::Status::unavailable
                : keyring.contains(name)  ? SecretStore::Status::ok
                                          : SecretStore::Status::notFound;
            if (!keyringLocked)
                read.text = keyring.value(name);
            co_return read;
        };
        hooks.writeSecret = [this](QString name, QString text) {
            if (text.isEmpty())
                keyring.remove(name);
            else
                keyring.insert(name, text);
            return true;
        };
        hooks.eraseRecords = [this]() -> QCoro::Task<void> {
            records.eraseAll();
            co_return;
        };
        hooks.announceLeave = [this](int) -> QCoro::Task<bool> { co_return leaveSent; };
        hooks.inFamily = [this] { return inFamily; };
        const auto familyStep = [this](QString step) {
            return [this, step]() -> QCoro::Task<void> {
                familySteps << step;
                if (familyLeaveFails && step != QLatin1String("here"))
                    throw std::runtime_error("family leave failed");
                co_return;
            };
        };
        hooks.leaveFamilyHere = familyStep(QStringLiteral("here"));
        hooks.leaveFamilyKeepingCopy = familyStep(QStringLiteral("for account"));
        hooks.leaveFamily = familyStep(QStringLiteral("keep"));
        account = std::make_unique<CloudAccount>(nullptr, ServiceKeys::shared(), engine.get(),
                                                 CloudClient(CloudClient::baseFromSetting(cloud), session), defaults,
                                                 hooks);
    }

    // While set, the account's pauses last: a link wait polls no further.
    std::shared_ptr<bool> pausesHeld = std::make_shared<bool>(false);
    static QCoro::Task<void> pause(std::shared_ptr<bool> held)
    {
        do
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        while (*held);
    }

    bool leaveSent = true;
    // Family sharing as the account sees it: the steps it ran, in order.
    bool inFamily = false;
    bool familyLeaveFails = false;
    QStringList familySteps;
    QString token() const { return keyring.value(QStringLiteral("provider.ondrava_cloud.key")); }
    QString wrap() const { return keyring.value(QString::fromLatin1(CloudAccount::wrapAccount)); }
};

