/*
 * Runs a document-photo scan against two fake servers, one as the local model service and one as
 * the cloud service, and checks which of them receives a request. SetUp writes addresses, keys and
 * the active provider into the defaults and the secret store; scanCandidates derives the ordered
 * list from these, and a real client tries each entry. The tests differ in the provider defaults
 * they set and in the replies they queue before scanning.
 */
#include "AppDefaults.h"
#include "TestSettings.h"
#include "FakeLLMServer.h"
#include "InMemorySecretStore.h"
#include "LLMError.h"
#include "OpenAIClient.h"
#include "TestEnvironment.h"

#include <QNetworkAccessManager>
#include <gtest/gtest.h>

#include <qcorotask.h>

#include <nlohmann/json.hpp>

namespace {

const QString kCloud = QStringLiteral("ondrava_cloud");

// Has to give the account name under which the configuration looks up keys, for example
// "provider.ondrava_cloud.key".
QString scanKeyAccount(const QString &id)
{
    return QStringLiteral("provider.%1.key").arg(id);
}

// A local model service is chosen and the account is signed in to the cloud service: a
// document photo reaches the chosen service only, even when that one cannot read it.
class ScanCandidatesRouteTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        // The servers start first because their addresses go into the settings below.
        ASSERT_TRUE(local.start());
        ASSERT_TRUE(cloud.start());
        keys = std::make_shared<InMemorySecretStore>();
        setSecretStore(keys);
        appDefaults().setValue(QStringLiteral("providers_migrated"), true);
        // The settings object is a temporary and is gone after this statement, so later reads rely
        // on what it saved.
        localId = TestSettings().settings.addCustom(QStringLiteral("本机模型"), local.baseURL());
        // An empty id would turn the account into "provider..key" and the model entry into
        // "provider..model".
        ASSERT_FALSE(localId.isEmpty());
        keys->store(ServiceKeys::shared().service(), scanKeyAccount(localId), QStringLiteral("local-key"));
        keys->store(ServiceKeys::shared().service(), scanKeyAccount(kCloud), QStringLiteral("cloud-token"));
        appDefaults().setValue(QStringLiteral("provider.%1.model").arg(localId), QStringLiteral("llava"));
        // The account's cloud service answers under the cloud address.
        appDefaults().setValue(QStringLiteral("cloud_base_url"), cloud.baseURL(QString()));
        appDefaults().setValue(QStringLiteral("provider_active"), localId);
    }
    // Replaces the store that holds this fixture's keys, so the next test does not find them.
    void TearDown() override { setSecretStore(std::make_shared<InMemorySecretStore>()); }

    // Tries the candidates one after the other, as a scan does, until one answers.
    void scanWithEachCandidate()
    {
        const QList<ChatMessage> messages{ChatMessage::user(QStringLiteral("识别这张证件"))};
        for (const ScanRoute::Pick &pick : testConfigs().scanCandidates()) {
            OpenAIClient client(&session, OpenAIClient::fixedConfig(testConfigs().llmConfig(pick.id, pick.model)));
            // The coroutine reads its captures through the lambda object, so that object must live
            // until the task ends. Waiting within the same expression ensures this; keeping the
            // task for later would leave the captures dangling.
            const bool answered = QCoro::waitFor([&]() -> QCoro::Task<bool> {
                try {
                    co_await client.complete(messages, {});
                    co_return true;
                } catch (const LLMError &error) {
                    // Only an LLMError counts as a failed candidate; another exception leaves the
                    // loop and fails the test.
                    failures << pick.id + u' ' + error.message;
                    co_return false;
                }
            }());
            if (answered)
                return;
        }
    }

    QStringList failures;
    QNetworkAccessManager session;
    FakeLLMServer local;
    FakeLLMServer cloud;
    std::shared_ptr<InMemorySecretStore> keys;
    QString localId;
};

} // namespace

TEST_F(ScanCandidatesRouteTest, APhotoGoesOnlyToTheChosenService)
{
    EXPECT_EQ(testConfigs().scanCandidates(), (QList<ScanRoute::Pick>{{localId, QStringLiteral("llava")}}));
    // The refusal makes the scan move on if there is a second candidate. The cloud server gets a
    // reply as well, so a wrongly sent request would complete and be counted.
    local.enqueue(FakeLLMServer::json(400, {{"error", {{"message", "image input is not supported"}}}}));
    cloud.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "{}"}}));
    scanWithEachCandidate();
    EXPECT_EQ(local.requests().size(), 1);
    EXPECT_TRUE(cloud.requests().isEmpty()) << "the cloud service was asked without being chosen";
}

// The cloud service reads photos when the user named it: as the vision fallback, or as the
// active service.
TEST_F(ScanCandidatesRouteTest, TheCloudServiceServesWhenTheUserChoseIt)
{
    appDefaults().setValue(QStringLiteral("vision_fallback"), kCloud);
    // The fallback comes after the active service. No model was saved for the cloud service, and
    // its candidate carries "auto".
    EXPECT_EQ(testConfigs().scanCandidates(),
              (QList<ScanRoute::Pick>{{localId, QStringLiteral("llava")}, {kCloud, QStringLiteral("auto")}}));
    local.enqueue(FakeLLMServer::json(400, {{"error", {{"message", "image input is not supported"}}}}));
    cloud.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "{}"}}));
    scanWithEachCandidate();
    ASSERT_EQ(cloud.requests().size(), 1) << failures.join(u'\n').toStdString();
    EXPECT_EQ(cloud.requests().first().path, QByteArrayLiteral("/v1/ai/chat/completions"));

    // With the fallback removed and the cloud active, the local service drops out although its key
    // and model are still stored.
    appDefaults().remove(QStringLiteral("vision_fallback"));
    appDefaults().setValue(QStringLiteral("provider_active"), kCloud);
    EXPECT_EQ(testConfigs().scanCandidates(), (QList<ScanRoute::Pick>{{kCloud, QStringLiteral("auto")}}));
}
