/*
 * Drives a ChatViewModel through whole turns against a scripted language model server and checks
 * what the chat shows, what the store holds and what leaves for the server. A test queues the
 * server's reply before the call that lets the request go, waits until busy clears, and then
 * compares rows, flags and request counts. The callbacks given to the view model read and write
 * the fixture's own fields, so a test can change consent between two calls or read back toasts and
 * log lines. The after-turn service, the row filter and the title cleaner are tested directly,
 * without a turn through the view model.
 */
#include "AgentFixture.h"
#include "TestToasts.h"
#include "AppLanguage.h"
#include "AfterTurnFollowUp.h"
#include "ChatViewModel.h"
#include "Eventually.h"
#include "ReplyTexts.h"
#include "Records.h"
#include "TestSettings.h"

#include <QSignalSpy>

#include <nlohmann/json.hpp>

class ChatViewModelTest : public AgentTest
{
protected:
    ChatViewModelTest()
    {
        ChatDeps env;
        // No settings are handed over here; the test of a missing key builds its own view model
        // with them.
        env.runner = runner.get();
        env.store = &store;
        env.aiConsent = [this] { return consent; };
        env.setAiConsent = [this](bool v) { consent = v; };
        // Detection is wider than masking: any text with "sk-" counts as a secret, but only the
        // exact "sk-123" is replaced. A test of masked text has to use that key.
        env.containsSecret = [](const QString &t) { return t.contains(u"sk-"); };
        env.maskSecrets = [](QString t) { return t.replace(QStringLiteral("sk-123"), QStringLiteral("••••••")); };
        env.toasts = &toasts;
        env.chatLog = [this](const QString &l) { chatLog << l; };
        vm = std::make_unique<ChatViewModel>(env);
        // Keeps one id per finished turn, so a test can tell both how often the signal came and
        // for which conversation.
        QObject::connect(runner.get(), &AgentRunner::turnFinished, [this](qint64 id) { followUps << id; });
    }

    // send has set busy by the time it returns, so for a turn that starts this wait cannot pass
    // before the turn has run.
    void waitForTurn() { ASSERT_EVENTUALLY(!vm->busy()); }

    std::unique_ptr<ChatViewModel> vm;
    TestToasts toasts;
    QList<qint64> followUps;
    QStringList chatLog;
};

TEST_F(ChatViewModelTest, SendShowsTheStreamAndTheStoredReply)
{
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("你好")}));
    vm->send(QStringLiteral("  嗨 \n"), {});
    // Read straight after send, before the event loop turns: both flags must be set inside the
    // call itself.
    EXPECT_TRUE(vm->busy());
    EXPECT_TRUE(vm->thinking());
    waitForTurn();
    EXPECT_FALSE(vm->busy());
    EXPECT_FALSE(vm->thinking());
    EXPECT_TRUE(vm->streaming().isEmpty());
    ASSERT_EQ(vm->messageModel()->rowCount(), 2);
    // Row 0 is the user's message, row 1 the reply.
    const QModelIndex reply = vm->messageModel()->index(1);
    EXPECT_EQ(reply.data(ChatMessageModel::ContentRole).toString(), QStringLiteral("你好"));
    EXPECT_EQ(vm->messageModel()->roleNames().value(ChatMessageModel::ContentRole), QByteArray("content"));
    // Exactly one entry: the turn reported its end once, for the conversation the view model now
    // holds.
    EXPECT_EQ(followUps, QList<qint64>{*vm->conversationId()});
    QStringList states;
    // Reload lines are dropped because their number and place are not fixed here. The rest must
    // match in order: thinking ends before streaming starts, and streaming ends before busy
    // clears.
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
    // The message is only parked: it reaches the store once consent is given, and a refusal leaves
    // nothing behind.
    EXPECT_EQ(messageCount(), 0);
    vm->resolveConsent(false);
    EXPECT_EQ(messageCount(), 0);
    EXPECT_FALSE(consent);

    vm->send(QStringLiteral("你好"), {});
    // Queued before resolveConsent(true), as that call releases the parked message. The single
    // request at the end shows that the refused message did not go out along with it.
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("在")}));
    vm->resolveConsent(true);
    waitForTurn();
    EXPECT_TRUE(consent);
    EXPECT_EQ(server.requests().size(), 1);
}

