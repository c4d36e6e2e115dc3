#include "BusyMachine.h"
#include "ChatLayoutLog.h"
#include "ChatListView.h"
#include "ChatMessageModel.h"
#include "ChatViewModel.h"
#include "ConversationCore.h"
#include "DataStore.h"
#include "Eventually.h"
#include "FakeLLMServer.h"
#include "FindItem.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "ListEnd.h"
#include "AppCommands.h"
#include "OndravaApplication.h"
#include "UserPreferences.h"
#include "WheelInput.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

namespace {

// The application's chat over a local model service, as a user has it: the main window, its
// chat column, questions typed into the composer and sent with Enter, replies streamed in many
// small pieces.
class ChatTurnsJourneyTest : public InMemoryAppTest
{
protected:
    void SetUp() override
    {
        InMemoryAppTest::SetUp();
        ASSERT_TRUE(server.start());
    }

    static QString lastLines(const QStringList &lines, int count)
    {
        return lines.mid(std::max<qsizetype>(0, lines.size() - count)).join(u'\n');
    }

    void hundredTurns(bool loaded);

    FakeLLMServer server;
};

// Replies of the sizes a conversation brings: a line, a paragraph, a list, a table, code, and
// replies taller than the view.
QString replyOf(int turn)
{
    switch (turn % 7) {
    case 0:
        return QStringLiteral("好的，第 %1 轮。").arg(turn);
    case 1:
        return QStringLiteral("第 %1 轮：一段比较长的文字，讲清楚这件事的来龙去脉。").arg(turn).repeated(8);
    case 2:
        return QStringLiteral("## 第 %1 轮\n\n- 一\n- 二\n  - 二点一\n- 三\n\n> 记得带上证件。").arg(turn);
    case 3:
        return QStringLiteral("| 项目 | 金额 |\n|---|---:|\n| 午饭 | 32 |\n| 打车 | %1 |\n\n合计如上。").arg(turn);
    case 4:
        return QStringLiteral("```python\n") + QStringLiteral("print(%1)\n").arg(turn).repeated(12) + QStringLiteral("```\n\n完成。");
    case 5:
        return (QStringLiteral("第 %1 轮的长回复。\n\n").arg(turn) + QStringLiteral("一段话，").repeated(60) + u'\n').repeated(6);
    default:
        return QStringLiteral("Turn %1: the follow-up is at nine, bring the insurance card. ").arg(turn).repeated(20);
    }
}

TEST_F(ChatTurnsJourneyTest, AHundredQuestionsTypedIntoTheComposerEachEndWithTheNewestReplyInView)
{
    hundredTurns(false);
}

// The same on a busy machine, where the newest reply was once seen off screen in 12 of 100 turns.
TEST_F(ChatTurnsJourneyTest, AHundredQuestionsOnABusyMachineEachEndWithTheNewestReplyInView)
{
    hundredTurns(true);
}

void ChatTurnsJourneyTest::hundredTurns(bool loaded)
{
    WarningCollector warnings;
    BusyMachine busy(7);
    if (loaded)
        busy.start(7);
    {
        OndravaApplication app(onboarded(containerOver(server)), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        app.commands().toggleChat();
        ASSERT_EVENTUALLY(Journey::shown(window, QStringLiteral("问点什么，或让我帮你做点什么")) != nullptr);
        QQuickItem *field = Journey::shown(window, QStringLiteral("问点什么，或让我帮你做点什么"));
        ChatViewModel &chat = app.chatViewModel();
        QQuickItem *list = nullptr;
        int failures = 0;
        for (int turn = 0; turn < 100; ++turn) {
            SCOPED_TRACE(turn);
            const QString reply = replyOf(turn);
            // A model streams a few characters per event, and a network read brings several.
            QStringList fragments;
            for (qsizetype at = 0; at < reply.size(); at += 6)
                fragments << reply.mid(at, 6);
            FakeLLMServer::Reply streamed = FakeLLMServer::textStream(fragments, {}, 600);
            streamed.pauseMs = 3;
            server.enqueue(streamed);
            // After a turn the assistant names a new conversation once, then looks for memories
            // in it: answered here, so that no reply of a turn goes to them.
            if (turn == 0)
                server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "一百个问题"}}));
            server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "无"}}));

            field->forceActiveFocus();
            const QString question = QStringLiteral("question %1").arg(turn);
            for (const QChar c : question)
                QTest::keyClick(window, c.toLatin1());
            QTest::keyClick(window, Qt::Key_Return);
            ASSERT_TRUE(waitFor([&] { return server.pending() == 0 && !chat.busy(); }, 10000))
                << "turn not answered";
            const QList<ChatMessageRow> rows = chat.messageModel()->messages();
            ASSERT_EQ(rows.value(rows.size() - 2).content, QStringLiteral("question %1").arg(turn));
            ASSERT_EQ(rows.back().content, reply);
            list = list ? list : Journey::shown(window, QStringLiteral("chat-list"));
            ASSERT_NE(list, nullptr);
            // The view comes to rest with the reply in it; nothing of the user's moves it.
            QString fault;
            const bool shown = waitFor([&] { return (fault = newestShown(list)).isEmpty() && !list->property("moving").toBool(); }, 2000);
            EXPECT_TRUE(shown) << fault.toStdString() << " contentY " << list->property("contentY").toDouble()
                               << " originY " << list->property("originY").toDouble() << " contentHeight "
                               << list->property("contentHeight").toDouble() << " height " << list->height() << "\n"
                               << lastLines(ChatLogRing::shared().snapshot(), 40).toStdString();
            if (!shown && ++failures > 3)
                break;
        }
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// A reply many screens long streams in as a model sends it, a few characters every few
// milliseconds: the view follows it, never moving back, and at no moment is it blank.
TEST_F(ChatTurnsJourneyTest, AReplyManyScreensLongStreamingInNeverLeavesTheViewBlank)
{
    WarningCollector warnings;
    {
        OndravaApplication app(onboarded(containerOver(server)), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        app.commands().toggleChat();
        ASSERT_EVENTUALLY(Journey::shown(window, QStringLiteral("问点什么，或让我帮你做点什么")) != nullptr);
        QQuickItem *field = Journey::shown(window, QStringLiteral("问点什么，或让我帮你做点什么"));
        ChatViewModel &chat = app.chatViewModel();
        const QString reply = QStringLiteral("很多屏。\n\n")
                            + (QStringLiteral("这一段讲的是一件事情的很多细节，").repeated(30) + QStringLiteral("\n\n")).repeated(25)
                            + QStringLiteral("```\n") + QStringLiteral("x = 1\n").repeated(40) + QStringLiteral("```\n\n结束。");
        QStringList fragments;
        for (qsizetype at = 0; at < reply.size(); at += 3)
            fragments << reply.mid(at, 3);
        FakeLLMServer::Reply streamed = FakeLLMServer::textStream(fragments, {}, 600);
        streamed.pauseMs = 4;
        server.enqueue(streamed);
        server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "细节"}}));
        server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "无"}}));
        field->forceActiveFocus();
        Journey::type(window, QStringLiteral("details"));
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return chat.busy(); }, 5000));
        QQuickItem *list = Journey::shown(window, QStringLiteral("chat-list"));
        ASSERT_NE(list, nullptr);
        // Every move of the view back up while it follows the newest row, as it happens.
        QQmlComponent watcherComponent(qmlEngine(list));
        watcherComponent.setData("import QtQuick\nItem { id: w; required property Item list; required property Item screen\n"
                                 "property int backs: 0; property real last: list.contentY\n"
                                 "Connections { target: w.list; function onContentYChanged() {\n"
                                 "  if (w.screen.follow && w.list.contentY < w.last - 100) ++w.backs; w.last = w.list.contentY } } }",
                                 QUrl(QStringLiteral("qrc:/chat-journey-test/Watcher.qml")));
        std::unique_ptr<QObject> watcher(watcherComponent.createWithInitialProperties(
            {{QStringLiteral("list"), QVariant::fromValue(list)},
             {QStringLiteral("screen"), QVariant::fromValue(Journey::shown(window, QStringLiteral("chat-screen")))}}));
        ASSERT_TRUE(watcher) << watcherComponent.errorString().toStdString();
        // Some of the reply's text is drawn in view: a row of it built, shown, in sight.
        auto drawn = [&] {
            QQuickItem *newest = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, newest),
                                      Q_ARG(int, list->property("count").toInt() - 1));
            for (QQuickItem *text : newest ? findItems(newest, QStringLiteral("markdown-row")) : QList<QQuickItem *>()) {
                const qreal y = text->mapToItem(list, QPointF()).y();
                if (text->isVisible() && text->property("built").toBool() && text->property("shown").toBool()
                    && y < list->height() && y + text->height() > 0)
                    return true;
            }
            return false;
        };
        // From the reply's first drawn text on: the longest time nothing of it was drawn in view.
        QElapsedTimer clock;
        clock.start();
        std::optional<qint64> blankSince;
        qint64 longestBlank = 0;
        bool drawnOnce = false;
        QString firstBlank;
        while (chat.busy() && clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const bool now = drawn();
            drawnOnce = drawnOnce || now;
            if (now || !drawnOnce) {
                blankSince.reset();
                continue;
            }
            if (!blankSince) {
                blankSince = clock.elapsed();
                if (firstBlank.isEmpty())
                    firstBlank = QStringLiteral("at %1 ms: contentY %2 contentHeight %3 originY %4")
                                     .arg(clock.elapsed()).arg(list->property("contentY").toDouble())
                                     .arg(list->property("contentHeight").toDouble()).arg(list->property("originY").toDouble());
            }
            longestBlank = std::max(longestBlank, clock.elapsed() - *blankSince);
        }
        EXPECT_TRUE(drawnOnce);
        EXPECT_EQ(watcher->property("backs").toInt(), 0);
        EXPECT_LT(longestBlank, 300) << "first blank " << firstBlank.toStdString();
        ASSERT_TRUE(waitFor([&] { return server.pending() == 0 && !chat.busy(); }, 10000));
        QString fault;
        EXPECT_TRUE(waitFor([&] { return (fault = newestShown(list)).isEmpty(); }, 2000)) << fault.toStdString();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

} // namespace

