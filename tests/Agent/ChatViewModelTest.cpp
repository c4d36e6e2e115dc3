/*
 * Drives the chat view model through whole turns against a fake LLM server and checks the shown
 * rows, the stored messages and the callbacks. A test queues the server's reply first, starts the
 * turn with send or with an answer to a pending question, then waits for the turn to end. The last
 * tests cover ChatService and the clean-up of generated titles.
 */
#include "AgentFixture.h"
#include "ChatService.h"
#include "ChatViewModel.h"
#include "ReplyTexts.h"

#include <QSignalSpy>

// Connects the view model's environment to members of the fixture, so a test can read what was
// reported and change what is answered.
class ChatViewModelTest : public AgentTest
{
protected:
    ChatViewModelTest()
    {
        ChatEnvironment env;
        env.runner = runner.get();
        env.store = &store;
        // Consent is looked up at each call, so a test can change it after the view model is
        // built.
        env.aiConsent = [this] { return consent; };
        env.setAiConsent = [this](bool v) { consent = v; };
        env.containsSecret = [](const QString &t) { return t.contains(u"sk-"); };
        env.maskSecrets = [](QString t) { return t.replace(QStringLiteral("sk-123"), QStringLiteral("••••••")); };
        env.toast = [this](const QString &t) { toasts << t; };
        env.afterTurn = [this](qint64 id) { followUps << id; };
        env.chatLog = [this](const QString &l) { chatLog << l; };
        vm = std::make_unique<ChatViewModel>(env);
    }

    // Returns at once if no turn is running. The event loop does not run between the check and the
    // spy, so an ending delivered through it cannot slip past. A failed ASSERT leaves only this
    // helper, and the test itself goes on.
    void waitForTurn()
    {
        if (!vm->busy())
            return;
        QSignalSpy ended(vm.get(), &ChatViewModel::turnEnded);
        ASSERT_TRUE(ended.wait(5000));
    }

    std::unique_ptr<ChatViewModel> vm;
    QStringList toasts;
    QList<qint64> followUps;
    QStringList chatLog;
};

TEST_F(ChatViewModelTest, SendShowsTheStreamAndTheStoredReply)
{
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("你好")}));
    vm->send(QStringLiteral("  嗨 \n"), {});
    // Both flags are set before send returns, without the event loop having run.
    EXPECT_TRUE(vm->busy());
    EXPECT_TRUE(vm->thinking());
    waitForTurn();
    EXPECT_FALSE(vm->busy());
    EXPECT_FALSE(vm->thinking());
    EXPECT_TRUE(vm->streaming().isEmpty());
    ASSERT_EQ(vm->display()->rowCount(), 2);
    const QModelIndex reply = vm->display()->index(1);
    EXPECT_EQ(reply.data(ChatMessageListModel::ContentRole).toString(), QStringLiteral("你好"));
    EXPECT_EQ(vm->display()->roleNames().value(ChatMessageListModel::ContentRole), QByteArray("content"));
    EXPECT_EQ(followUps, QList<qint64>{*vm->conversationId()});
    QStringList states;
    // Reload lines are filtered out so that only the order of states is compared: thinking ends
    // before streaming starts, and busy is cleared last.
    for (const QString &line : chatLog) {
        if (!line.startsWith(u"vm reload"))
            states << line;
    }
    EXPECT_EQ(states, (QStringList{"vm busy true", "vm thinking true", "vm thinking false", "vm streaming start",
                                   "vm streaming end", "vm busy false"}));
}

TEST_F(ChatViewModelTest, ConsentIsAskedBeforeAnythingIsSent)
{
    consent = false;
    vm->send(QStringLiteral("你好"), {});
    EXPECT_TRUE(vm->hasPendingConsent());
    EXPECT_EQ(messageCount(), 0);
    // Declining drops the parked message, so it has to be sent again below.
    vm->resolveConsent(false);
    EXPECT_EQ(messageCount(), 0);
    EXPECT_FALSE(consent);

    vm->send(QStringLiteral("你好"), {});
    // Queued before the answer, because agreeing is what starts the request.
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("在")}));
    vm->resolveConsent(true);
    waitForTurn();
    EXPECT_TRUE(consent);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ChatViewModelTest, SecretIsParkedAndCanBeSentMasked)
{
    vm->send(QStringLiteral("我的 key 是 sk-123"), {});
    EXPECT_TRUE(vm->hasPendingSecret());
    EXPECT_EQ(messageCount(), 0);
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("收到")}));
    // With these two answers the text goes out masked, and the masked form is what the message
    // list holds.
    vm->resolveSecret(false, true);
    waitForTurn();
    EXPECT_EQ(vm->messages().first().content, QStringLiteral("我的 key 是 ••••••"));
}

TEST_F(ChatViewModelTest, DraftImagesAreCappedAtNine)
{
    vm->addDraftImages({"1", "2", "3", "4", "5", "6", "7"});
    // 7 + 4 = 11 images, two over the limit. The first two of this batch still fit, so “b” is the
    // last, and a single toast reports the cut.
    vm->addDraftImages({"a", "b", "c", "d"});
    EXPECT_EQ(vm->draftImages().size(), 9);
    EXPECT_EQ(vm->draftImages().last(), QStringLiteral("b"));
    EXPECT_EQ(toasts.size(), 1);
    // Images alone are enough to send, and sending empties the draft.
    vm->send(QString(), vm->draftImages());
    EXPECT_TRUE(vm->draftImages().isEmpty());
    vm->stop();
    // Running an empty turn to its end lets the stopped one finish before the fixture is torn
    // down.
    collect(runner->run([](Turn) -> QCoro::Task<> { co_return; }));
}

