#include "AppContainer.h"
#include "AssetEditorModel.h"
#include "AssetRecord.h"
#include "AssetRepository.h"
#include "AssetVault.h"
#include "ChatViewModel.h"
#include "ComputerUseSession.h"
#include "FakeLLMServer.h"
#include "FakeUIDriver.h"
#include "InMemoryAppTest.h"
#include "AppScreens.h"
#include "OndravaApplication.h"
#include "OpenAIClient.h"
#include "SecretFieldList.h"
#include "VaultScreens.h"

#include <QNetworkAccessManager>
#include <QTest>

#include <qcoro/qcorotask.h>

namespace {

class VaultContainerTest : public InMemoryAppTest
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }
    FakeLLMServer server;
};

// A computer-use run that stays in its running phase until stopped: its first model request stalls.
std::unique_ptr<ComputerUseSession> runningSession(FakeLLMServer &server, QNetworkAccessManager &network)
{
    server.enqueue(FakeLLMServer::stall());
    auto driver = std::make_shared<FakeUIDriver>();
    driver->window = uiNode("AXWindow", {}, "文稿", QRectF(0, 0, 800, 600));
    CUPlan plan;
    plan.goal = "新建一篇文稿";
    plan.steps = QStringList{"打开文本编辑"};
    plan.app = "文本编辑";
    ComputerUseSession::Deps e;
    e.driver = driver;
    e.llm = std::make_shared<OpenAIClient>(&network, OpenAIClient::fixedConfig({server.baseURL(), "k", "chat", "测试"}));
    e.vision = e.llm;
    e.audit = [](const ActionLog &) {};
    e.settle = std::chrono::milliseconds(1);
    return std::make_unique<ComputerUseSession>(plan, 5, e);
}

} // namespace

// The container installs the check: while a computer-use run acts on the screen, the vault's
// screens refuse to show a secret in clear (copying still works), and show it again afterwards.
TEST_F(VaultContainerTest, SecretsStayMaskedWhileTheComputerUseAgentRuns)
{
    OndravaApplication app(containerOver(server), nullptr);
    AppContainer &container = app.container();
    AssetVault &vault = container.assetVault();
    ASSERT_EQ(QCoro::waitFor(vault.setUp(QStringLiteral("correct horse"),
                                         [&](const auto &records) { return container.assets().saveVaultRecords(records); })),
              AssetVault::Outcome::done);
    EXPECT_FALSE(vault.revealBlocked());

    QNetworkAccessManager network;
    FakeLLMServer agentServer;
    ASSERT_TRUE(agentServer.start());
    auto session = runningSession(agentServer, network);
    auto running = session->run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !agentServer.requests().isEmpty(); }, 10000));
    ASSERT_EQ(ComputerUseSession::current(), session.get());
    EXPECT_TRUE(vault.revealBlocked());

    session->stopFromPanel();
    QCoro::waitFor(std::move(running));
    EXPECT_FALSE(session->phase().isRunning());
    EXPECT_FALSE(vault.revealBlocked());
}

// An account the assistant made has no password row; the account card's "填写密码" opens its
// editor, which offers one, and a field added by hand can be made a password too. Both are
// sealed on save: neither the assistant's account answer nor any request to the model holds them.
TEST_F(VaultContainerTest, PasswordsTypedForAnAccountNeverReachTheModel)
{
    const QString typed = QStringLiteral("Typed-Pass-7#qLz");
    const QString added = QStringLiteral("Added-Field-9$wRt");
    OndravaApplication app(containerOver(server), nullptr);
    AppContainer &container = app.container();
    ChatViewModel &chat = app.chatViewModel();
    ASSERT_EQ(QCoro::waitFor(container.assetVault().setUp(
                  QStringLiteral("correct horse"), [&](const auto &records) { return container.assets().saveVaultRecords(records); })),
              AssetVault::Outcome::done);

    // As the assistant's upsert_account stores it: a login, no secret.
    const auto made = container.assets().upsert(nullptr, QStringLiteral("Notion"), AssetKind::other, std::nullopt, QString(),
                                                 std::nullopt, std::nullopt,
                                                 {{QStringLiteral("用户名"), AssetFieldType::username, QStringLiteral("me@x.com")}});
    ASSERT_TRUE(made);
    const qint64 id = *made;

    VaultScreens *screens = app.screens().vaultScreens();
    ASSERT_NE(screens, nullptr);
    AssetEditorModel *editor = screens->editor(id, nullptr);
    const auto &rows = editor->draftFields();
    const auto password = std::find_if(rows.begin(), rows.end(), [](const auto &f) { return f.type == AssetFieldType::password; });
    ASSERT_NE(password, rows.end());
    editor->setFieldValue(int(password - rows.begin()), typed);
    editor->addField();
    const int last = int(editor->draftFields().size()) - 1;
    editor->setFieldLabel(last, QStringLiteral("备用密码"));
    editor->setFieldType(last, int(AssetFieldType::password));
    editor->setFieldValue(last, added);
    editor->save();
    ASSERT_TRUE(editor->isDone()) << editor->error().toStdString();
    for (const auto &field : container.assets().fields(id))
        EXPECT_FALSE(field->value().contains(typed) || field->value().contains(added)) << field->value().toStdString();

    server.enqueue(FakeLLMServer::toolCallStream(
        {{QStringLiteral("call_2"), QStringLiteral("get_account"), QStringLiteral(R"({"query":"Notion"})")}}));
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("点卡片解锁后查看。")}));
    const int before = int(server.requests().size());
    chat.send(QStringLiteral("Notion 的密码是多少？"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() >= before + 2 && !chat.busy(); }, 15000));
    EXPECT_TRUE(server.requests().at(before + 1).body.contains("Notion"));
    for (const auto &request : server.requests()) {
        EXPECT_FALSE(request.body.contains(typed.toUtf8()));
        EXPECT_FALSE(request.body.contains(added.toUtf8()));
        EXPECT_FALSE(request.body.contains("pp1:"));
    }
}
