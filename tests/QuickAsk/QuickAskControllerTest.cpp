#include "TestClock.h"
#include "AgentFixture.h"
#include "AppDefaults.h"
#include "AssistPanel.h"
#include "ChatMessageModel.h"
#include "ChatViewModel.h"
#include "Eventually.h"
#include "FindItem.h"
#include "KitLanguage.h"
#include "OtherProcessId.h"
#include "QmlTestHelpers.h"
#include "QuickAskController.h"
#include "QuickAskPrompt.h"
#include "WindowActivation.h"
#include "TestWindowActivation.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

// Owns the controller and the state its callbacks read. The callbacks look at the fields when they
// are called, so a test changes a field first and opens the panel afterwards.
class QuickAskControllerTest : public AgentTest
{
protected:
    QuickAskControllerTest()
    {
        QuickAskDeps qa;
        // The chat runs on the fixture's own runner and store, which lets tests prepare
        // conversations in the store and open them through the view model.
        qa.makeChat = [this](QObject *parent) {
            ChatDeps chat;
            chat.runner = runner.get();
            chat.store = &store;
            chat.aiConsent = [this] { return consent; };
            chat.setAiConsent = [this](bool v) { consent = v; };
            // Lets all text through, so no question is held back on account of its content.
            chat.containsSecret = [](const QString &) { return false; };
            return new ChatViewModel(chat, parent);
        };
        qa.trusted = [this] { return trusted; };
        qa.capture = [this]() -> QCoro::Task<SelectionCapture::Result> {
            // Counted so that a test can prove the selection was read once, or not at all when
            // text is handed in.
            ++captures;
            co_return SelectionCapture::Result(captured);
        };
        qa.frontmostAppName = [] { return std::optional<QString>(QStringLiteral("文本编辑器")); };
        qa.language = [] { return QStringLiteral("zh"); };
        // A missing conversation is recorded as −1, which keeps it apart from a real id in the
        // list.
        qa.continueInMain = [this](std::optional<qint64> id) { handedOver << id.value_or(-1); };
        // A window of another process stands in front, so there is something to hand the focus
        // back to when the panel closes.
        activation.front = ActiveWindow{91, OtherProcessId};
        activation.desktop = std::nullopt;
        qa.activation = &activation;
        qa.screen = [] { return QGuiApplication::primaryScreen(); };
        qa.clock = &testClock;
        controller = std::make_unique<QuickAskController>(qa);
    }

    // The controller goes first by hand. The clock is declared after it and would otherwise be
    // destroyed earlier, while the controller still holds a pointer to it.
    ~QuickAskControllerTest() override { controller.reset(); }

    // Returns when the panel is shown and the capture has ended, so the context and the height
    // that depends on it are settled. Without text the selection is captured; with text it is
    // taken as handed in.
    void open(std::optional<QString> text = std::nullopt, std::optional<QString> app = std::nullopt)
    {
        controller->show(text, app);
        ASSERT_EVENTUALLY(controller->isShown() && !controller->capturing());
    }

    void waitForTurn()
    {
        ASSERT_EVENTUALLY(!controller->vm()->busy());
    }

    // Looks at the newest request and keeps the last message with the user's role, because the
    // request repeats the earlier turns. At least one request must have arrived, otherwise the
    // index is −1.
    QString lastUserMessage()
    {
        const auto messages = requestMessages(int(server.requests().size()) - 1);
        QString last;
        for (const auto &m : messages)
            if (m.value("role", "") == "user")
                last = QString::fromStdString(m.value("content", ""));
        return last;
    }

    WarningCollector warnings;
    TestWindowActivation activation;
    std::unique_ptr<QuickAskController> controller;
    // The spaces around the text are deliberate: they show whether a captured selection is passed
    // on unchanged.
    SelectionCapture::Result captured{QStringLiteral("文本编辑器"), std::nullopt, QStringLiteral("  合同第三条  ")};
    bool trusted = true;
    int captures = 0;
    QList<qint64> handedOver;
    TestClock testClock{QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC)};
    // A reference into the test clock, so assigning to it moves the controller's time. It must
    // stay below the clock it refers to.
    QDateTime &clock = testClock.at;
};

