// What the chat says when a reply cannot come or cannot be kept, in the real window over the
// project's fake model service: failures that name their cause, a service that goes quiet, a
// data disk that fills up.
#include "AppCommands.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "ChatViewModel.h"
#include "DataStore.h"
#include "FakeLLMServer.h"
#include "FullDisk.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "OndravaApplication.h"
#include "Records.h"
#include "ServiceSettings.h"
#include "UserPreferences.h"
#include "Toaster.h"

#include <QQuickWindow>
#include <QTcpServer>

#include <nlohmann/json.hpp>

using namespace Journey;

namespace {

class ChatFailuresJourneyTest : public InMemoryAppTest
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // The application whose model service is at `address`, with a key, consent given and
    // today's brief in place, over the store `open` makes.
    static std::unique_ptr<AppContainer> serviceAt(const QString &address, const AppContainer::StoreOpener &open)
    {
        QString error;
        auto container = AppContainer::make(open, &error, {});
        if (!container) {
            ADD_FAILURE() << "no container: " << error.toStdString();
            return container;
        }
        chooseService(container->settings(), address);
        container->preferences().setOnboarded(true);
        container->preferences().setAiConsent(true);
        putTodaysBrief(*container);
        return container;
    }
    static std::unique_ptr<DataStore> inMemory(QString *) { return DataStore::inMemory(); }

    LanguageOverride chinese{QStringLiteral("zh")};
    FakeLLMServer server;
};

// The chat open, its composer holding the keyboard.
QQuickItem *openChat(OndravaApplication &app, QQuickWindow *window)
{
    app.commands().toggleChat();
    QQuickItem *field = nullptr;
    if (!QTest::qWaitFor([&] { return (field = shown(window, QStringLiteral("问点什么，或让我帮你做点什么"))) != nullptr; }, 5000))
        return nullptr;
    return click(window, field) ? field : nullptr;
}

void ask(QQuickWindow *window, const QString &text)
{
    type(window, text);
    QTest::keyClick(window, Qt::Key_Return);
}

// No warning but the store's own lines about the writes a full disk refused.
::testing::AssertionResult onlyRefusedWrites(const WarningCollector &warnings)
{
    QStringList others;
    for (const QString &line : warnings.warnings())
        if (!line.startsWith(u"cannot take a record number") && !line.startsWith(u"save failed, changes kept")
            && line != u"This plugin does not support raise()")
            others << line;
    if (others.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << others.join(u'\n').toStdString();
}

} // namespace

