#include "AppDefaults.h"
#include "TestSettings.h"
#include "Eventually.h"
#include "InMemorySecretStore.h"
#include "ServiceKeys.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

const QString kAccount = QStringLiteral("provider.deepseek.key");

// A desktop keyring that holds its caller the way an open unlock prompt does, until the
// test lets it answer; then it answers with the key or, when the user cancelled, refuses.
class PromptingKeyring : public SecretStore
{
public:
    // Like the desktop keyring, a keyring that tells existence asks it first, so an absent
    // item needs no secret read.
    Read read(const QString &service, const QString &account) override
    {
        countRead(account);
        if (tellsExistence && exists(service, account) == Status::notFound)
            return {QString(), Status::notFound};
        return answerRead(account);
    }
    Read readFound(const QString &, const QString &account) override
    {
        countRead(account);
        return answerRead(account);
    }
    void countRead(const QString &account)
    {
        ++reads;
        if (account == kAccount)
            ++keyReads;
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            ++readsOnGuiThread;
    }
    Read answerRead(const QString &account)
    {
        std::unique_lock lock(m_lock);
        m_answered.wait(lock, [this] { return m_open; });
        if (cancelled)
            return {};
        const auto it = items.constFind(account);
        return it == items.constEnd() ? Read{QString(), Status::notFound} : Read{*it, Status::ok};
    }
    bool store(const QString &, const QString &account, const QString &secret) override
    {
        const auto answered = waitForAnswer();
        if (cancelled)
            return false;
        items.insert(account, secret);
        return true;
    }
    bool remove(const QString &, const QString &account) override
    {
        const auto answered = waitForAnswer();
        items.remove(account);
        return !cancelled;
    }
    std::optional<QStringList> accounts(const QString &) override
    {
        std::lock_guard lock(m_lock);
        return items.keys();
    }
    // Like the Secret Service's search: answered at once, prompt or not, without the secret.
    std::optional<Status> exists(const QString &, const QString &account) override
    {
        if (!tellsExistence)
            return std::nullopt;
        ++existenceAsked;
        if (serviceDown)
            return Status::unavailable;
        std::lock_guard lock(m_lock);
        return items.contains(account) ? Status::ok : Status::notFound;
    }
    QString errorString() const override { return QStringLiteral("locked"); }

    // The user answers the prompt.
    void answer()
    {
        std::lock_guard lock(m_lock);
        m_open = true;
        m_answered.notify_all();
    }

    std::atomic<int> reads = 0;
    std::atomic<int> keyReads = 0; // of kAccount
    std::atomic<int> readsOnGuiThread = 0;
    std::atomic<int> writesOnGuiThread = 0;
    std::atomic<bool> cancelled = false;
    std::atomic<bool> tellsExistence = false;
    std::atomic<bool> serviceDown = false;
    std::atomic<int> existenceAsked = 0;
    QMap<QString, QString> items;

private:
    // Held while the answer changes the items: workers read them at the same time.
    std::unique_lock<std::mutex> waitForAnswer()
    {
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            ++writesOnGuiThread;
        std::unique_lock lock(m_lock);
        m_answered.wait(lock, [this] { return m_open; });
        return lock;
    }

    std::mutex m_lock;
    std::condition_variable m_answered;
    bool m_open = false;
};

// What a model request does before it goes out: the config with its key.
QCoro::Task<void> requestConfig(std::optional<LLMConfig> &out)
{
    const ConfigResolver configs = testConfigs();
    QCoro::Task<LLMConfig> loading = configs.loadConfig(QStringLiteral("deepseek"));
    LLMConfig config = co_await loading;
    out = config;
}

QCoro::Task<void> loadKey(std::optional<KeyringRead> &out)
{
    QCoro::Task<KeyringRead> loading = ServiceKeys::shared().load(kAccount);
    out = co_await loading;
}

QCoro::Task<void> saveKey(ServiceSettings &settings, QString key, std::optional<bool> &out)
{
    QCoro::Task<bool> saving = settings.saveProviderKey(QStringLiteral("deepseek"), key);
    const bool saved = co_await saving;
    out = saved;
}

} // namespace

class ServiceKeysTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        keyring = std::make_shared<PromptingKeyring>();
        ServiceKeys::shared().setStore(keyring);
        appDefaults().setValue(QStringLiteral("providers_migrated"), true);
    }
    void TearDown() override
    {
        keyring->answer(); // no worker may stay waiting on a prompt
        ServiceKeys::shared().setStore(nullptr);
        // The workers finish here and their answers arrive here, not in the next test.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    std::shared_ptr<PromptingKeyring> keyring;
};