// Reading far up a long conversation, the user types a question and sends it: the view goes to
// the question, and then follows the reply.
TEST_F(ChatTurnsJourneyTest, AQuestionSentWhileReadingFarUpBringsTheNewestRowIntoView)
{
    WarningCollector warnings;
    {
        auto container = onboarded(containerOver(server));
        ConversationCore &core = container->store().conversations();
        const auto conversation = core.createConversation(QStringLiteral("很长的对话"));
        ASSERT_TRUE(conversation);
        for (int turn = 0; turn < 30; ++turn) {
            StoredMessage question;
            question.conversationId = *conversation;
            question.role = QStringLiteral("user");
            question.content = QStringLiteral("第 %1 个问题").arg(turn);
            ASSERT_TRUE(core.append(question));
            StoredMessage answer = question;
            answer.role = QStringLiteral("assistant");
            answer.content = replyOf(turn);
            ASSERT_TRUE(core.append(answer));
        }
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        ChatViewModel &chat = app.chatViewModel();
        chat.open(*conversation);
        app.commands().toggleChat();
        ASSERT_EVENTUALLY(Journey::shown(window, QStringLiteral("问点什么，或让我帮你做点什么")) != nullptr);
        QQuickItem *field = Journey::shown(window, QStringLiteral("问点什么，或让我帮你做点什么"));
        QQuickItem *list = nullptr;
        ASSERT_EVENTUALLY((list = Journey::shown(window, QStringLiteral("chat-list"))) != nullptr);
        QObject *screen = Journey::shown(window, QStringLiteral("chat-screen"));
        ASSERT_NE(screen, nullptr);
        ASSERT_EVENTUALLY(newestShown(list).isEmpty());

        // The wheel, many screens up, until the view rests there.
        const QPointF middle = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
        const double bottom = list->property("contentY").toDouble();
        for (int notch = 0; notch < 40; ++notch) {
            sendWheel(window, middle, 480);
            waitFor([] { return false; }, 30);
        }
        ASSERT_LT(list->property("contentY").toDouble(), bottom - list->height());
        ASSERT_TRUE(waitFor([&] { return !list->property("moving").toBool(); }, 3000));
        ASSERT_FALSE(newestShown(list).isEmpty()) << "the wheel left the newest row in view";

        // The reply waits, so that the question itself has to come into view.
        FakeLLMServer::Reply later = FakeLLMServer::textStream({QStringLiteral("好的，"), QStringLiteral("收到。")}, {}, 120);
        later.pauseMs = 800;
        server.enqueue(later);
        server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "无"}}));
        field->forceActiveFocus();
        Journey::type(window, QStringLiteral("new question"));
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] {
            const QList<ChatMessageRow> rows = chat.messageModel()->messages();
            return !rows.isEmpty() && rows.back().content == QStringLiteral("new question");
        }, 5000));
        // The question's row lies in the view while the reply is still to come.
        const auto questionInView = [&] {
            QQuickItem *newest = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, newest),
                                      Q_ARG(int, list->property("count").toInt() - 1));
            if (!newest || !newest->property("content").toString().startsWith(QStringLiteral("new question")))
                return false;
            const qreal top = newest->mapToItem(list, QPointF()).y();
            return top >= 0 && top + newest->height() <= list->height() + 1;
        };
        EXPECT_TRUE(waitFor(questionInView, 600)) << "contentY " << list->property("contentY").toDouble()
                                                   << " contentHeight " << list->property("contentHeight").toDouble();
        EXPECT_TRUE(chat.busy());
        QString fault;
        ASSERT_TRUE(waitFor([&] { return !chat.busy(); }, 10000));
        EXPECT_TRUE(waitFor([&] { return (fault = newestShown(list)).isEmpty(); }, 2000)) << fault.toStdString();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// A reply several screens long comes whole, its end with it, as a fast service sends it: its row