// Without a key no request can leave, so there is nothing to agree to yet: a consent sheet would
// name a service the user never set up.
TEST_F(ChatViewModelTest, WithoutAKeyNoConsentIsAsked)
{
    TestSettings made;
    ASSERT_FALSE(made.settings.hasApiKey());
    ChatDeps env;
    env.runner = runner.get();
    env.store = &store;
    env.settings = &made.settings;
    env.aiConsent = [this] { return consent; };
    env.setAiConsent = [this](bool v) { consent = v; };
    ChatViewModel keyless(env);
    consent = false;
    // The runner is still the fixture's and talks to the fake server, so the turn completes
    // although these settings hold no key.
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("在")}));
    keyless.send(QStringLiteral("你好"), {});
    EXPECT_FALSE(keyless.hasPendingConsent());
    ASSERT_EVENTUALLY(!keyless.busy());
    // Skipping the question must not count as agreeing: consent stays false even though the turn
    // ran.
    EXPECT_FALSE(consent);
    EXPECT_EQ(messageCount(), 2);
}

TEST_F(ChatViewModelTest, SecretIsParkedAndCanBeSentMasked)
{
    vm->send(QStringLiteral("我的 key 是 sk-123"), {});
    EXPECT_TRUE(vm->hasPendingSecret());
    EXPECT_EQ(messageCount(), 0);
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("收到")}));
    // With these arguments the parked text passes through maskSecrets before it becomes a message,
    // so the key itself never shows up in the row.
    vm->resolveSecret(false, true);
    waitForTurn();
    EXPECT_EQ(vm->messages().first().content, QStringLiteral("我的 key 是 ••••••"));
}

TEST_F(ChatViewModelTest, DraftImagesAreCappedAtNine)
{
    vm->addDraftImages({"1", "2", "3", "4", "5", "6", "7"});
    // Seven images are there and four more come: "a" and "b" fill places eight and nine, "c" and
    // "d" are dropped, and one toast covers the whole call.
    vm->addDraftImages({"a", "b", "c", "d"});
    EXPECT_EQ(vm->draftImages().size(), 9);
    EXPECT_EQ(vm->draftImages().last(), QStringLiteral("b"));
    EXPECT_EQ(toasts.shown.size(), 1);
    vm->send(QString(), vm->draftImages());
    EXPECT_TRUE(vm->draftImages().isEmpty());
    vm->stop();
    // A job run on the runner waits for the stopped turn to wind down, so the test does not end
    // with that turn still under way.
    collect(runner->run([](Turn) -> QCoro::Task<> { co_return; }));
}

TEST_F(ChatViewModelTest, StopKeepsTheStreamedTextWithTheMarker)
{
    FakeLLMServer::Reply slow = FakeLLMServer::textStream({QStringLiteral("你好"), QStringLiteral("世界"), QStringLiteral("！")}, {}, 120);
    // The pause between pieces leaves time to stop while the reply is still coming in.
    slow.pauseMs = 100;
    server.enqueue(slow);
    vm->send(QStringLiteral("说话"), {});
    QSignalSpy streaming(vm.get(), &ChatViewModel::streamingChanged);
    // Tests the text itself and not just the signal, and fails if no change comes within five
    // seconds.
    while (vm->streaming().isEmpty())
        ASSERT_TRUE(streaming.wait(5000));
    // Copied before the stop, so that the kept reply can be compared with exactly what was on
    // screen.
    const QString shown = vm->streaming();
    vm->stop();
    EXPECT_FALSE(vm->busy());
    EXPECT_EQ(vm->messages().last().content, shown);
    EXPECT_EQ(vm->messages().last().replyEnding(), ReplyEnding::stopped);
    EXPECT_EQ(vm->messages().size(), 2);
    // The stopped turn winds down before the next one may start.
    collect(runner->run([](Turn) -> QCoro::Task<> { co_return; }));
    // Counted again after the wind-down: the stopped turn must not add a second reply of its own.
    EXPECT_EQ(store.messages(*vm->conversationId()).size(), 2);
}