TEST_F(ServiceKeysTest, AnOpenPromptNeverHoldsTheGuiThread)
{
    keyring->items.insert(kAccount, QStringLiteral("sk-test"));
    QElapsedTimer clock;
    clock.start();
    // The settings read the key while the prompt is open: no answer yet, and no wait.
    TestSettings made;
    ServiceSettings &settings = made.settings;
    EXPECT_FALSE(settings.hasApiKey());
    EXPECT_EQ(ServiceKeys::shared().read(kAccount).status, SecretStore::Status::unavailable);
    EXPECT_LT(clock.elapsed(), 1000);

    // The window keeps running while the prompt stays open.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    ASSERT_EVENTUALLY(ticks >= 5);

    keyring->answer();
    ASSERT_EVENTUALLY(ServiceKeys::shared().read(kAccount).status == SecretStore::Status::ok);
    EXPECT_EQ(ServiceKeys::shared().read(kAccount).text, u"sk-test");
    settings.setActiveProvider(QStringLiteral("deepseek"));
    EXPECT_TRUE(settings.hasApiKey());
    EXPECT_EQ(keyring->readsOnGuiThread, 0);
}

TEST_F(ServiceKeysTest, RequestsWaitForTheKeyOffTheGuiThreadAndReadItOnce)
{
    keyring->items.insert(kAccount, QStringLiteral("sk-test"));
    std::optional<LLMConfig> config;
    requestConfig(config);
    EXPECT_FALSE(config);
    keyring->answer();
    ASSERT_EVENTUALLY(config.has_value());
    EXPECT_EQ(config->apiKey, u"sk-test");
    const int reads = keyring->reads;
    // Later requests take the key the process already has.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(testConfigs().llmConfig(QStringLiteral("deepseek")).apiKey, u"sk-test");
    EXPECT_EQ(keyring->reads, reads);
    EXPECT_EQ(keyring->readsOnGuiThread, 0);
}

TEST_F(ServiceKeysTest, AKeyringThatTellsOnlyByReadingPromptsOnceForPresenceAndKey)
{
    keyring->items.insert(kAccount, QStringLiteral("sk-test"));
    EXPECT_EQ(ServiceKeys::shared().presence(kAccount), SecretStore::Status::unavailable);
    std::optional<KeyringRead> key;
    loadKey(key);
    // Both are under way while the prompt is open.
    QEventLoop open;
    QTimer::singleShot(100, &open, &QEventLoop::quit);
    open.exec();
    keyring->answer();
    ASSERT_EVENTUALLY(key.has_value());
    ASSERT_EVENTUALLY(ServiceKeys::shared().presence(kAccount) == SecretStore::Status::ok);
    QThread::msleep(50);
    EXPECT_EQ(key->text, u"sk-test");
    EXPECT_EQ(keyring->keyReads, 1);
}

TEST_F(ServiceKeysTest, ACancelledPromptReadsAsUnavailableOnceUntilTheUserActs)
{
    keyring->items.insert(kAccount, QStringLiteral("sk-test"));
    keyring->cancelled = true;
    keyring->answer();
    std::optional<LLMConfig> config;
    requestConfig(config);
    ASSERT_EVENTUALLY(config.has_value());
    // The request goes on without a key: the chat shows its message for a missing key.
    EXPECT_TRUE(config->apiKey.isEmpty());
    // One prompt for every key the start-up wanted, not one per key.
    EXPECT_EQ(keyring->reads, 1);

    // Neither more requests nor the settings ask again.
    config.reset();
    requestConfig(config);
    ASSERT_EVENTUALLY(config.has_value());
    TestSettings made;
    QCoreApplication::processEvents();
    EXPECT_EQ(ServiceKeys::shared().read(kAccount).status, SecretStore::Status::unavailable);
    EXPECT_EQ(keyring->reads, 1);

    // The next start asks the keyring again; this time the user unlocks it.
    keyring->cancelled = false;
    ServiceKeys::shared().setStore(keyring);
    ASSERT_EVENTUALLY(ServiceKeys::shared().read(kAccount).status == SecretStore::Status::ok);
    EXPECT_GT(keyring->reads, 1);
}