// is laid out, then its rows are made over the next frames. No frame takes the row near empty
// (a run whose rows were not made yet stood at no height, and the reply at its buttons'), and
// a user who reads up the reply as it comes stays there (the collapsed list had them at its end,
// and from there it followed the reply down).
TEST_F(ChatTurnsJourneyTest, AReplyComingWholeKeepsItsHeightAndTheReadersPlaceAsItsRowsAreMade)
{
    WarningCollector warnings;
    {
        OndravaApplication app(onboarded(containerOver(server)), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        window->resize(1280, 820);
        app.commands().toggleChat();
        ASSERT_EVENTUALLY(Journey::shown(window, QStringLiteral("问点什么，或让我帮你做点什么")) != nullptr);
        QQuickItem *field = Journey::shown(window, QStringLiteral("问点什么，或让我帮你做点什么"));
        QObject *screen = Journey::shown(window, QStringLiteral("chat-screen"));
        ASSERT_NE(screen, nullptr);
        ChatViewModel &chat = app.chatViewModel();
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("line_%1 = 1").arg(i);
        const QString reply = QStringLiteral("```\n") + lines.join(u'\n') + QStringLiteral("\n```\n");
        // The whole reply and its end in one piece.
        server.enqueue(FakeLLMServer::textStream({reply}, {}, 1 << 20));
        server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "代码"}}));
        server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", "无"}}));
        field->forceActiveFocus();
        Journey::type(window, QStringLiteral("code"));
        QTest::keyClick(window, Qt::Key_Return);
        QQuickItem *list = nullptr;
        ASSERT_TRUE(waitFor([&] { return (list = Journey::shown(window, QStringLiteral("chat-list"))) != nullptr; }, 5000));
        const auto newest = [&] {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row),
                                      Q_ARG(int, list->property("count").toInt() - 1));
            return row;
        };
        QPointer<QQuickItem> row;
        ASSERT_TRUE(waitFor([&] { return (row = newest()) && row->property("role").toString() == u"assistant"; }, 10000));

        // Every height the reply's row takes. Once it stands at its text's height, the user
        // reads up the reply (on the next turn), a few hundred pixels above its end.
        QList<double> heights{row->height()};
        QObject watch;
        bool readUp = false;
        const auto readUpTheReply = [&] {
            // The user reads up from what the list shows, which is laid out before every frame.
            // A row's new height waits for that layout: read up from the end before it, the view
            // stood past the list's new end and was brought back to it.
            QMetaObject::invokeMethod(list, "forceLayout");
            screen->setProperty("follow", false);
            list->setProperty("contentY", list->property("contentY").toDouble() - 400);
        };
        QObject::connect(row, &QQuickItem::heightChanged, &watch, [&] {
            heights << row->height();
            if (std::exchange(readUp, true))
                return;
            QMetaObject::invokeMethod(&watch, readUpTheReply, Qt::QueuedConnection);
        });
        ASSERT_TRUE(waitFor([&] { return server.pending() == 0 && !chat.busy(); }, 10000));
        // On a loaded machine the row can stand at its text's height before it is watched: the
        // user reads up once the reply has come.
        if (!waitFor([&] { return readUp; }, 1000)) {
            readUp = true;
            readUpTheReply();
        }
        waitFor([] { return false; }, 500);
        EXPECT_EQ(newest(), row.data()) << "the reply's row was made again";
        ASSERT_TRUE(row);
        const double final = row->height();
        // A row stands at a guess before its text is laid out; a guess is never near nothing.
        EXPECT_GT(*std::min_element(heights.cbegin(), heights.cend()), final / 2)
            << "the row's heights as its rows were made: " << ::testing::PrintToString(heights);
        // Rows above the view taking their real heights move the view with them, so the text stays
        // put; the view is still where the user read, not at the end, and stays there.
        const double read = list->property("contentY").toDouble();
        EXPECT_GT(ListEnd::endY(list) - read, 150) << "taken to the end\n"
                                                    << lastLines(ChatLogRing::shared().snapshot(), 40).toStdString();
        double farthest = 0;
        waitFor([&] {
            farthest = std::max(farthest, std::abs(list->property("contentY").toDouble() - read));
            return false;
        }, 800);
        EXPECT_LT(farthest, 4) << "the view moved from " << read << " to " << list->property("contentY").toDouble();
    }
    EXPECT_TRUE(noWarnings(warnings));
}