// A reply that fails says why, in the user's words: a web page at the service's address, an
// address on this machine where nothing listens; a failure of the service itself keeps its own.
TEST_F(ChatFailuresJourneyTest, AFailedReplyNamesItsCause)
{
    quint16 closed = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closed = probe.serverPort();
    }
    struct Case
    {
        const char *name;
        QString address;
        std::optional<FakeLLMServer::Reply> reply;
        QString shown;
    };
    const QList<Case> cases = {
        {"a web page", server.baseURL(),
         FakeLLMServer::raw(200, "<!DOCTYPE html>\n<html><body>请先登录</body></html>", "text/html"),
         server.baseURL() + QStringLiteral("/chat/completions 返回的是一个网页，不是模型服务。请检查「设置 → 模型」里的服务地址。")},
        {"nothing listening", QStringLiteral("http://127.0.0.1:%1/v1").arg(closed), std::nullopt,
         QStringLiteral("127.0.0.1:%1 上没有程序在接收请求。本机的模型服务启动了吗？").arg(closed)},
        {"the service failing", server.baseURL(), FakeLLMServer::internalError(),
         QStringLiteral("模型服务出错了：The server had an error while processing your request. Sorry about that!")},
        {"the service failing in plain words", server.baseURL(),
         FakeLLMServer::raw(500, "upstream model crashed: CUDA out of memory"),
         QStringLiteral("模型服务出错了：upstream model crashed: CUDA out of memory")},
        {"the service failing without words", server.baseURL(), FakeLLMServer::raw(503, ""),
         QStringLiteral("模型服务暂时不可用，稍后再试。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply)
            server.enqueue(*c.reply);
        WarningCollector warnings;
        {
            OndravaApplication app(serviceAt(c.address, inMemory), nullptr);
            QQuickWindow *window = shownMainWindow(app);
            ASSERT_NE(window, nullptr);
            ASSERT_NE(openChat(app, window), nullptr);
            ask(window, QStringLiteral("在吗"));
            ASSERT_EVENTUALLY(failures(window).contains(c.shown), 10000)
                << failures(window).join(u'\n').toStdString() << " | requests " << server.requests().size() << " | rows "
                << app.chatViewModel().messageModel()->total() << " " << app.chatViewModel().messageModel()->rowCount() << " | "
                << (app.chatViewModel().messages().isEmpty() ? std::string() : app.chatViewModel().messages().last().error.value_or(QStringLiteral("-")).toStdString());
            window->close();
        }
        EXPECT_TRUE(noWarnings(warnings));
    }
}

// A service that takes the question and then says nothing is told as such after the wait the
// settings give: the user waits longer, and the notice then tells the whole wait, or stops, and
// the turn ends in a failure to retry; a reply that stops coming mid-way, the same.
TEST_F(ChatFailuresJourneyTest, AServiceThatSaysNothingOffersToWaitLongerOrStop)
{
    appDefaults().setValue(QStringLiteral("first_byte_timeout"), 1);
    WarningCollector warnings;
    {
        OndravaApplication app(serviceAt(server.baseURL(), inMemory), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(openChat(app, window), nullptr);
        ChatViewModel &vm = app.chatViewModel();
        const QString unanswered = QStringLiteral("模型服务一直没有回应，回复已停止。点重试再问一次。");
        // What follows a finished turn (its title, its memories) is answered apart from the turns.
        server.route([](const FakeLLMServer::Request &request) -> std::optional<FakeLLMServer::Reply> {
            if (request.body.contains("\"tools\""))
                return std::nullopt;
            return FakeLLMServer::completion({{"role", "assistant"}, {"content", "[]"}});
        });

        server.enqueue(FakeLLMServer::stall());
        ask(window, QStringLiteral("在吗"));
        QQuickItem *notice = nullptr;
        ASSERT_EVENTUALLY((notice = shown(window, QStringLiteral("chat-stalled"))) != nullptr, 5000);
        EXPECT_EQ(textIn(notice), QStringLiteral("模型服务已经 1 秒没有回应了。")) << textIn(notice).toStdString();
        ASSERT_TRUE(settled(window, notice));
        ASSERT_TRUE(click(window, shown(window, QStringLiteral("chat-wait-longer"))));
        EXPECT_EQ(shown(window, QStringLiteral("chat-stalled")), nullptr);
        EXPECT_TRUE(vm.busy());
        // Still nothing: asked again, with the whole wait.
        ASSERT_EVENTUALLY((notice = shown(window, QStringLiteral("chat-stalled"))) != nullptr, 5000);
        EXPECT_GE(vm.stallSeconds(), 2);
        EXPECT_EQ(textIn(notice), QStringLiteral("模型服务已经 %1 秒没有回应了。").arg(vm.stallSeconds()))
            << textIn(notice).toStdString();
        ASSERT_TRUE(settled(window, notice));
        ASSERT_TRUE(click(window, shown(window, QStringLiteral("chat-stop-waiting"))));
        ASSERT_EVENTUALLY(!vm.busy());
        EXPECT_EQ(shown(window, QStringLiteral("chat-stalled")), nullptr);
        // Something to retry, which asks again.
        ASSERT_EVENTUALLY(failures(window) == QStringList{unanswered}) << failures(window).join(u'\n').toStdString();
        server.enqueue(FakeLLMServer::textStream({QStringLiteral("在的。")}));
        ASSERT_TRUE(settled(window, shown(window, QStringLiteral("chat-retry"))));
        ASSERT_TRUE(click(window, shown(window, QStringLiteral("chat-retry"))));
        ASSERT_EVENTUALLY(!vm.busy() && !vm.messages().isEmpty() && vm.messages().last().content == QStringLiteral("在的。"), 10000)
            << failures(window).join(u'\n').toStdString();
        EXPECT_TRUE(failures(window).isEmpty()) << failures(window).join(u'\n').toStdString();
        EXPECT_EQ(vm.messages().size(), 2);

        FakeLLMServer::Reply half = FakeLLMServer::textPieces({QStringLiteral("先说一半，"), QStringLiteral("后面的没来")});
        half.silenceAfter = 1;
        half.silenceMs = -1;
        server.enqueue(half);
        ask(window, QStringLiteral("继续说"));
        ASSERT_EVENTUALLY((notice = shown(window, QStringLiteral("chat-stalled"))) != nullptr, 5000);
        EXPECT_EQ(vm.streaming(), QStringLiteral("先说一半，"));
        ASSERT_TRUE(settled(window, notice));
        ASSERT_TRUE(click(window, shown(window, QStringLiteral("chat-stop-waiting"))));
        ASSERT_EVENTUALLY(!vm.busy());
        ASSERT_EQ(vm.messages().size(), 5);
        EXPECT_EQ(vm.messages().at(3).content, QStringLiteral("先说一半，"));
        EXPECT_EQ(vm.messages().at(3).replyEnding(), ReplyEnding::stopped);
        ASSERT_EVENTUALLY(failures(window) == QStringList{unanswered}) << failures(window).join(u'\n').toStdString();
        // The retry takes the stopped half with the failure and asks again.
        server.enqueue(FakeLLMServer::textStream({QStringLiteral("全部说完了。")}));
        ASSERT_TRUE(settled(window, shown(window, QStringLiteral("chat-retry"))));
        ASSERT_TRUE(click(window, shown(window, QStringLiteral("chat-retry"))));
        ASSERT_EVENTUALLY(!vm.busy() && !vm.messages().isEmpty() && vm.messages().last().content == QStringLiteral("全部说完了。"), 10000);
        EXPECT_EQ(vm.messages().size(), 4);
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// A full data disk is said by the composer in the user's words, with the typed text kept; once
// there is room the same text goes out. When the disk fills while a reply comes, the reply stays
// on screen, the action it asked for is not taken, and the user is told once that saving failed;
// with room again all of it reaches the file.
TEST_F(ChatFailuresJourneyTest, AFullDiskIsSaidByTheComposerAndNothingIsLost)
{
    FullDisk disk;
    const QString path = env.path(QStringLiteral("Ondrava.store"));
    const QString notStored = QStringLiteral("回复没能保存，其中的操作没有执行：磁盘空间已满，请腾出一些空间。");
    WarningCollector warnings;
    {
        OndravaApplication app(serviceAt(server.baseURL(), [path](QString *error) { return DataStore::open(path, error); }),
                               nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        QQuickItem *field = openChat(app, window);
        ASSERT_NE(field, nullptr);
        ChatViewModel &vm = app.chatViewModel();
        DataStore &store = app.container().store();

        type(window, QStringLiteral("记得买牛奶"));
        disk.setFull(true);
        QTest::keyClick(window, Qt::Key_Return);
        QQuickItem *problem = nullptr;
        ASSERT_EVENTUALLY((problem = shown(window, QStringLiteral("chat-store-problem"))) != nullptr);
        EXPECT_EQ(textIn(problem), QStringLiteral("消息没能保存，没有发送：磁盘空间已满，请腾出一些空间。")) << textIn(problem).toStdString();
        ASSERT_EVENTUALLY(field->property("text").toString() == QStringLiteral("记得买牛奶"));
        EXPECT_EQ(shown(window, QStringLiteral("toast")), nullptr) << "said in the other column";
        EXPECT_TRUE(server.requests().isEmpty());

        disk.setFull(false);
        server.enqueue(FakeLLMServer::textStream({QStringLiteral("好的，记住了。")}));
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_EVENTUALLY(!vm.messages().isEmpty() && vm.messages().last().content == QStringLiteral("好的，记住了。"), 10000);
        EXPECT_EQ(shown(window, QStringLiteral("chat-store-problem")), nullptr);
        EXPECT_TRUE(field->property("text").toString().isEmpty());

        // The disk fills once the question is stored, while its reply streams in.
        const QString question = QStringLiteral("记一下：买两盒牛奶");
        QObject::connect(&store.conversations(), &ConversationCore::rowAppended, &store, [&](const StoredMessage &row) {
            if (row.is(MessageRole::user) && row.content == question)
                disk.setFull(true);
        });
        server.enqueue(FakeLLMServer::toolCallStream(
            {{QStringLiteral("n1"), QStringLiteral("add_note"), QStringLiteral(R"({"title":"买牛奶","content":"两盒"})")}},
            QStringLiteral("这就记下。")));
        ask(window, question);
        ASSERT_EVENTUALLY(failures(window).contains(notStored), 10000)
            << failures(window).join(u'\n').toStdString() << " | "
            << (vm.messages().isEmpty() ? std::string() : vm.messages().last().error.value_or(vm.messages().last().content).toStdString());
        ASSERT_EVENTUALLY((problem = shown(window, QStringLiteral("chat-store-problem"))) != nullptr);
        EXPECT_EQ(textIn(problem), QStringLiteral("聊天记录暂时没能保存：磁盘空间已满，请腾出一些空间。 能写入后会自动补上。"))
            << textIn(problem).toStdString();
        const QList<StoredMessage> onScreen = vm.messages();
        EXPECT_TRUE(std::any_of(onScreen.cbegin(), onScreen.cend(),
                                [](const StoredMessage &m) { return m.content == QStringLiteral("这就记下。"); }));
        EXPECT_TRUE(store.all<Note>().isEmpty());

        disk.setFull(false);
        ASSERT_TRUE(store.save());
        ASSERT_EVENTUALLY(shown(window, QStringLiteral("chat-store-problem")) == nullptr);
        window->close();
    }
    EXPECT_TRUE(onlyRefusedWrites(warnings));
    QString error;
    const auto reopened = DataStore::open(path, &error);
    ASSERT_TRUE(reopened) << error.toStdString();
    QStringList rows;
    for (const auto &row : reopened->all<MessageRecord>({}, {MessageRecord::q(MessageRecord::f_id).ascending()}))
        rows << row->role() + u':' + (row->error() ? *row->error() : row->content());
    EXPECT_EQ(rows.mid(rows.size() - 3),
              (QStringList{QStringLiteral("user:记一下：买两盒牛奶"), QStringLiteral("assistant:这就记下。"),
                           QStringLiteral("assistant:") + notStored}))
        << rows.join(u'\n').toStdString();
    EXPECT_TRUE(reopened->all<Note>().isEmpty());
}

// A disk that fills while a reply streams in: the reply stays on screen, and once there is room
// again it reaches the file on its own, whole, and the notice goes, with no other message sent.
TEST_F(ChatFailuresJourneyTest, AReplyTheDiskRefusedIsWrittenOnceThereIsRoom)
{
    FullDisk disk;
    const QString path = env.path(QStringLiteral("Ondrava.store"));
    const QString question = QStringLiteral("讲一个长故事");
    QStringList fragments;
    for (int i = 0; i < 40; ++i)
        fragments << QStringLiteral("第%1段").arg(i, 2, 10, QLatin1Char('0')) + QString(95, u'云');
    const QString whole = fragments.join(QString());
    WarningCollector warnings;
    {
        OndravaApplication app(serviceAt(server.baseURL(), [path](QString *error) { return DataStore::open(path, error); }),
                               nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(openChat(app, window), nullptr);
        ChatViewModel &vm = app.chatViewModel();
        DataStore &store = app.container().store();
        QObject::connect(&store.conversations(), &ConversationCore::rowAppended, &store, [&](const StoredMessage &row) {
            if (row.is(MessageRole::user) && row.content == question)
                disk.setFull(true);
        });
        // Nothing else writes meanwhile: what follows the turn (its title, its memories) waits.
        server.route([](const FakeLLMServer::Request &request) -> std::optional<FakeLLMServer::Reply> {
            if (request.body.contains("\"tools\""))
                return std::nullopt;
            return FakeLLMServer::stall();
        });
        FakeLLMServer::Reply reply = FakeLLMServer::textPieces(fragments);
        reply.pauseMs = 20;
        server.enqueue(reply);
        ask(window, question);
        ASSERT_EVENTUALLY(!vm.busy() && !vm.messages().isEmpty() && vm.messages().last().content == whole, 15000);
        ASSERT_EVENTUALLY(shown(window, QStringLiteral("chat-store-problem")) != nullptr);
        EXPECT_TRUE(store.context().hasChanges());

        disk.setFull(false);
        ASSERT_EVENTUALLY(!store.context().hasChanges() && shown(window, QStringLiteral("chat-store-problem")) == nullptr,
                          2500);
        window->close();
    }
    EXPECT_TRUE(onlyRefusedWrites(warnings));
    QString error;
    const auto reopened = DataStore::open(path, &error);
    ASSERT_TRUE(reopened) << error.toStdString();
    const auto rows = reopened->all<MessageRecord>({}, {MessageRecord::q(MessageRecord::f_id).ascending()});
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.last()->content(), whole);
    EXPECT_FALSE(rows.last()->draft());
}