TEST_F(ServiceKeysTest, ASavedKeyIsKnownAtOnceAndOpensWhatWasRefused)
{
    keyring->items.insert(QStringLiteral("provider.zhipu.key"), QStringLiteral("zp"));
    keyring->cancelled = true;
    keyring->answer();
    QSignalSpy read(&ServiceKeys::shared(), &ServiceKeys::changed);
    ServiceKeys::shared().read(QStringLiteral("provider.zhipu.key"));
    ASSERT_EVENTUALLY(read.count() > 0 && keyring->reads == 1);

    keyring->cancelled = false;
    ASSERT_TRUE(ServiceKeys::shared().saveKey(QStringLiteral("deepseek"), QStringLiteral("sk-new"), false));
    EXPECT_EQ(ServiceKeys::shared().read(kAccount).text, u"sk-new");
    // The keyring took the key, so the refused one is read again.
    ServiceKeys::shared().read(QStringLiteral("provider.zhipu.key"));
    ASSERT_EVENTUALLY(ServiceKeys::shared().read(QStringLiteral("provider.zhipu.key")).text == u"zp");

    // A refused save keeps the old key and says so.
    keyring->cancelled = true;
    EXPECT_FALSE(ServiceKeys::shared().saveKey(QStringLiteral("deepseek"), QStringLiteral("sk-other"), false));
    EXPECT_EQ(ServiceKeys::shared().read(kAccount).text, u"sk-new");
}

TEST_F(ServiceKeysTest, SavingOrDeletingAKeyWaitsForThePromptOffTheGuiThread)
{
    TestSettings made;
    ServiceSettings &settings = made.settings;
    std::optional<bool> saved;
    saveKey(settings, QStringLiteral(" sk-new "), saved);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    ASSERT_EVENTUALLY(ticks >= 5);
    EXPECT_FALSE(saved);

    keyring->answer();
    ASSERT_EVENTUALLY(saved.has_value());
    EXPECT_TRUE(*saved);
    EXPECT_EQ(ServiceKeys::shared().read(kAccount).text, u"sk-new");

    std::optional<bool> deleted;
    saveKey(settings, QString(), deleted);
    ASSERT_EVENTUALLY(deleted.has_value());
    EXPECT_TRUE(*deleted);
    EXPECT_EQ(ServiceKeys::shared().read(kAccount).status, SecretStore::Status::notFound);
    EXPECT_TRUE(ServiceKeys::shared().pendingDeletions().contains(QStringLiteral("deepseek")));

    // A refused write says so and leaves the keyring as it was.
    keyring->items.insert(kAccount, QStringLiteral("sk-kept"));
    keyring->cancelled = true;
    std::optional<bool> refused;
    saveKey(settings, QStringLiteral("sk-other"), refused);
    ASSERT_EVENTUALLY(refused.has_value());
    EXPECT_FALSE(*refused);
    EXPECT_EQ(keyring->items.value(kAccount), u"sk-kept");
    EXPECT_EQ(keyring->writesOnGuiThread, 0);
}

TEST_F(ServiceKeysTest, WhetherAKeyExistsIsShownWithoutReadingAnySecret)
{
    keyring->tellsExistence = true;
    keyring->items.insert(kAccount, QStringLiteral("sk-test"));
    appDefaults().setValue(QStringLiteral("provider_active"), QStringLiteral("deepseek"));
    // The prompt stays open: only reading a secret would wait for it.
    TestSettings made;
    ServiceSettings &settings = made.settings;
    ASSERT_EVENTUALLY(settings.hasApiKey());
    EXPECT_TRUE(ServiceKeys::shared().hasKey(QStringLiteral("deepseek")));
    EXPECT_FALSE(ServiceKeys::shared().hasKey(QStringLiteral("zhipu")));
    EXPECT_TRUE(settings.llmConfigFor(QStringLiteral("deepseek")).hasKey);
    EXPECT_EQ(keyring->reads, 0);

    // The first request reads the one key that exists, off the GUI thread.
    std::optional<LLMConfig> config;
    requestConfig(config);
    keyring->answer();
    ASSERT_EVENTUALLY(config.has_value());
    EXPECT_EQ(config->apiKey, u"sk-test");
    EXPECT_EQ(keyring->reads, 1);
    EXPECT_EQ(keyring->readsOnGuiThread, 0);
}