TEST_F(ChatViewModelTest, ApprovalIsDecidedFromTheChat)
{
    server.enqueue(FakeLLMServer::toolCallStream({{"m1", "send_mail", "{}"}}));
    vm->send(QStringLiteral("发邮件"), {});
    waitForTurn();
    // A copy, so its toolStatus stays "pending" after the decision; the later check reads the row
    // from the store again.
    const StoredMessage pending = vm->messages().last();
    ASSERT_EQ(pending.toolStatus, QStringLiteral("pending"));
    EXPECT_EQ(vm->displayIndex(pending.id), 1); // the call-only reply is not shown
    // The decision starts another turn, which needs its own queued reply and its own wait.
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("发好了")}));
    vm->decideApproval(pending.id, true);
    waitForTurn();
    EXPECT_EQ(store.message(pending.id)->toolStatus, QStringLiteral("approved"));
    EXPECT_EQ(vm->messages().last().content, QStringLiteral("发好了"));
}

TEST_F(ChatViewModelTest, ShownRows)
{
    // Left empty, so the card row with id 5 finds no card and is hidden.
    QHash<qint64, chatcard::ChatCard> cards;
    StoredMessage syncOnly;
    syncOnly.role = QStringLiteral("user");
    syncOnly.imagePath = QStringLiteral("sha256:x");
    EXPECT_FALSE(ChatViewModel::isShown(syncOnly, cards));
    syncOnly.content = QStringLiteral("看");
    EXPECT_TRUE(ChatViewModel::isShown(syncOnly, cards));
    StoredMessage callsOnly;
    callsOnly.role = QStringLiteral("assistant");
    EXPECT_FALSE(ChatViewModel::isShown(callsOnly, cards));
    // An error alone is enough to show an assistant row that has no text.
    callsOnly.error = QStringLiteral("x");
    EXPECT_TRUE(ChatViewModel::isShown(callsOnly, cards));
    StoredMessage card;
    card.id = 5;
    card.role = QStringLiteral("card");
    EXPECT_FALSE(ChatViewModel::isShown(card, cards));
}

TEST_F(ChatViewModelTest, FollowUpTitlesAndAnswersAsk)
{
    AfterTurnFollowUp service({runner.get(), &store, client, [this] { return consent; }, {}});
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("周末去杭州")}));
    // ask makes a conversation of its own, which takes the id after the fixture's; hence
    // conversation + 1 below.
    const QString reply = QCoro::waitFor(service.ask(QStringLiteral("帮我计划周末去杭州")));
    EXPECT_EQ(reply, QStringLiteral("周末去杭州"));
    // The model wraps its title in quotation marks and ends it with a full stop; the stored title
    // has neither.
    server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "“杭州周末行程。”"}}));
    QCoro::waitFor(service.followUp(conversation + 1));
    EXPECT_EQ(conversationTitle(store, conversation + 1), QStringLiteral("杭州周末行程"));

    consent = false;
    const auto before = server.requests().size();
    service.afterTurn(conversation + 1, {});
    EXPECT_EQ(server.requests().size(), before);
}

TEST(ChatTitles, TitleFromReply)
{
    EXPECT_EQ(titleFromReply(QStringLiteral("“周末计划”。")), QStringLiteral("周末计划"));
    // Thirty Chinese characters are cut to 16, while the Latin title on the next line keeps 39
    // letters.
    EXPECT_EQ(titleFromReply(QString(30, QChar(0x4E2D)))->size(), 16);
    // The blanks before the cut-off tail go too, so a title does not end in a space.
    EXPECT_EQ(titleFromReply(QStringLiteral("a").repeated(39) + QStringLiteral("  tail")), QStringLiteral("a").repeated(39));
    // Marks alone give no title at all, not an empty one.
    EXPECT_FALSE(titleFromReply(QStringLiteral("“”。")).has_value());
}