TEST_F(QuickAskControllerTest, HotkeyOpensOverTheScreenReadsTheSelectionAndClosesAgain)
{
    controller->toggle();
    ASSERT_EVENTUALLY(controller->isShown() && !controller->capturing());
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(controller->context().appName, captured.appName);
    // Equal including the outer spaces; a captured selection is not trimmed.
    EXPECT_EQ(controller->context().text, captured.text);
    EXPECT_TRUE(controller->includeSelection());

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = controller->panel()->geometry();
    EXPECT_EQ(frame.width(), 680);
    EXPECT_EQ(frame.center().x(), area.center().x());
    // One fifth down the available area: with a top of 0 and a height of 800 the panel would start
    // at 160.
    EXPECT_EQ(frame.top(), area.top() + qRound(area.height() * 0.2));
    // No model service configured in the fixture's settings: the notice row adds its room.
    ASSERT_EVENTUALLY_EQ(controller->panel()->height(), 202 + 46);

    // The same key closes the visible panel and returns the focus to window 91.
    controller->toggle();
    ASSERT_EVENTUALLY(!controller->panel()->isVisible());
    EXPECT_EQ(activation.activated, QList<quint64>{91});
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(QuickAskControllerTest, CompactHeightFollowsTheSelectionRow)
{
    // The heights are those without the model notice; the checks account for its 46 separately.
    struct Case
    {
        bool trusted;
        bool hintDismissed;
        std::optional<QString> app;
        std::optional<QString> text;
        bool includeSelection;
        int height;
    };
    const QList<Case> cases = {
        {true, false, QStringLiteral("A"), QStringLiteral("x"), true, 202},  // the chip
        {true, false, QStringLiteral("A"), QStringLiteral("x"), false, 116}, // chip removed, text known
        {true, false, QStringLiteral("A"), std::nullopt, true, 146},          // nothing selected in A
        {false, false, std::nullopt, std::nullopt, true, 146},                // the accessibility hint
        {false, true, std::nullopt, std::nullopt, true, 116},                 // hint dismissed
        {true, false, std::nullopt, std::nullopt, true, 116},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        trusted = c.trusted;
        captured = {c.app, std::nullopt, c.text};
        controller->setHintDismissed(c.hintDismissed);
        open();
        // Set after the opening, since the height follows from both the captured text and this
        // flag: the same text gives 202 with it and 116 without.
        controller->setIncludeSelection(c.includeSelection);
        // The notice row is part of the compact height in this fixture, so 46 is taken off: 248
        // becomes 202 for the first case.
        EXPECT_EQ(controller->compactHeight() - 46, c.height);
        ASSERT_EVENTUALLY_EQ(controller->panel()->height(), c.height + 46);
    }
    controller->setHintDismissed(true);
    // The choice is written to the program's settings and not just kept in the controller.
    EXPECT_TRUE(appDefaults().boolean(QStringLiteral("quickask.hintDismissed")));
}

TEST_F(QuickAskControllerTest, QuestionGoesWithTheSelectionOnceAndTheReplyStreamsIntoThePanel)
{
    open();
    controller->setInput(QStringLiteral("这条什么意思？"));
    // Queued before the question is sent, so the server has its answer ready when the request
    // comes in.
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("意思是"), QStringLiteral("按月付款。")}));
    controller->submit();
    // Checked before any reply has been waited for: submitting itself empties the field, uses up
    // the selection and starts the conversation.
    EXPECT_TRUE(controller->input().isEmpty());
    EXPECT_FALSE(controller->includeSelection());
    EXPECT_TRUE(controller->hasConversation());
    // With a conversation the panel takes this one height, whatever the selection row would have
    // needed.
    ASSERT_EVENTUALLY_EQ(controller->panel()->height(), 560);
    waitForTurn();
    // The expected text is built by the same function the program uses, with the selection's
    // spaces still in it, so the test does not depend on the wording of the prompt.
    EXPECT_EQ(lastUserMessage(),
              QuickAskPrompt::compose(QStringLiteral("这条什么意思？"), QStringLiteral("  合同第三条  "),
                                      QStringLiteral("文本编辑器"), QStringLiteral("zh")));
    ASSERT_EQ(controller->vm()->messageModel()->total(), 2);
    // The two streamed pieces end up as one message, next to the question: two in total.
    EXPECT_EQ(controller->vm()->messages().last().content, QStringLiteral("意思是按月付款。"));

    // The follow-up goes without the selection.
    controller->setInput(QStringLiteral("再简单点"));
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("按月付。")}));
    controller->submit();
    waitForTurn();
    // Exactly the typed words, without the selection or any text around it.
    EXPECT_EQ(lastUserMessage(), QStringLiteral("再简单点"));

    // The view shows the composed question as a bubble with its selection chip.
    QQuickItem *view = controller->panel()->view();
    ASSERT_TRUE(view);
    ASSERT_EVENTUALLY(findItem(view, QStringLiteral("user-selection-label")))
        << warnings.warnings().join('\n').toStdString();
    EXPECT_EQ(findItem(view, QStringLiteral("user-selection-label"))->property("text"),
              QStringLiteral("来自「文本编辑器」的选中文字"));
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// The panel's cards and event lines are written in the interface language.
TEST_F(QuickAskControllerTest, TheConversationTakesTheInterfaceLanguage)
{
    // Set before the opening, because the view takes its language from there.
    setKitLanguage(QStringLiteral("en"));
    open();
    controller->setInput(QStringLiteral("What does it mean?"));
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("Monthly payments.")}));
    controller->submit();
    waitForTurn();
    QQuickItem *view = controller->panel()->view();
    ASSERT_TRUE(view);
    ASSERT_EVENTUALLY(findItem(view, QStringLiteral("quickask-messages")));
    EXPECT_EQ(findItem(view, QStringLiteral("quickask-messages"))->property("language"), QStringLiteral("en"));
    // The language is not part of the fixture, so the test has to undo its change itself.
    setKitLanguage(QString());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(QuickAskControllerTest, BlankQuestionWithoutSelectionSendsNothing)
{
    // The missing selection matters: with one, an empty question may be sent, as the send button
    // in the view's test shows.
    captured = {QStringLiteral("终端"), std::nullopt, std::nullopt};
    open();
    controller->setInput(QStringLiteral("   \n "));
    controller->submit();
    EXPECT_FALSE(controller->vm()->busy());
    EXPECT_TRUE(server.requests().isEmpty());
    // What was typed stays in the field, since nothing was sent.
    EXPECT_EQ(controller->input(), QStringLiteral("   \n "));
}