TEST_F(ServiceKeysTest, AKeyWhoseUnlockWasCancelledStillExists)
{
    keyring->tellsExistence = true;
    keyring->cancelled = true;
    keyring->items.insert(kAccount, QStringLiteral("sk-test"));
    std::optional<LLMConfig> config;
    requestConfig(config);
    keyring->answer();
    ASSERT_EVENTUALLY(config.has_value());
    EXPECT_TRUE(config->apiKey.isEmpty());
    EXPECT_EQ(ServiceKeys::shared().read(kAccount).status, SecretStore::Status::unavailable);
    // The keyring said the key is there; only its secret was refused.
    EXPECT_TRUE(ServiceKeys::shared().hasKey(QStringLiteral("deepseek")));
    EXPECT_FALSE(ServiceKeys::shared().keyMissing(QStringLiteral("deepseek")));
    EXPECT_EQ(keyring->reads, 1);
}

TEST_F(ServiceKeysTest, AFirstStartWithoutKeysReadsNoSecret)
{
    keyring->tellsExistence = true;
    appDefaults().remove(QStringLiteral("providers_migrated"));
    TestSettings made;
    ServiceSettings &settings = made.settings;
    ASSERT_EVENTUALLY(appDefaults().boolean(QStringLiteral("providers_migrated")));
    EXPECT_FALSE(settings.hasApiKey());
    ASSERT_EVENTUALLY(ServiceKeys::shared().read(kAccount).status == SecretStore::Status::notFound);
    std::optional<LLMConfig> config;
    requestConfig(config);
    ASSERT_EVENTUALLY(config.has_value());
    EXPECT_TRUE(config->apiKey.isEmpty());
    EXPECT_EQ(keyring->reads, 0);
}

TEST_F(ServiceKeysTest, AKeyringThatCannotSayIsUnavailableAndChangesNothing)
{
    keyring->tellsExistence = true;
    keyring->serviceDown = true;
    keyring->items.insert(QStringLiteral("api_key"), QStringLiteral("sk-old"));
    appDefaults().remove(QStringLiteral("providers_migrated"));
    // Listening before the settings start their look-up: its answer may come while they are made.
    QSignalSpy asked(&ServiceKeys::shared(), &ServiceKeys::changed);
    TestSettings made;
    ServiceSettings &settings = made.settings;
    ASSERT_EVENTUALLY(keyring->existenceAsked > 0 && asked.count() > 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ServiceKeys::shared().presence(kAccount), SecretStore::Status::unavailable);
    EXPECT_FALSE(ServiceKeys::shared().keyMissing(QStringLiteral("deepseek")));
    EXPECT_EQ(ServiceKeys::shared().read(QStringLiteral("api_key")).status, SecretStore::Status::unavailable);
    EXPECT_FALSE(settings.hasApiKey());
    // The old key is neither moved nor taken for missing: the move waits for a keyring that answers.
    EXPECT_FALSE(appDefaults().boolean(QStringLiteral("providers_migrated")));
    EXPECT_EQ(keyring->items.value(QStringLiteral("api_key")), u"sk-old");
    EXPECT_EQ(keyring->reads, 0);

    keyring->serviceDown = false;
    keyring->answer();
    ServiceKeys::shared().setStore(keyring); // the next start
    ASSERT_EVENTUALLY(appDefaults().boolean(QStringLiteral("providers_migrated")));
}

TEST_F(ServiceKeysTest, AKeyReadAsksOnceWhetherTheKeyExists)
{
    // Asking whether a key exists is a search on the bus; reading it after must not search again.
    for (const bool shownFirst : {false, true}) {
        SCOPED_TRACE(shownFirst ? "whether it exists shown first" : "read at once");
        keyring = std::make_shared<PromptingKeyring>();
        ServiceKeys::shared().setStore(keyring);
        keyring->tellsExistence = true;
        keyring->items.insert(kAccount, QStringLiteral("sk-test"));
        keyring->answer();
        if (shownFirst) {
            ASSERT_EVENTUALLY(ServiceKeys::shared().presence(kAccount) == SecretStore::Status::ok);
        }
        std::optional<KeyringRead> key;
        loadKey(key);
        ASSERT_EVENTUALLY(key.has_value());
        EXPECT_EQ(key->text, u"sk-test");
        EXPECT_EQ(keyring->keyReads, 1);
        EXPECT_EQ(keyring->existenceAsked, 1);
    }
}
