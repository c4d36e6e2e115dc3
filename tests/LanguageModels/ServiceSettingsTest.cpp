/*
 * Checks how provider settings, stored keys and resolved configurations fit together, against an
 * in-memory keyring and a settings file. Plain settings live in appDefaults() and keys in
 * ServiceKeys::shared(); a ConfigResolver joins the two, so a test can plant a value on one side
 * and look for its effect on the other. Making a TestSettings also runs the move of older settings
 * when it is still due. Tests about something else therefore call markMigrated() first, and the
 * migration tests plant their old values before making it.
 */
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "TestSettings.h"
#include "InMemorySecretStore.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Taken during static initialisation, so ServiceKeys::shared() has to be usable before any test
// body runs.
const QString kService = ServiceKeys::shared().service();

// "deepseek" gives "provider.deepseek.key". This must stay the name ServiceKeys uses, or putKey()
// would plant items that the settings don't find.
QString keyAccount(const QString &id)
{
    return QStringLiteral("provider.%1.key").arg(id);
}

} // namespace

class ServiceSettingsTest : public OndravaTest
{
protected:
    // The test keeps the same store object it installs, so locking it or planting items through
    // keys acts on the keyring that ServiceKeys is using.
    void SetUp() override
    {
        keys = std::make_shared<InMemorySecretStore>();
        setSecretStore(keys);
    }
    // ServiceKeys is shared by the whole process; a new empty store keeps this test's items and
    // lock state from reaching the next user of it.
    void TearDown() override { setSecretStore(std::make_shared<InMemorySecretStore>()); }

    AppDefaults &d() { return appDefaults(); }
    // A new resolver for each call: it carries nothing over from earlier calls, so tests can
    // change a default or a key and ask again at once.
    ConfigResolver configs() { return ConfigResolver(appDefaults(), ServiceKeys::shared()); }
    ServiceKeys &serviceKeys() { return ServiceKeys::shared(); }
    // Writes straight to the keyring, past saveProvider(), so nothing is trimmed, no capabilities
    // are dropped and no queued deletion changes.
    void putKey(const QString &account, const QString &text) { keys->store(kService, account, text); }
    // Drops the status. Where a missing item must be told from an empty one, tests read keys
    // directly.
    QString key(const QString &account) { return keys->read(kService, account).text; }
    // Has to come before TestSettings is made; afterwards the migration has already run.
    void markMigrated() { d().setValue(QStringLiteral("providers_migrated"), true); }

    std::shared_ptr<InMemorySecretStore> keys;
};