TEST_F(ChatViewModelTest, StopKeepsTheStreamedTextWithTheMarker)
{
    FakeLLMServer::Reply slow = FakeLLMServer::textStream({QStringLiteral("你好"), QStringLiteral("世界"), QStringLiteral("！")}, {}, 120);
    // The pause between pieces leaves time to stop in the middle of the reply.
    slow.pauseMs = 100;
    server.enqueue(slow);
    vm->send(QStringLiteral("说话"), {});
    QSignalSpy streaming(vm.get(), &ChatViewModel::streamingChanged);
    // A change signal does not promise text, so the loop waits until some has arrived.
    while (vm->streaming().isEmpty())
        ASSERT_TRUE(streaming.wait(5000));
    // Copied before stopping, since how much has arrived depends on timing.
    const QString shown = vm->streaming();
    vm->stop();
    EXPECT_FALSE(vm->busy());
    EXPECT_EQ(vm->messages().last().content, shown + kStoppedMarker);
    EXPECT_EQ(vm->messages().size(), 2);
    // The stopped turn winds down before the next one may start.
    collect(runner->run([](Turn) -> QCoro::Task<> { co_return; }));
    // Winding down must not store the reply a second time.
    EXPECT_EQ(store.messages(*vm->conversationId()).size(), 2);
}

TEST_F(ChatViewModelTest, ApprovalIsDecidedFromTheChat)
{
    server.enqueue(FakeLLMServer::toolCallStream({{"m1", "send_mail", "{}"}}));
    vm->send(QStringLiteral("发邮件"), {});
    // The turn ends while the tool call is still undecided. The decision below starts another one,
    // so its reply is queued first.
    waitForTurn();
    const StoredMessage pending = vm->messages().last();
    ASSERT_EQ(pending.toolStatus, QStringLiteral("pending"));
    EXPECT_EQ(vm->displayIndex(pending.id), 1); // the call-only reply is not shown
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("发好了")}));
    vm->decideApproval(pending.id, true);
    waitForTurn();
    EXPECT_EQ(store.message(pending.id)->toolStatus, QStringLiteral("approved"));
    EXPECT_EQ(vm->messages().last().content, QStringLiteral("发好了"));
}

TEST_F(ChatViewModelTest, ShownRows)
{
    QHash<qint64, chatcard::ChatCard> cards;
    StoredMessage syncOnly;
    syncOnly.role = QStringLiteral("user");
    // An image path of this form does not make a message visible by itself; text does.
    syncOnly.imagePath = QStringLiteral("sha256:x");
    EXPECT_FALSE(ChatViewModel::isShown(syncOnly, cards));
    syncOnly.content = QStringLiteral("看");
    EXPECT_TRUE(ChatViewModel::isShown(syncOnly, cards));
    StoredMessage callsOnly;
    callsOnly.role = QStringLiteral("assistant");
    EXPECT_FALSE(ChatViewModel::isShown(callsOnly, cards));
    // An empty reply becomes visible once it carries an error.
    callsOnly.error = QStringLiteral("x");
    EXPECT_TRUE(ChatViewModel::isShown(callsOnly, cards));
    StoredMessage card;
    // No card is stored under this id, so there is nothing to draw and the row stays hidden.
    card.id = 5;
    card.role = QStringLiteral("card");
    EXPECT_FALSE(ChatViewModel::isShown(card, cards));
}

TEST_F(ChatViewModelTest, ChatServiceTitlesAndAnswersAsk)
{
    ChatService service(runner.get(), &store, client, [this] { return consent; });
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("周末去杭州")}));
    const QString reply = QCoro::waitFor(service.ask(QStringLiteral("帮我计划周末去杭州")));
    EXPECT_EQ(reply, QStringLiteral("周末去杭州"));
    // The quotes and the full stop around the title must be gone from the stored one. ask opened a
    // conversation of its own, the one after the fixture's.
    server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "“杭州周末行程。”"}}));
    QCoro::waitFor(service.followUp(conversation + 1));
    EXPECT_EQ(conversationTitle(store, conversation + 1), QStringLiteral("杭州周末行程"));

    consent = false;
    const auto before = server.requests().size();
    service.afterTurn(conversation + 1);
    // Without consent, afterTurn returns with no new request made.
    EXPECT_EQ(server.requests().size(), before);
}

TEST(ChatTitles, TitleFromReply)
{
    EXPECT_EQ(titleFromReply(QStringLiteral("“周末计划”。")), QStringLiteral("周末计划"));
    // Thirty Chinese characters are cut to 16. The Latin text below keeps 39 letters and no
    // trailing blank.
    EXPECT_EQ(titleFromReply(QString(30, QChar(0x4E2D)))->size(), 16);
    EXPECT_EQ(titleFromReply(QStringLiteral("a").repeated(39) + QStringLiteral("  tail")), QStringLiteral("a").repeated(39));
    // Nothing is left once quotes and punctuation are removed, so there is no title rather than an
    // empty one.
    EXPECT_FALSE(titleFromReply(QStringLiteral("“”。")).has_value());
}