TEST_F(QuickAskControllerTest, ConversationContinuesWithinTenMinutesOfLastUse)
{
    open();
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("好")}));
    controller->setInput(QStringLiteral("你好"));
    controller->submit();
    waitForTurn();
    const auto first = controller->vm()->conversationId();
    // The id exists once a turn has been stored, so it is read after the wait.
    ASSERT_TRUE(first);

    controller->hide();
    ASSERT_EVENTUALLY(!controller->panel()->isVisible());
    // Exactly ten minutes after the hiding at 9:00:00, so at 9:10:00, still continues; the limit
    // itself is included.
    clock = clock.addSecs(600);
    open();
    EXPECT_EQ(controller->vm()->conversationId(), first);
    ASSERT_EVENTUALLY_EQ(controller->panel()->height(), 560);

    controller->hide();
    ASSERT_EVENTUALLY(!controller->panel()->isVisible());
    // Counted from the second hiding at 9:10:00, this makes 9:20:01, one second over the limit,
    // and a new conversation begins.
    clock = clock.addSecs(601);
    open();
    EXPECT_NE(controller->vm()->conversationId(), first);
    EXPECT_FALSE(controller->hasConversation());
}

TEST_F(QuickAskControllerTest, HandedInTextIsNeverCapturedAndReplacesTheSelection)
{
    // Handed-in text loses its outer blanks and line breaks, unlike a captured selection.
    open(QStringLiteral("\n  会议纪要  \n"), QStringLiteral("邮件"));
    EXPECT_EQ(captures, 0);
    EXPECT_EQ(controller->context(),
              (SelectionCapture::Result{QStringLiteral("邮件"), std::nullopt, QStringLiteral("会议纪要")}));
    controller->setInput(QStringLiteral("总结"));
    // The panel is still open here: new text replaces the context and also clears the half-written
    // question.
    open(QStringLiteral("第二段"), std::nullopt);
    EXPECT_TRUE(controller->input().isEmpty());
    EXPECT_EQ(controller->context().text, QStringLiteral("第二段"));
    EXPECT_EQ(captures, 0);
}

