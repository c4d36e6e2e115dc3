#include "AppCommands.h"
#include "BusyMachine.h"
#include "ChatLayoutLog.h"
#include "ChatListView.h"
#include "ChatMessageModel.h"
#include "ChatViewModel.h"
#include "ConversationCore.h"
#include "DataStore.h"
#include "EnglishInterface.h"
#include "Eventually.h"
#include "FakeLLMServer.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "ListEnd.h"
#include "OndravaApplication.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

namespace {

// Short replies in the main window's chat: once a reply is in and the list at rest, the list
// shows its very end, not the reply's text with space below it still to scroll to; nor does a
// question of several lines, growing the composer, push the list's end out of view.
class ChatListEndJourneyTest : public InMemoryAppTest
{
protected:
    void SetUp() override
    {
        InMemoryAppTest::SetUp();
        ASSERT_TRUE(server.start());
    }

    // How far the list's view stands above its end (the bottom margin included); a list
    // shorter than its view ends at its top.
    static double shortOfEnd(QQuickItem *list)
    {
        const double top = list->property("originY").toDouble() - list->property("topMargin").toDouble();
        return std::max(top, ListEnd::endY(list)) - list->property("contentY").toDouble();
    }

    struct Case
    {
        QSize window{1280, 820};
        // Earlier turns in the store, the conversation opened before the first question.
        int storedTurns = 0;
        // The interface thread loses the processor now and then, as on a busy machine.
        bool loaded = false;
    };
    void shortReplies(const Case &setup, const QString &question);

