#include "AppContainer.h"
#include "AppSettings.h"
#include "DataStore.h"
#include "DesktopNotifier.h"
#include "InMemorySecretStore.h"
#include "Region.h"
#include "ServiceKeys.h"
#include "TestEnvironment.h"

namespace {
class AppContainerTest : public OndravaTest
{
};
} // namespace

TEST_F(AppContainerTest, AStoreThatCannotOpenStopsTheBuildWithItsMessage)
{
    QString error;
    auto container = AppContainer::make(
        [](QString *openError) {
            *openError = QStringLiteral("无法打开数据文件");
            return std::unique_ptr<DataStore>();
        },
        &error);
    EXPECT_FALSE(container);
    EXPECT_EQ(error, QStringLiteral("无法打开数据文件"));
}

TEST_F(AppContainerTest, TheStoredRegionIsReadAgainAfterAProfileSave)
{
    QString error;
    auto container = AppContainer::make([](QString *) { return DataStore::inMemory(); }, &error);
    ASSERT_TRUE(container);
    container->store().setProfile(QStringLiteral("app_region"), QStringLiteral("us"));
    ASSERT_TRUE(container->store().save());
    EXPECT_EQ(Region::current().rawValue(), QStringLiteral("us"));
    container->store().setProfile(QStringLiteral("app_region"), QStringLiteral("cn"));
    ASSERT_TRUE(container->store().save());
    EXPECT_EQ(Region::current().rawValue(), QStringLiteral("cn"));
}

TEST_F(AppContainerTest, OpensTheStoreFileInTheDataFolder)
{
    QString error;
    auto container = AppContainer::open(&error);
    ASSERT_TRUE(container) << error.toStdString();
    EXPECT_EQ(container->store().path(), env.dataDirectory() + QStringLiteral("/Ondrava.store"));
}

TEST_F(AppContainerTest, TheKeychainAndNotifierComeFromTheEnvironment)
{
    auto keychain = std::make_shared<InMemorySecretStore>();
    keychain->store(AppSettings::keychainService(), QStringLiteral("provider.ark_plan.key"), QStringLiteral("sk-env"));
    AppContainer::Environment environment;
    environment.secrets = keychain;
    environment.notifier = std::make_shared<NullDesktopNotifier>();
    QString error;
    auto container = AppContainer::make([](QString *) { return DataStore::inMemory(); }, &error, environment);
    ASSERT_TRUE(container);
    EXPECT_EQ(AppSettings::llmConfig(QStringLiteral("ark_plan")).apiKey, u"sk-env");
    container.reset();
    setSecretStore(std::make_shared<InMemorySecretStore>());
    ServiceKeys::shared().setStore(nullptr);
}