TEST_F(QuickAskControllerTest, ContinueInMainWindowHandsTheConversationOver)
{
    open();
    // Nothing has been asked yet, so there is no id to hand over and the −1 of the fixture's
    // callback appears.
    controller->continueInMainWindow();
    EXPECT_EQ(handedOver, QList<qint64>{-1});

    open();
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("好")}));
    controller->setInput(QStringLiteral("记一下"));
    controller->submit();
    waitForTurn();
    const qint64 id = *controller->vm()->conversationId();
    // Ctrl+Return anywhere in the panel does the same.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    // Sent to the window itself, so no item in the view needs to hold the focus.
    QCoreApplication::sendEvent(controller->panel(), &press);
    EXPECT_EQ(handedOver.last(), id);
    // After the hand-over the panel lets go of the conversation, which now continues in the main
    // window.
    EXPECT_FALSE(controller->hasConversation());
    ASSERT_EVENTUALLY(!controller->panel()->isVisible());
}

TEST_F(QuickAskControllerTest, LosingTheKeyboardClosesOnlyWhenNothingRuns)
{
    open();
    // Right after the opening the panel takes the keyboard back instead.
    controller->keyboardLost();
    EXPECT_TRUE(controller->isShown());

    // Passes the time in which a lost keyboard is fetched back, so the next loss is judged by
    // whether a turn is running.
    QTest::qWait(QuickAskController::RefocusWindowMs + 20);
    FakeLLMServer::Reply slow = FakeLLMServer::textStream({QStringLiteral("慢"), QStringLiteral("慢来")}, {}, 120);
    // Stretches the reply, so the turn is certainly still running when the keyboard is lost.
    slow.pauseMs = 300;
    server.enqueue(slow);
    controller->setInput(QStringLiteral("讲讲"));
    controller->submit();
    ASSERT_TRUE(controller->vm()->busy());
    controller->keyboardLost();
    EXPECT_TRUE(controller->isShown());
    waitForTurn();
    // The same call as before, but with the turn finished it closes the panel.
    controller->keyboardLost();
    EXPECT_FALSE(controller->isShown());

    // Escape hides it too; the reply is kept.
    open();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(controller->panel(), &escape);
    EXPECT_FALSE(controller->isShown());
    // Question and reply are both still there, as hiding does not touch the messages.
    EXPECT_EQ(controller->vm()->messageModel()->total(), 2);
}

TEST_F(QuickAskControllerTest, ShowingDuringTheFadeOutKeepsThePanel)
{
    open();
    controller->hide();
    open();
    // Waits until the end of the abandoned fade-out has passed; its last step must not hide the
    // panel that was reopened meanwhile.
    QTest::qWait(QuickAskController::FadeOutMs + 80);
    EXPECT_TRUE(controller->panel()->isVisible());
}

