#include "ChatLayoutLog.h"
#include "ChatListView.h"
#include "FakeLLMServer.h"
#include "FindItem.h"
#include "QmlTestHelpers.h"
#include "SlicedIncubationController.h"
#include "TestChat.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A conversation typed into the chat's composer, turn after turn, with replies streamed from a
// local model service: after each turn the newest reply is in view, its text drawn.
class ChatFollowJourneyTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        chat = std::make_unique<TestChat>(server);
        engine.addImportPath(QStringLiteral("qrc:/"));
        // As the application's engine has it.
        SlicedIncubationController::install(engine);
        engine.rootContext()->setContextProperty(QStringLiteral("chatModel"), chat->vm.get());
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Ondrava.Chat\nChatColumn { vm: chatModel; width: 480; height: 760 }",
                          QUrl(QStringLiteral("qrc:/chat-journey-test/Scene.qml")));
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        window.resize(480, 760);
        root->setParentItem(window.contentItem());
        window.show();
        settle(50);
    }

    void TearDown() override
    {
        root.reset();
        settle(50);
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }

    static void settle(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    QQuickItem *find(const QString &name) const { return findItem(window.contentItem(), name); }

    WarningCollector warnings;
    FakeLLMServer server;
    std::unique_ptr<TestChat> chat;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

// Replies of every shape a turn brings: a line, a long text, a list, a table, code, a reply
// taller than the view.
QString replyOf(int turn)
{
    switch (turn % 6) {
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
    default:
        return (QStringLiteral("第 %1 轮的长回复。\n\n").arg(turn) + QStringLiteral("一段话，").repeated(60) + u'\n').repeated(5);
    }
}

TEST_F(ChatFollowJourneyTest, EveryTurnTypedInTheComposerEndsWithTheNewestReplyInView)
{
    QQuickItem *field = find(QStringLiteral("问点什么，或让我帮你做点什么"));
    ASSERT_TRUE(field);
    QQuickItem *list = nullptr;
    int failures = 0;
    for (int turn = 0; turn < 100; ++turn) {
        SCOPED_TRACE(turn);
        const QString reply = replyOf(turn);
        QStringList fragments;
        for (qsizetype at = 0; at < reply.size(); at += 40)
            fragments << reply.mid(at, 40);
        FakeLLMServer::Reply streamed = FakeLLMServer::textStream(fragments, {}, 256);
        streamed.pauseMs = 2;
        server.enqueue(streamed);

        field->forceActiveFocus();
        // Some questions take more than a line: the composer grows, and shrinks once sent.
        field->setProperty("text", turn % 4 == 2 ? QStringLiteral("第 %1 个问题\n还有一点补充\n和第三行").arg(turn)
                                                 : QStringLiteral("第 %1 个问题").arg(turn));
        QTest::keyClick(&window, Qt::Key_Return);
        ASSERT_TRUE(chat->vm->busy());
        ASSERT_TRUE(waitFor([&] { return !chat->vm->busy(); }, 8000));
        ASSERT_EQ(chat->sent(), turn + 1);
        list = list ? list : find(QStringLiteral("chat-list"));
        ASSERT_TRUE(list);
        ASSERT_EQ(chat->rows().back().content, reply);
        // The view comes to rest with the reply in it; no scroll of the user's moves it.
        QString fault;
        const bool shown = waitFor([&] { return (fault = newestShown(list)).isEmpty() && !list->property("moving").toBool(); }, 2000);
        EXPECT_TRUE(shown) << fault.toStdString() << " contentY " << list->property("contentY").toDouble() << " originY "
                           << list->property("originY").toDouble() << " contentHeight "
                           << list->property("contentHeight").toDouble() << " height " << list->height() << "\n"
                           << ChatLogRing::shared().snapshot().join(u'\n').toStdString();
        if (!shown && ++failures > 3)
            break;
    }
}

} // namespace