// With the store refusing writes (a full disk), a typed message is neither lost nor sent: it
// goes back into the composer and the store's reason is shown.
TEST_F(ChatViewModelTest, AMessageThatCannotBeStoredStaysInTheComposer)
{
    // The notice is compared in Chinese below, so the language is fixed for this test.
    LanguageOverride chinese(QStringLiteral("zh"));
    vm->open(conversation);
    // Another writer's pending record that clashes with a stored one makes every save fail.
    store.context().insert(std::make_shared<InboxItem>(1, QStringLiteral("brief:2024-03-05"), QStringLiteral("briefing"),
                                                       QString(), QString(), 0, QString(), false, false,
                                                       QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(store.save());
    auto clash = std::make_shared<InboxItem>(2, QStringLiteral("brief:2024-03-05"), QStringLiteral("briefing"), QString(),
                                             QString(), 0, QString(), false, false, QDateTime::currentDateTimeUtc());
    // Left unsaved, so the save that send needs carries this record along and fails.
    store.context().insert(clash);

    QSignalSpy draft(vm.get(), &ChatViewModel::draftTextChanged);
    vm->send(QStringLiteral("记得买牛奶"), {});
    waitForTurn();
    EXPECT_EQ(vm->draftText(), QStringLiteral("记得买牛奶"));
    EXPECT_GE(draft.count(), 1);
    EXPECT_EQ(vm->messageModel()->total(), 0);
    EXPECT_TRUE(server.requests().isEmpty());
    // Said by the composer in the user's words, not as the store's own text in a toast.
    EXPECT_TRUE(toasts.shown.isEmpty());
    EXPECT_EQ(vm->storeProblem(), QStringLiteral("消息没能保存，没有发送：") + DataStore::writeFailureText(StoreFailure::other));
    EXPECT_FALSE(vm->storeProblem().contains(store.context().lastError()));

    // Once the store takes writes again, the notice goes and the same message goes out.
    store.context().remove(clash);
    // A successful save is enough to clear the notice; no new send is needed for that.
    ASSERT_TRUE(store.save());
    EXPECT_TRUE(vm->storeProblem().isEmpty());
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("好的")}));
    vm->send(vm->draftText(), {});
    waitForTurn();
    EXPECT_EQ(vm->messageModel()->total(), 2);
}

// Rows come in one at a time from the store's signals: a turn never resets the list, and
// the stored reply replaces the streamed text in the same step.
TEST_F(ChatViewModelTest, RowsFollowTheCoreWithoutAReset)
{
    // Opened before the spies exist, so whatever opening does to the model is not counted.
    vm->open(conversation);
    QSignalSpy resets(vm->messageModel(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(vm->messageModel(), &QAbstractItemModel::rowsInserted);
    bool shownTwice = false;
    // Checked at the very moment a row is inserted: a reply shown both as a row and as streamed
    // text would be gone again by the end of the turn.
    QObject::connect(vm->messageModel(), &QAbstractItemModel::rowsInserted, vm.get(), [&] {
        const auto &rows = vm->messageModel()->messages();
        if (rows.last().role == u"assistant" && !vm->streaming().isEmpty())
            shownTwice = true;
    });
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("你"), QStringLiteral("好")}));
    vm->send(QStringLiteral("嗨"), {});
    waitForTurn();
    EXPECT_EQ(resets.count(), 0);
    // One insert for the user's message and one for the reply.
    EXPECT_EQ(inserts.count(), 2);
    EXPECT_FALSE(shownTwice);

    // A row written by another part of the application shows up as well.
    StoredMessage event;
    event.conversationId = conversation;
    event.role = QStringLiteral("event");
    event.content = QStringLiteral("[卡片操作] 用户查看了「护照」");
    event.createdAt = QDateTime::currentDateTime();
    // Written through the store and not the view model, so the row can only arrive by the store's
    // signals.
    const auto id = store.conversations().append(event);
    ASSERT_TRUE(id);
    EXPECT_EQ(vm->messageModel()->messages().last().id, *id);
    ASSERT_TRUE(store.conversations().remove(*id));
    EXPECT_EQ(vm->messageModel()->total(), 2);
    EXPECT_EQ(resets.count(), 0);
}