TEST_F(QuickAskControllerTest, ViewShowsOneSelectionRowAndTheSendStateOfTheOpening)
{
    // One opening and the single row it should show between the input and the notice, with the
    // state of the send button.
    struct Case
    {
        bool trusted;
        bool hintDismissed;
        std::optional<QString> app;
        std::optional<QString> text;
        QString row; // empty: none of the rows
        bool canSend;
    };
    const QList<Case> cases = {
        {true, false, QStringLiteral("备忘录"), QStringLiteral("选中的一段"), QStringLiteral("quickask-selection"), true},
        {false, false, std::nullopt, std::nullopt, QStringLiteral("quickask-hint"), false},
        {true, false, QStringLiteral("备忘录"), std::nullopt, QStringLiteral("quickask-no-selection"), false},
        {false, true, std::nullopt, std::nullopt, QString(), false},
    };
    // The reading row is in no case the expected one, because open() returns after the capture has
    // ended; it is listed to prove that it is gone by then.
    const QStringList rows = {QStringLiteral("quickask-reading"), QStringLiteral("quickask-selection"),
                              QStringLiteral("quickask-hint"), QStringLiteral("quickask-no-selection")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        trusted = c.trusted;
        controller->setHintDismissed(c.hintDismissed);
        captured = {c.app, std::nullopt, c.text};
        open();
        QQuickItem *view = controller->panel()->view();
        ASSERT_TRUE(view);
        // The items are looked up by name and used at once, so hidden rows have to exist in the
        // view too.
        for (const QString &row : rows)
            EXPECT_EQ(findItem(view, row)->isVisible(), row == c.row) << row.toStdString();
        // The input is empty in these cases, so the selection alone decides whether anything can
        // be sent.
        EXPECT_EQ(findItem(view, QStringLiteral("quickask-send"))->isEnabled(), c.canSend);
        // The model notice shows without a configured service (the fixture has none).
        EXPECT_TRUE(findItem(view, QStringLiteral("quickask-model-notice"))->isVisible());
    }
    // The chip's title names the application; removing it brings back the plain placeholder.
    captured = {QStringLiteral("备忘录"), std::nullopt, QStringLiteral("一段")};
    trusted = true;
    open();
    QQuickItem *view = controller->panel()->view();
    EXPECT_EQ(findItem(view, QStringLiteral("quickask-selection-title"))->property("text"),
              QStringLiteral("来自「备忘录」的选中文字"));
    EXPECT_EQ(findItem(view, QStringLiteral("quickask-placeholder"))->property("text"),
              QStringLiteral("想对选中的内容做什么？直接回车就是「帮我看看」"));
    controller->setIncludeSelection(false);
    EXPECT_EQ(findItem(view, QStringLiteral("quickask-placeholder"))->property("text"),
              QStringLiteral("问岚朵，或让它帮你办件事"));
    // The panel shrinks with the chip gone: 116 for the bare input plus 46 for the notice, 162 in
    // all.
    ASSERT_EVENTUALLY_EQ(controller->panel()->height(), 116 + 46);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// Older messages shown above the first row move where the list's content starts; a movement
// that ends at the real end afterwards still has the list keep to the newest message.
TEST_F(QuickAskControllerTest, AMovementEndingAtTheEndFollowsAfterOlderMessagesAreShown)
{
    const auto conversation = store.conversations().createConversation();
    ASSERT_TRUE(conversation);
    // More messages than one step shows, so some stay hidden and showEarlier() has something to
    // bring in.
    for (int i = 0; i < ChatMessageModel::pageStep + 40; ++i) {
        StoredMessage m;
        m.conversationId = *conversation;
        m.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
        m.content = QStringLiteral("第%1条").arg(i);
        store.conversations().append(m);
    }
    open();
    controller->vm()->open(*conversation);
    ChatMessageModel *rows = controller->vm()->messageModel();
    ASSERT_GT(rows->hidden(), 0);
    QQuickItem *view = controller->panel()->view();
    ASSERT_TRUE(view);
    QQuickItem *list = nullptr;
    // The list is looked up anew on each try, since the view creates it after the conversation
    // opens; a height above 0 means it has been laid out.
    ASSERT_EVENTUALLY((list = findItem(view, QStringLiteral("quickask-messages"))) && list->height() > 0);
    QTest::qWait(50);

    rows->showEarlier();
    const auto real = [list](const char *name) { return list->property(name).toReal(); };
    // Rows added above the first one push the content's start below zero. Waiting for that makes
    // sure the situation under test has come about.
    ASSERT_EVENTUALLY(real("originY") < -100) << real("originY");
    // Cleared first, so a true value afterwards can come from the end of the movement alone.
    list->setProperty("follow", false);
    // The real end has to count the shifted start: with originY −500, a content height of 2000, a
    // margin of 10 and a list height of 400 it is 1110. Without originY it would be 1610, beyond
    // the end.
    list->setProperty("contentY", real("originY") + real("contentHeight") + real("bottomMargin") - real("height"));
    QMetaObject::invokeMethod(list, "movementEnded");
    EXPECT_TRUE(list->property("follow").toBool());

    // Ended well above the end, it stops following.
    list->setProperty("contentY", real("originY"));
    QMetaObject::invokeMethod(list, "movementEnded");
    EXPECT_FALSE(list->property("follow").toBool());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// Each row takes the chat's view of its type: the user's bubble, the reply, a card, the line of
// a waiting and of a finished call, an event and an intent line.
TEST_F(QuickAskControllerTest, EachRowTakesTheViewOfItsType)
{
    const auto conversation = store.conversations().createConversation();
    ASSERT_TRUE(conversation);
    chatcard::ChatCard reminder;
    reminder.type = QStringLiteral("reminder");
    reminder.id = 7;
    reminder.title = QStringLiteral("去体检");
    // The message fields that select a view, and the object name by which that view is recognised.
    struct Row
    {
        const char *role;
        const char *content;
        std::optional<QString> status;
        std::optional<QString> card;
        const char *view; // the object name of the row's view
    };
    // The two tool rows share their role; the status alone decides between a request for approval
    // and a finished line.
    const QList<Row> rows = {
        {"user", "问一下", std::nullopt, std::nullopt, "quickask-user"},
        {"assistant", "这样办", std::nullopt, std::nullopt, "reply-text"},
        {"tool", "", QStringLiteral("pending"), std::nullopt, "chat-approval"},
        {"tool", "已发送", QStringLiteral("approved"), std::nullopt, "chat-tool-line"},
        {"card", "", std::nullopt, reminder.jsonText(), "chat-card"},
        {"event", "完成了 去体检", std::nullopt, std::nullopt, "chat-event-line"},
        {"intent", "看看这个提醒", std::nullopt, std::nullopt, "chat-intent-line"},
    };
    for (const Row &row : rows) {
        StoredMessage m;
        m.conversationId = *conversation;
        m.role = QString::fromLatin1(row.role);
        m.content = QString::fromUtf8(row.content);
        // The tool's name and title are filled in for tool rows alone; the other roles leave them
        // unset.
        if (m.role == u"tool") {
            m.toolName = QStringLiteral("send_sms");
            m.toolTitle = QStringLiteral("发送短信");
        }
        m.toolStatus = row.status;
        m.cardJSON = row.card;
        m.createdAt = clock;
        ASSERT_TRUE(store.conversations().append(m));
    }
    open();
    // Opened after the panel, which starts without a conversation; the stored one then replaces
    // it.
    controller->vm()->open(*conversation);
    QQuickItem *view = controller->panel()->view();
    ASSERT_TRUE(view);
    QQuickItem *list = nullptr;
    // Waits for the full row count, so that every index used below exists.
    ASSERT_EVENTUALLY((list = findItem(view, QStringLiteral("quickask-messages"))) && list->property("count").toInt() == rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        QQuickItem *item = nullptr;
        // The list returns null for a row it has not created yet, so the call is repeated until
        // the item is there.
        ASSERT_EVENTUALLY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i)) && item);
        // The row's inner view may appear later than the row itself, hence a second wait.
        ASSERT_EVENTUALLY(findItem(item, QString::fromLatin1(rows[i].view)));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}