TEST_F(ServiceSettingsTest, DamagedSettingsFileKeepsWhatIsReadable)
{
    QFile file(env.defaultsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Mixes two good entries with raw bytes, an unfinished variant, a number beyond the range of a
    // double and a section without its closing bracket. The text contains zero bytes, so its
    // length must come from sizeof, less one for the terminator; strlen would stop halfway.
    static const char damaged[] = "[General]\nuser_name=Lin\nappearance=dark\n\x01\xff=\xfe\x00\x00\n"
                                  "policies=@Variant(broken\nmonthly_budget=1e999\n[unclosed\n";
    file.write(damaged, sizeof damaged - 1);
    file.close();
    setAppDefaultsFile(env.defaultsFile());
    {
        // The inner scope ends these objects before the settings file is opened a second time.
        TestSettings made;
        EXPECT_EQ(made.preferences.userName(), u"Lin");
        EXPECT_EQ(made.preferences.appearance(), u"dark");
        EXPECT_TRUE(made.preferences.policies().isEmpty());
        EXPECT_EQ(made.preferences.monthlyBudget(), 0);
        EXPECT_EQ(made.settings.activeProvider(), u"ark_plan");
        // A write to the damaged file: saving one new value must not lose the entries that could
        // still be read.
        made.preferences.setAutoSpeak(true);
    }
    // Puts the change on disk, so that the reopened settings show what the file holds and not what
    // was in memory.
    appDefaults().sync();
    setAppDefaultsFile(env.defaultsFile());
    UserPreferences reread(appDefaults());
    EXPECT_EQ(reread.userName(), u"Lin");
    EXPECT_TRUE(reread.autoSpeak());
}

TEST_F(ServiceSettingsTest, KeysAreTrimmedAndRemovalsQueuedForOtherDevices)
{
    markMigrated();
    TestSettings made;
    ServiceSettings &settings = made.settings;
    // Planted so the save has something to drop: a key entered here clears the service's probed
    // capabilities.
    d().setValue("provider.deepseek.caps", QByteArray(R"({"m":{"vision":true}})"));
    EXPECT_TRUE(settings.saveProvider("deepseek", "  sk-123 \n"));
    EXPECT_EQ(key(keyAccount("deepseek")), u"sk-123");
    EXPECT_FALSE(d().contains("provider.deepseek.caps"));

    settings.saveProvider("zhipu", "sk-z");
    // Only spaces trim to an empty key, which counts as a removal and queues zhipu.
    settings.saveProvider("zhipu", "   ");
    settings.saveProvider("deepseek", "");
    EXPECT_EQ(keys->read(kService, keyAccount("deepseek")).status, SecretStore::Status::notFound);
    // zhipu was removed first but stands second, so the list does not follow the order of removal.
    EXPECT_EQ(d().stringList("key_deletions_pending"), (QStringList{"deepseek", "zhipu"}));
    // Removing a key that is already gone succeeds quietly and must not queue the service twice.
    settings.saveProvider("deepseek", "");
    EXPECT_EQ(d().stringList("key_deletions_pending"), (QStringList{"deepseek", "zhipu"}));
    // A new key takes its service off the queue; otherwise the pending removal would still be
    // passed on for a key that is in use again.
    settings.saveProvider("deepseek", "sk-new");
    EXPECT_EQ(serviceKeys().pendingDeletions(), QSet<QString>{"zhipu"});
    serviceKeys().clearPendingDeletion("zhipu");
    EXPECT_TRUE(serviceKeys().pendingDeletions().isEmpty());

    // A key that came from another device is never queued and keeps the probed capabilities.
    d().setValue("provider.moonshot.caps", QByteArray(R"({"m":{"vision":true}})"));
    settings.saveProvider("moonshot", "", true);
    EXPECT_TRUE(serviceKeys().pendingDeletions().isEmpty());
    EXPECT_TRUE(d().contains("provider.moonshot.caps"));
    // Keys never reach the settings file.
    QFile file(d().filePath());
    d().sync();
    // sk-new is still the stored key at this point, so the search is for a live value, in the raw
    // bytes of the file just synced.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("sk-new"));
}

TEST_F(ServiceSettingsTest, LockedKeyringChangesNothing)
{
    markMigrated();
    putKey(keyAccount("deepseek"), "sk-old");
    d().setValue("provider.deepseek.caps", QByteArray(R"({"m":{"vision":true}})"));
    TestSettings made;
    ServiceSettings &settings = made.settings;
    keys->setLocked(true);
    EXPECT_FALSE(settings.saveProvider("deepseek", "sk-new"));
    EXPECT_FALSE(settings.saveProvider("deepseek", ""));
    // Three answers have to stay apart: no value when the keyring refuses, an empty string when
    // the service has no key (zhipu below), and otherwise the key.
    EXPECT_FALSE(serviceKeys().exportKey("deepseek"));
    EXPECT_FALSE(serviceKeys().clearAll(configs().serviceIds()));
    // The refused removal left the key in place, so it must not be announced to other devices.
    EXPECT_TRUE(serviceKeys().pendingDeletions().isEmpty());
    // The capabilities belong to the old key, which is still there.
    EXPECT_TRUE(d().contains("provider.deepseek.caps"));
    keys->setLocked(false);
    EXPECT_EQ(serviceKeys().exportKey("deepseek"), QString("sk-old"));
    EXPECT_EQ(serviceKeys().exportKey("zhipu"), QString());
}

TEST_F(ServiceSettingsTest, ClearAllKeysLeavesForeignItems)
{
    markMigrated();
    putKey(keyAccount("deepseek"), "a");
    // The test sets up no service with this id, so clearAll() has to find the item by its account
    // name in the keyring, not through the ids it is given.
    putKey(keyAccount("gone_service"), "b");
    putKey("api_key", "c");
    putKey("cloud.wrap", "w");
    // Notes which service took over the older api_key item; it has to go together with that item.
    d().setValue("legacy_key_owner", "deepseek");
    EXPECT_TRUE(serviceKeys().clearAll(configs().serviceIds()));
    EXPECT_EQ(keys->accounts(kService), QStringList{"cloud.wrap"});
    EXPECT_FALSE(d().contains("legacy_key_owner"));
}

TEST_F(ServiceSettingsTest, ServiceConfigurationPrecedence)
{
    markMigrated();
    putKey(keyAccount("deepseek"), "sk-d");
    d().setValue("provider.deepseek.model", "deepseek-v4-pro");
    // The order is the model passed in, then the stored one, then the catalogue's. A null string
    // counts as none passed.
    EXPECT_EQ(configs().llmConfig("deepseek", QString("x-model")).model, u"x-model");
    EXPECT_EQ(configs().llmConfig("deepseek", QString()).model, u"deepseek-v4-pro");
    d().remove("provider.deepseek.model");
    const LLMConfig config = configs().llmConfig("deepseek");
    EXPECT_EQ(config.model, u"deepseek-flash");
    EXPECT_EQ(config.apiKey, u"sk-d");
    EXPECT_EQ(config.baseURL, u"https://api.deepseek.com");

    TestSettings made;
    ServiceSettings &settings = made.settings;
    // Stored even though it equals the catalogue's address; only a blank value removes the entry.
    settings.saveBase("deepseek", "https://api.deepseek.com");
    EXPECT_TRUE(d().contains("provider.deepseek.base"));
    settings.saveBase("deepseek", "  ");
    EXPECT_FALSE(d().contains("provider.deepseek.base"));
    EXPECT_EQ(configs().llmConfig("nobody").baseURL, QString());

    // No custom_9 was added, so ark_plan is used in its place, but the stored choice is left as it
    // was.
    d().setValue("provider_active", "custom_9");
    EXPECT_EQ(configs().storedActive(), u"ark_plan");
    EXPECT_EQ(d().string("provider_active"), u"custom_9");
}

TEST_F(ServiceSettingsTest, UserAddedServices)
{
    markMigrated();
    TestSettings made;
    ServiceSettings &settings = made.settings;
    int providerCalls = 0;
    QObject::connect(&settings, &ServiceSettings::providersChanged, [&] { ++providerCalls; });
    // A blank name is replaced by the id, and the address is trimmed.
    const QString first = settings.addCustom("  ", " http://127.0.0.1:9/v1 ");
    const QString second = settings.addCustom("Local", "");
    EXPECT_EQ(first, u"custom_1");
    EXPECT_EQ(second, u"custom_2");
    EXPECT_EQ(settings.provider(first)->name, u"custom_1");
    EXPECT_EQ(d().string("provider.custom_1.base"), u"http://127.0.0.1:9/v1");
    settings.removeCustom(first);
    // Takes the lowest free number: custom_1 was just removed while custom_2 still exists.
    EXPECT_EQ(settings.addCustom("Third", ""), u"custom_1");

    // A blank new name is accepted and goes back to the id. Built-in and unknown services refuse a
    // rename.
    EXPECT_TRUE(settings.renameCustom(second, "   "));
    EXPECT_EQ(configs().providerById(second)->name, u"custom_2");
    EXPECT_FALSE(settings.renameCustom("deepseek", "x"));
    EXPECT_FALSE(settings.renameCustom("custom_7", "x"));

    // Puts the service in each place its removal has to clean up: the active choice, the keyring
    // and the search fallback.
    settings.setActiveProvider(second);
    putKey(keyAccount(second), "k");
    settings.setSearchFallback(second);
    // Forgets the signals from the steps above, so the count below belongs to the removal.
    providerCalls = 0;
    settings.removeCustom(second);
    EXPECT_EQ(settings.activeProvider(), u"ark_plan");
    EXPECT_EQ(d().string("provider_active"), u"ark_plan");
    EXPECT_FALSE(settings.searchFallback());
    EXPECT_TRUE(key(keyAccount(second)).isEmpty());
    EXPECT_GE(providerCalls, 1);
    // The removal of a user-added service is not a key removal to pass on.
    EXPECT_TRUE(serviceKeys().pendingDeletions().isEmpty());
}

TEST_F(ServiceSettingsTest, MirrorWriteBacks)
{
    markMigrated();
    TestSettings made;
    ServiceSettings &settings = made.settings;
    EXPECT_FALSE(d().contains("provider.ark_plan.model")); // the refresh stores nothing
    QSignalSpy revisions(&settings, &ServiceSettings::providerRevisionChanged);
    settings.setModel("my-model");
    EXPECT_EQ(d().string("provider.ark_plan.model"), u"my-model");
    EXPECT_EQ(revisions.count(), 1);

    // For a built-in service the address changes only in memory; for a user-added one, below, it
    // is stored too.
    settings.setBaseURL("http://elsewhere");
    EXPECT_FALSE(d().contains("provider.ark_plan.base"));
    EXPECT_EQ(settings.baseURL(), u"http://elsewhere");

    const QString custom = settings.addCustom("Mine", "http://127.0.0.1:1/v1");
    settings.setActiveProvider(custom);
    // Capabilities probed at the old address must not survive the move to a new one.
    d().setValue(QStringLiteral("provider.%1.caps").arg(custom), QByteArray(R"({"m":{"vision":true}})"));
    settings.setBaseURL("http://127.0.0.1:2/v1");
    EXPECT_EQ(d().string(QStringLiteral("provider.%1.base").arg(custom)), u"http://127.0.0.1:2/v1");
    EXPECT_FALSE(d().contains(QStringLiteral("provider.%1.caps").arg(custom)));
    EXPECT_EQ(settings.customs().first().baseURL, u"http://127.0.0.1:2/v1");

    EXPECT_FALSE(settings.hasApiKey());
    settings.saveProvider(custom, "k");
    EXPECT_TRUE(settings.hasApiKey());

    // Recorded under the active service and its current model, which is where the check looks.
    settings.setVisionSupported(false);
    EXPECT_EQ(configs().caps(custom).value(settings.model()).vision, false);
}

TEST_F(ServiceSettingsTest, CapsUpdatesKeepWhatWasNotProbed)
{
    markMigrated();
    TestSettings made;
    ServiceSettings &settings = made.settings;
    const QDateTime t1 = QDateTime::fromSecsSinceEpoch(1000);
    const QDateTime t2 = QDateTime::fromSecsSinceEpoch(2000);
    // Vision comes before search in the arguments; nullopt means not probed, which leaves the
    // earlier result alone.
    settings.updateCaps("zhipu", "glm-5.3", std::nullopt, true, t1);
    settings.updateCaps("zhipu", "glm-5.3", true, std::nullopt, t2);
    Caps entry = configs().caps("zhipu").value("glm-5.3");
    EXPECT_EQ(entry.vision, true);
    EXPECT_EQ(entry.search, true);
    // Still the time of the first probe: the second, at 2000, only looked at vision.
    EXPECT_EQ(entry.searchAt, 1000.0);
    settings.updateCaps("zhipu", "glm-5.3", std::nullopt, false, t2);
    entry = configs().caps("zhipu").value("glm-5.3");
    EXPECT_EQ(entry.vision, true);
    EXPECT_EQ(entry.search, false);
    EXPECT_EQ(entry.searchAt, 2000.0);

    // Unreadable capabilities count as none. The catalogue then answers for models it knows, and
    // an unknown model gives no answer rather than "no".
    d().setValue("provider.zhipu.caps", QByteArray("{not json"));
    EXPECT_TRUE(configs().caps("zhipu").isEmpty());
    EXPECT_EQ(configs().visionCapability("zhipu", "glm-5v-turbo"), true);
    EXPECT_EQ(configs().visionCapability("zhipu", "unknown"), std::nullopt);
}

TEST_F(ServiceSettingsTest, SearchProviderChoice)
{
    markMigrated();
    d().setValue("provider_active", "ark_coding"); // searches only when a probe said so
    putKey(keyAccount("ark_coding"), "k1");
    EXPECT_FALSE(configs().searchProvider());

    d().setValue("search_fallback", "zhipu");
    EXPECT_FALSE(configs().searchProvider()); // the fallback has no key
    putKey(keyAccount("zhipu"), "k2");
    EXPECT_EQ(configs().searchProvider()->first.id, u"zhipu");

    // The active service now goes first, although the fallback is still set and has its key.
    d().setValue("provider.ark_coding.caps", QByteArray(R"({"ark-code-latest":{"search":true}})"));
    EXPECT_EQ(configs().searchProvider()->first.id, u"ark_coding");

    TestSettings made;
    ServiceSettings &settings = made.settings;
    const QString custom = settings.addCustom("Mine", "http://127.0.0.1:1/v1");
    putKey(keyAccount(custom), "k3");
    d().setValue("provider_active", "deepseek");
    // Having a key is not enough: this user-added service has no recorded search ability, and the
    // active deepseek has no key here.
    d().setValue("search_fallback", custom);
    EXPECT_FALSE(configs().searchProvider());
}

TEST_F(ServiceSettingsTest, ScanCandidates)
{
    markMigrated();
    d().setValue("provider_active", "zhipu");
    d().setValue("vision_fallback", "zhipu");
    d().setValue("vision_fallback_model", "glm-5v-turbo");
    putKey(keyAccount("zhipu"), "k");
    // Active service and fallback are both zhipu, yet the result holds a single pick, with the
    // fallback's model.
    EXPECT_EQ(configs().scanCandidates(), (QList<ScanRoute::Pick>{{"zhipu", "glm-5v-turbo"}}));

    // A probe that said "no images" outweighs the catalogue; an unknown model stays in.
    d().setValue("vision_fallback", "deepseek");
    d().setValue("vision_fallback_model", "deepseek-flash");
    // With a key in place, only the probe's result can be what keeps deepseek out.
    putKey(keyAccount("deepseek"), "k");
    d().setValue("provider.deepseek.caps", QByteArray(R"({"deepseek-flash":{"vision":false}})"));
    d().setValue("provider.zhipu.model", "zhipu-new");
    EXPECT_EQ(configs().scanCandidates(), (QList<ScanRoute::Pick>{{"zhipu", "zhipu-new"}}));

    d().setValue("vision_fallback", "no_such_service");
    d().setValue("provider_active", "ondrava_cloud");
    d().setValue("cloud_base_url", "https://cloud.example.org");
    putKey(keyAccount("ondrava_cloud"), "cloud");
    // The stored model must not reach the pick, which is "auto" for this service.
    d().setValue("provider.ondrava_cloud.model", "stored");
    EXPECT_EQ(configs().scanCandidates(), (QList<ScanRoute::Pick>{{"ondrava_cloud", "auto"}}));
}

TEST_F(ServiceSettingsTest, VisionConfigUsesAKnownFallbackOnly)
{
    markMigrated();
    d().setValue("provider_active", "deepseek");
    d().setValue("vision_fallback", "zhipu");
    // An empty fallback model leaves the choice to zhipu's own, glm-5.3, as none is stored for it.
    d().setValue("vision_fallback_model", "");
    EXPECT_EQ(configs().visionConfig().model, u"glm-5.3");
    d().setValue("vision_fallback_model", "glm-5v-turbo");
    EXPECT_EQ(configs().visionConfig().model, u"glm-5v-turbo");
    // A fallback that names no existing service is passed over, and the active deepseek is used.
    d().setValue("vision_fallback", "custom_42");
    EXPECT_EQ(configs().visionConfig().baseURL, u"https://api.deepseek.com");
}

TEST_F(ServiceSettingsTest, MigrationMovesOlderSettings)
{
    // The older layout had one address and model for chat and one pair for images; the migration
    // finds the service by its address, here deepseek and zhipu.
    d().setValue("base_url", "https://api.deepseek.com");
    d().setValue("model", "deepseek-flash");
    d().setValue("vision_base", "https://open.bigmodel.cn/api/paas/v4");
    d().setValue("vision_model", "glm-5v-turbo");
    d().setValue("vision", true);
    putKey("api_key", "sk-main");
    putKey("vision_key", "sk-vision");
    // zhipu already has its own key, so the older vision key must not overwrite it.
    putKey(keyAccount("zhipu"), "sk-already");
    TestSettings made;
    ServiceSettings &settings = made.settings;
    EXPECT_TRUE(d().boolean("providers_migrated"));
    EXPECT_EQ(settings.activeProvider(), u"deepseek");
    EXPECT_FALSE(d().contains("provider.deepseek.model")); // equal to the catalogue default
    EXPECT_EQ(key(keyAccount("deepseek")), u"sk-main");
    EXPECT_EQ(key(keyAccount("zhipu")), u"sk-already");
    EXPECT_EQ(d().string("legacy_key_owner"), u"deepseek");
    EXPECT_EQ(d().string("legacy_vision_key_owner"), u"zhipu");
    EXPECT_EQ(d().string("vision_fallback"), u"zhipu");
    // The older vision switch becomes a capability of the chat model that was in use.
    EXPECT_EQ(configs().caps("deepseek").value("deepseek-flash").vision, true);
    EXPECT_TRUE(settings.hasApiKey());

    // Deleting the inheriting service's key deletes the older item too.
    settings.saveProvider("deepseek", "");
    EXPECT_EQ(keys->read(kService, "api_key").status, SecretStore::Status::notFound);
    EXPECT_FALSE(d().contains("legacy_key_owner"));
}

TEST_F(ServiceSettingsTest, MigrationWithNothingOldStillFinishes)
{
    TestSettings made;
    ServiceSettings &settings = made.settings;
    EXPECT_TRUE(d().boolean("providers_migrated"));
    EXPECT_EQ(settings.activeProvider(), u"ark_plan");
    EXPECT_FALSE(d().contains("legacy_key_owner"));
    EXPECT_TRUE(settings.migratedLoaded());
}

TEST_F(ServiceSettingsTest, MigrationWaitsForTheKeyringAndReloadsOnce)
{
    d().setValue("base_url", "https://api.deepseek.com");
    putKey("api_key", "sk-main");
    // Locked before the settings are made, so api_key is unavailable rather than absent. Taking it
    // for absent would finish the migration and leave the key behind.
    keys->setLocked(true);
    TestSettings made;
    ServiceSettings &settings = made.settings;
    EXPECT_FALSE(d().boolean("providers_migrated"));
    EXPECT_FALSE(d().contains("provider_active"));
    EXPECT_FALSE(settings.migratedLoaded());
    EXPECT_EQ(settings.activeProvider(), u"ark_plan");

    keys->setLocked(false);
    QSignalSpy active(&settings, &ServiceSettings::activeProviderChanged);
    // Sent by hand to stand for the user returning to the app, which is when the migration is
    // tried again. The checks follow without an event loop, so the work has to be done within the
    // emit.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(d().boolean("providers_migrated"));
    EXPECT_TRUE(settings.migratedLoaded());
    EXPECT_EQ(settings.activeProvider(), u"deepseek");
    EXPECT_TRUE(settings.hasApiKey());
    EXPECT_EQ(active.count(), 1);

    // Changed behind the settings' back: a second activation must not load them again, so the old
    // choice stays.
    d().setValue("provider_active", "zhipu");
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(settings.activeProvider(), u"deepseek");
}

TEST_F(ServiceSettingsTest, ConcurrentMigrationRunsOnce)
{
    std::atomic<int> reads = 0;
    // Runs on both threads, hence the atomic counter. Only api_key is counted, because reading it
    // shows that a migration really ran.
    const ConfigResolver::KeyReader reader = [&](const QString &account) {
        if (account == u"api_key")
            ++reads;
        return ServiceKeys::shared().read(account);
    };
    // Each thread has a resolver of its own, so whatever keeps the two runs apart must be shared
    // between instances. Both threads are joined before the reader they refer to goes away.
    std::thread a([&] { configs().migrateProviders(reader); });
    std::thread b([&] { configs().migrateProviders(reader); });
    a.join();
    b.join();
    // The run that comes second must find the work done and not read the old key again.
    EXPECT_EQ(reads.load(), 1);
    EXPECT_TRUE(d().boolean("providers_migrated"));
}
