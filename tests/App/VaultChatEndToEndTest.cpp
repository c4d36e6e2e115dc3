#include "AppContainer.h"
#include "AssetRecord.h"
#include "RecordNumbers.h"
#include "AssetRepository.h"
#include "AssetVault.h"
#include "ChatMessageModel.h"
#include "ChatViewModel.h"
#include "FakeLLMServer.h"
#include "OndravaApplication.h"
#include "InMemoryAppTest.h"

#include <QTest>

#include <qcoro/qcorotask.h>

namespace {

// Secrets the assistant must never see, in any request to the model service.
const QString kStoredPassword = QStringLiteral("Fixture-Stored-9!kQz");
const QString kTypedPassword = QStringLiteral("Zx9!qLp2#Vm7wR");

class VaultChatEndToEndTest : public InMemoryAppTest
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // A GitHub account whose password is sealed under a freshly set-up vault.
    static void storeAccount(AppContainer &app)
    {
        AssetRepository &assets = app.assets();
        AssetVault &vault = app.assetVault();
        const auto outcome = QCoro::waitFor(vault.setUp(
            QStringLiteral("correct horse"), [&](const QList<AssetVault::VaultRecord> &r) { return assets.saveVaultRecords(r); }));
        ASSERT_EQ(outcome, AssetVault::Outcome::done);
        const auto id = assets.upsert(nullptr, QStringLiteral("GitHub"), AssetKind::developer, QStringLiteral("github"),
                                      QString(), std::nullopt, std::nullopt,
                                      {{QStringLiteral("用户名"), AssetFieldType::text, QStringLiteral("octo")}});
        ASSERT_TRUE(id);
        // The password field as the editor stores it: sealed under the vault key.
        auto password = std::make_shared<AssetFieldRecord>(nextRecordNumber<AssetFieldRecord>(), *id,
                                                           QStringLiteral("密码"), QString(), QStringLiteral("password"));
        password->setUid(QStringLiteral("field-password"));
        const auto sealed = vault.sealFieldValue(password->uid(), kStoredPassword);
        ASSERT_TRUE(sealed);
        password->setValue(*sealed);
        password->setSort(1);
        app.store().context().insert(password);
        ASSERT_TRUE(assets.commit());
    }

    void expectNoSecretSent()
    {
        for (const auto &request : server.requests()) {
            EXPECT_FALSE(request.body.contains(kStoredPassword.toUtf8()));
            EXPECT_FALSE(request.body.contains(kTypedPassword.toUtf8()));
            EXPECT_FALSE(request.body.contains("pp1:"));
        }
    }

    FakeLLMServer server;
};

} // namespace

// The assistant looks an account up with its tool: the answer and the card it leaves name the
// account, and neither the stored password nor its sealed text reaches the model service.
TEST_F(VaultChatEndToEndTest, TheAccountToolAnswersWithoutTheSecret)
{
    OndravaApplication app(containerOver(server), nullptr);
    storeAccount(app.container());
    ChatViewModel &chat = app.chatViewModel();
    server.enqueue(FakeLLMServer::toolCallStream(
        {{QStringLiteral("call_1"), QStringLiteral("get_account"), QStringLiteral(R"({"query":"GitHub"})")}}));
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("点卡片解锁后查看。")}));
    chat.send(QStringLiteral("我的 GitHub 密码是多少？"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() >= 2 && !chat.busy(); }, 15000));
    // The second request carries the tool's answer.
    EXPECT_TRUE(server.requests().at(1).body.contains("GitHub"));
    EXPECT_TRUE(server.requests().at(1).body.contains("octo"));
    expectNoSecretSent();
    for (const auto &row : chat.messageModel()->messages()) {
        EXPECT_FALSE(row.content.contains(kStoredPassword));
        EXPECT_FALSE(row.content.contains(QStringLiteral("pp1:")));
    }
}

// A message holding a password is held back before it leaves; sent masked, the password
// itself never reaches the model service.
TEST_F(VaultChatEndToEndTest, AMessageWithAPasswordIsCaughtBeforeItLeaves)
{
    OndravaApplication app(containerOver(server), nullptr);
    ChatViewModel &chat = app.chatViewModel();
    chat.send(QStringLiteral("GitHub 的密码是 ") + kTypedPassword + QStringLiteral(" 帮我记一下"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat.hasPendingSecret(); }, 2000));
    QTest::qWait(200);
    EXPECT_TRUE(server.requests().isEmpty());

    server.enqueue(FakeLLMServer::textStream({QStringLiteral("好的。")}));
    chat.resolveSecret(false, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty() && !chat.busy(); }, 15000));
    EXPECT_TRUE(server.requests().first().body.contains("GitHub"));
    expectNoSecretSent();
}
