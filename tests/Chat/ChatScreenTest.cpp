#include "ChatCardFormat.h"
#include "FakeLLMServer.h"
#include "QmlTestHelpers.h"
#include "TestChatViewModel.h"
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

// The chat column in an offscreen window over a stand-in view model.
class ChatScreenTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        vm = std::make_unique<TestChatViewModel>(QUrl(server.baseURL() + QStringLiteral("/chat/completions")));
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.rootContext()->setContextProperty(QStringLiteral("testVm"), vm.get());
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Ondrava.Chat\nChatColumn { vm: testVm; width: 480; height: 760 }",
                          QUrl(QStringLiteral("qrc:/chat-test/Scene.qml")));
        QObject *object = component.create();
        ASSERT_TRUE(object) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem *>(object));
        window.resize(480, 760);
        root->setParentItem(window.contentItem());
        window.show();
        settle(50);
    }

    void TearDown() override
    {
        root.reset();
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }

    // Delegates made by repeaters have no object parent, so walk the item tree.
    QQuickItem *find(const QString &name) const
    {
        QQuickItem *top = window.contentItem()->parentItem() ? window.contentItem()->parentItem() : window.contentItem();
        return findIn(top, name);
    }
    static QQuickItem *findIn(QQuickItem *item, const QString &name)
    {
        if (!item)
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems())
            if (auto *hit = findIn(child, name))
                return hit;
        return nullptr;
    }

    bool waitFor(const std::function<bool()> &condition, int ms = 3000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }

    void settle(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    void click(QQuickItem *item)
    {
        ASSERT_TRUE(item);
        // Kit buttons report through their clicked() signal; plain items get a real click.
        if (item->metaObject()->indexOfSignal("clicked()") >= 0) {
            QMetaObject::invokeMethod(item, "clicked");
            settle(30);
            return;
        }
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        settle(30);
    }

    bool visibleItem(const QString &name) const
    {
        const auto *item = find(name);
        return item && item->isVisible();
    }

    WarningCollector warnings;
    FakeLLMServer server;
    std::unique_ptr<TestChatViewModel> vm;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

QString cardJSON()
{
    chatcard::ChatCard card;
    card.type = QStringLiteral("reminder");
    card.id = 7;
    card.title = QStringLiteral("去体检");
    card.date = QStringLiteral("2025-03-05");
    card.time = QStringLiteral("15:00");
    return card.jsonText();
}

} // namespace

TEST_F(ChatScreenTest, WelcomeThenSendStreamAndStop)
{
    EXPECT_TRUE(visibleItem(QStringLiteral("chat-welcome")));
    EXPECT_TRUE(visibleItem(QStringLiteral("chat-example-0")));

    FakeLLMServer::Reply slow = FakeLLMServer::textStream({QStringLiteral("# 标题\n\n"), QStringLiteral("- 一"), QStringLiteral("\n- 二")}, {}, 5);
    slow.pauseMs = 10;
    server.enqueue(slow);
    click(find(QStringLiteral("chat-example-0")));
    EXPECT_EQ(vm->sent, 1);
    ASSERT_TRUE(waitFor([&] { return !vm->busy; }, 8000)) << server.requests().size() << " " << vm->streaming.toStdString();
    ASSERT_EQ(vm->rows.size(), 2);
    EXPECT_TRUE(vm->rows[1].content.startsWith(QStringLiteral("# 标题")));
    EXPECT_TRUE(visibleItem(QStringLiteral("reply-text")));

    // A reply that never ends: the stop button ends it and keeps the partial text.
    server.enqueue(FakeLLMServer::stall());
    vm->send(QStringLiteral("再来"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("chat-thinking")); }));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("chat-stop")); }));
    click(find(QStringLiteral("chat-stop")));
    EXPECT_FALSE(vm->busy);
    EXPECT_TRUE(vm->rows.back().content.endsWith(QStringLiteral("（已停止）")));
}

TEST_F(ChatScreenTest, CardApprovalAndConsent)
{
    ChatMessageRow tool;
    tool.role = QStringLiteral("tool");
    tool.toolName = QStringLiteral("create_reminder");
    tool.toolTitle = QStringLiteral("创建提醒：去体检");
    tool.toolStatus = QStringLiteral("pending");
    vm->append(tool);
    ChatMessageRow card;
    card.role = QStringLiteral("tool");
    card.cardJSON = cardJSON();
    vm->append(card);
    ChatMessageRow broken;
    broken.role = QStringLiteral("assistant");
    broken.content = QStringLiteral("**未闭合 `代码\n> > > 引用\n| a | b |\n|---|");
    vm->append(broken);
    settle(100);

    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("chat-approval")); }));
    click(find(QStringLiteral("chat-approve")));
    EXPECT_EQ(vm->rows[0].toolStatus, QStringLiteral("approved"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("chat-tool-line")); }));

    ASSERT_TRUE(visibleItem(QStringLiteral("card-action-complete")));
    click(find(QStringLiteral("card-action-complete")));
    EXPECT_EQ(vm->actions, QStringList{QStringLiteral("2:complete")});

    // Consent is asked before anything leaves, naming the active service and host.
    vm->consent = false;
    vm->consentService = {{QStringLiteral("name"), QStringLiteral("本地测试服务")}, {QStringLiteral("host"), QStringLiteral("127.0.0.1")}};
    emit vm->changed();
    vm->send(QStringLiteral("你好"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("chat-consent")); }));
    EXPECT_EQ(vm->sent, 0);
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("好的")}));
    click(find(QStringLiteral("consent-agree")));
    EXPECT_EQ(vm->sent, 1);
    ASSERT_TRUE(waitFor([&] { return !vm->busy; }));
    EXPECT_FALSE(visibleItem(QStringLiteral("chat-consent")));
}

TEST_F(ChatScreenTest, PagesEightyRowsAtATimeAndRendersAScreenshot)
{
    QList<ChatMessageRow> many;
    for (int i = 0; i < 200; ++i) {
        ChatMessageRow row;
        row.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
        row.content = i % 2 ? QStringLiteral("**回复** %1\n\n| a | b |\n|---|---|\n| 1 | 2 |").arg(i) : QStringLiteral("问题 %1").arg(i);
        many << row;
    }
    vm->appendMany(many);
    settle(100);
    EXPECT_EQ(vm->messages()->rowCount(), 80);
    EXPECT_EQ(vm->messages()->hidden(), 120);
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("chat-earlier")); }));
    vm->messages()->showEarlier();
    EXPECT_EQ(vm->messages()->rowCount(), 160);
    vm->messages()->showEarlier();
    EXPECT_EQ(vm->messages()->hidden(), 0);

    ChatMessageRow tool;
    tool.role = QStringLiteral("tool");
    tool.toolTitle = QStringLiteral("发送短信");
    tool.toolStatus = QStringLiteral("pending");
    vm->append(tool);
    ChatMessageRow card;
    card.role = QStringLiteral("tool");
    card.cardJSON = cardJSON();
    vm->append(card);
    settle(200);
    const QImage shot = window.grabWindow();
    ASSERT_FALSE(shot.isNull());
    int coloured = 0;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            coloured += shot.pixelColor(x, y) != shot.pixelColor(0, 0);
    EXPECT_GT(coloured, 100);
    shot.save(env.path(QStringLiteral("chat.png")));
}