    FakeLLMServer server;
};

void ChatListEndJourneyTest::shortReplies(const Case &setup, const QString &question)
{
    WarningCollector warnings;
    BusyMachine busy(11);
    if (setup.loaded)
        busy.start(7);
    {
        auto container = onboarded(containerOver(server));
        ASSERT_TRUE(container);
        std::optional<qint64> stored;
        if (setup.storedTurns > 0) {
            ConversationCore &core = container->store().conversations();
            stored = core.createConversation(QStringLiteral("earlier"));
            ASSERT_TRUE(stored);
            for (int turn = 0; turn < setup.storedTurns; ++turn) {
                StoredMessage message;
                message.conversationId = *stored;
                message.role = QStringLiteral("user");
                message.content = QStringLiteral("question %1").arg(turn);
                ASSERT_TRUE(core.append(message));
                message.role = QStringLiteral("assistant");
                message.content = turn % 2 ? QStringLiteral("好的。") : QStringLiteral("一段比较长的文字，讲清楚这件事的来龙去脉。").repeated(6);
                ASSERT_TRUE(core.append(message));
            }
        }
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        window->resize(setup.window);
        if (stored)
            app.chatViewModel().open(*stored);
        app.commands().toggleChat();
        // In a narrow window the column comes, the sidebar folds away, and the column is made again.
        ASSERT_EVENTUALLY(Journey::shown(window, QStringLiteral("chat-screen")) != nullptr);
        waitFor([] { return false; }, 300);
        ChatViewModel &chat = app.chatViewModel();
        QQuickItem *list = nullptr;
        const QString longer = (QStringLiteral("一段比较长的文字，讲清楚这件事的来龙去脉。").repeated(8) + QStringLiteral("\n\n")).repeated(4);
        const QStringList replies = {QStringLiteral("好的。"), longer, QStringLiteral("Sure, noted for nine tomorrow."),
                                     QStringLiteral("好的，明天九点提醒你。\n\n记得带上证件。"), longer,
                                     QStringLiteral("Done."), QStringLiteral("收到。"), QStringLiteral("好的。"),
                                     QStringLiteral("- 一\n- 二")};
        const auto atEnd = [&] { return std::abs(shortOfEnd(list)) <= 1 && !list->property("moving").toBool(); };
        for (int turn = 0; turn < replies.size(); ++turn) {
            SCOPED_TRACE(turn);
            // The service thinks a while first: the list shows the waiting dots, then the reply.
            FakeLLMServer::Reply streamed = FakeLLMServer::textPieces({replies[turn].left(3), replies[turn].mid(3)});
            streamed.pauseMs = 20;
            streamed.silenceAfter = 0;
            streamed.silenceMs = 600;
            server.enqueue(streamed);
            if (turn == 0 && !stored)
                server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "提醒"}}));
            server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "无"}}));
            // Typed into the composer and sent with Enter: the composer changes height as it
            // empties, and the list with it.
            QQuickItem *field = Journey::shown(window, QStringLiteral("问点什么，或让我帮你做点什么"));
            ASSERT_NE(field, nullptr);
            field->forceActiveFocus();
            for (const QChar c : QStringLiteral("%1 %2").arg(question).arg(turn))
                QTest::keyClick(window, c.toLatin1());
            // Every other question runs over several lines: the composer grows as they are
            // typed, and the list above it keeps to its end.
            if (turn % 2) {
                const qreal before = list ? list->height() : 0;
                for (int line = 0; line < 4; ++line) {
                    QTest::keyClick(window, Qt::Key_Return, Qt::ShiftModifier);
                    QTest::keyClick(window, 'x');
                }
                if (list) {
                    ASSERT_TRUE(waitFor([&] { return list->height() < before - 40; }, 2000)) << "the composer did not grow";
                    EXPECT_TRUE(waitFor(atEnd, 1000)) << "while typing, short of the end by " << shortOfEnd(list);
                }
            }
            QTest::keyClick(window, Qt::Key_Return);
            ASSERT_TRUE(waitFor([&] { return server.pending() == 0 && !chat.busy(); }, 10000)) << "turn not answered";
            ASSERT_EQ(chat.messageModel()->messages().back().content, replies[turn]);
            list = list ? list : Journey::shown(window, QStringLiteral("chat-list"));
            ASSERT_NE(list, nullptr);
            // At rest at its end, and still there once everything under the reply has come.
            EXPECT_TRUE(waitFor(atEnd, 2000));
            waitFor([] { return false; }, 300);
            EXPECT_TRUE(atEnd()) << "short of the end by " << shortOfEnd(list) << ": contentY "
                                 << list->property("contentY").toDouble() << " originY "
                                 << list->property("originY").toDouble() << " contentHeight "
                                 << list->property("contentHeight").toDouble() << " height " << list->height() << "\n"
                                 << ChatLogRing::shared().snapshot().mid(std::max<qsizetype>(0, ChatLogRing::shared().snapshot().size() - 30)).join(u'\n').toStdString();
            QString fault;
            EXPECT_TRUE((fault = newestShown(list)).isEmpty()) << fault.toStdString();
        }
    }
    EXPECT_TRUE(noWarnings(warnings));
}

TEST_F(ChatListEndJourneyTest, ShortRepliesInTheChatColumnLeaveTheListAtItsEnd)
{
    shortReplies({}, QStringLiteral("remind me about it"));
}

TEST_F(ChatListEndJourneyTest, ShortRepliesInANarrowWindowLeaveTheListAtItsEnd)
{
    shortReplies({.window = {900, 800}}, QStringLiteral("remind me about it"));
}

TEST_F(ChatListEndJourneyTest, ShortRepliesInTheEnglishInterfaceLeaveTheListAtItsEnd)
{
    const EnglishInterface english;
    shortReplies({}, QStringLiteral("remind me"));
}

TEST_F(ChatListEndJourneyTest, ShortRepliesAfterALongConversationOnABusyMachineLeaveTheListAtItsEnd)
{
    shortReplies({.storedTurns = 30, .loaded = true}, QStringLiteral("remind me about it"));
}

TEST_F(ChatListEndJourneyTest, ShortRepliesInTheEnglishInterfaceOnABusyMachineLeaveTheListAtItsEnd)
{
    const EnglishInterface english;
    shortReplies({.window = {900, 800}, .loaded = true}, QStringLiteral("remind me"));
}

} // namespace
