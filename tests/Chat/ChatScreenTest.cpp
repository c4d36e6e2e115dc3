#include "ChatCardFormat.h"
#include "EnglishInterface.h"
#include "FakeLLMServer.h"
#include "FindItem.h"
#include "InMemorySecretStore.h"
#include "ServiceKeys.h"
#include "LocalImage.h"
#include "MarkdownBand.h"
#include "QmlTestHelpers.h"
#include "SlicedIncubationController.h"
#include "TestChat.h"
#include "TestEnvironment.h"
#include "WheelInput.h"

#include <QAccessible>
#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// `count` rows of a conversation, the user's and the assistant's in turn; `content` gives the
// text of row i.
QList<ChatMessageRow> turns(int count, const std::function<QString(int i)> &content)
{
    QList<ChatMessageRow> rows;
    for (int i = 0; i < count; ++i) {
        ChatMessageRow row;
        row.role = i % 2 ? QStringLiteral("assistant") : QStringLiteral("user");
        row.content = content(i);
        rows << row;
    }
    return rows;
}

// What the desktop was asked to open.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// A reply that streams `fragments` and then says nothing more, as a service that went quiet.
FakeLLMServer::Reply quietAfter(const QStringList &fragments)
{
    FakeLLMServer::Reply reply = FakeLLMServer::textPieces(fragments);
    reply.silenceAfter = int(reply.pieces.size()) - 2;
    return reply;
}

// The chat column in an offscreen window over the chat view model, which streams from a local
// model service.
class ChatScreenTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        chat = std::make_unique<TestChat>(server);
        vm = chat->vm.get();
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.rootContext()->setContextProperty(QStringLiteral("chatModel"), vm);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Ondrava.Chat\nChatColumn { vm: chatModel; width: 480; height: 760 }",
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
        // Rows let go while their content was still being made tell of it only on later turns
        // ("Cannot create delegate"): those warnings count too.
        settle(100);
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }

    // Delegates made by repeaters have no object parent, so walk the item tree.
    QQuickItem *find(const QString &name) const
    {
        QQuickItem *top = window.contentItem()->parentItem() ? window.contentItem()->parentItem() : window.contentItem();
        return findItem(top, name);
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

    bool visibleItem(const QString &name) const { return shown(name) != nullptr; }

    // Every item of the window, delegates too.
    void forEachItem(const std::function<void(QQuickItem *)> &visit) const
    {
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            visit(item);
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(window.contentItem());
    }

    // The first visible item of that name (rows and pagers repeat names).
    QQuickItem *shown(const QString &name) const
    {
        QQuickItem *top = window.contentItem()->parentItem() ? window.contentItem()->parentItem() : window.contentItem();
        return shownIn(top, name);
    }
    static QQuickItem *shownIn(QQuickItem *item, const QString &name)
    {
        if (!item || !item->isVisible())
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems())
            if (auto *hit = shownIn(child, name))
                return hit;
        return nullptr;
    }

    WarningCollector warnings;
    FakeLLMServer server;
    std::unique_ptr<TestChat> chat;
    ChatViewModel *vm = nullptr;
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
    // A screen reader reads each example as the button's name.
    QAccessibleInterface *example = QAccessible::queryAccessibleInterface(find(QStringLiteral("chat-example-0")));
    ASSERT_TRUE(example);
    EXPECT_EQ(example->text(QAccessible::Name), find(QStringLiteral("chat-example-0"))->property("modelData").toString());
    EXPECT_FALSE(example->text(QAccessible::Name).isEmpty());

    FakeLLMServer::Reply slow = FakeLLMServer::textStream({QStringLiteral("# 标题\n\n"), QStringLiteral("- 一"), QStringLiteral("\n- 二")}, {}, 5);
    slow.pauseMs = 10;
    server.enqueue(slow);
    click(find(QStringLiteral("chat-example-0")));
    EXPECT_TRUE(vm->busy());
    ASSERT_TRUE(waitFor([&] { return !vm->busy(); }, 8000)) << server.requests().size() << " " << vm->streaming().toStdString();
    EXPECT_EQ(chat->sent(), 1);
    ASSERT_EQ(chat->rows().size(), 2);
    EXPECT_TRUE(chat->rows()[1].content.startsWith(QStringLiteral("# 标题")));
    EXPECT_TRUE(visibleItem(QStringLiteral("reply-text")));

    // A reply that never comes: the stop button ends the wait, and no reply is kept.
    server.enqueue(FakeLLMServer::stall());
    vm->send(QStringLiteral("再来"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("chat-thinking")); }));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("chat-stop")); }));
    click(find(QStringLiteral("chat-stop")));
    EXPECT_FALSE(vm->busy());
    EXPECT_TRUE(waitFor([&] { return !visibleItem(QStringLiteral("chat-thinking")); }));
    ASSERT_EQ(chat->rows().size(), 3);
    EXPECT_EQ(chat->rows().back().content, QStringLiteral("再来"));
}

// A reply's copy menu is made when the reply is right-clicked (not with every reply) and
// copies the reply as plain text.
TEST_F(ChatScreenTest, RightClickOffersToCopyTheReplyAsPlainText)
{
    ChatMessageRow reply;
    reply.role = QStringLiteral("assistant");
    reply.content = QStringLiteral("好的，**明天九点**提醒你。");
    chat->append(reply);
    QQuickItem *text = nullptr;
    ASSERT_TRUE(waitFor([&] { return (text = shown(QStringLiteral("reply-text"))) && text->height() > 0; }));
    EXPECT_FALSE(find(QStringLiteral("reply-copy")));

    // A screen reader reads it as one plain text.
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->role(), QAccessible::StaticText);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("好的，明天九点提醒你。"));

    QGuiApplication::clipboard()->clear();
    const QPointF centre = text->mapToScene(QPointF(text->width() / 2, text->height() / 2));
    QTest::mouseClick(&window, Qt::RightButton, Qt::NoModifier, centre.toPoint());
    QQuickItem *copy = nullptr;
    ASSERT_TRUE(waitFor([&] { return (copy = shown(QStringLiteral("reply-copy"))); }));
    click(copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("好的，明天九点提醒你。"));
    EXPECT_TRUE(waitFor([&] { return !shown(QStringLiteral("reply-copy")); }));
}

// A cut-off reply's ending is drawn after its Markdown in the interface's language, never inside
// it: not in a code block the cut left open, nor for a row an earlier build stored with the
// Chinese marker in its text.
TEST_F(ChatScreenTest, ACutOffReplysEndingIsInTheInterfacesLanguageOutsideItsMarkdown)
{
    EnglishInterface english;
    StoredMessage cut;
    cut.setKind(MessageRole::assistant);
    cut.content = QStringLiteral("Here:\n\n```python\nprint(1)\n");
    cut.setEnding(ReplyEnding::interrupted);
    StoredMessage older;
    older.setKind(MessageRole::assistant);
    older.content = QStringLiteral("先说一半\n\n（已停止）");
    StoredMessage failure;
    failure.setKind(MessageRole::assistant);
    failure.setFailure(MessageErrorKind::network, QStringLiteral("网络连接失败，请检查网络。"));
    StoredMessage rows[] = {older, cut, failure};
    const qint64 conversation = *chat->store->conversations().createConversation();
    for (StoredMessage &row : rows) {
        row.conversationId = conversation;
        row.createdAt = QDateTime::currentDateTime();
        chat->store->conversations().keep(row);
    }
    vm->open(conversation);
    ASSERT_TRUE(waitFor([&] {
        int endings = 0;
        int built = 0;
        forEachItem([&](QQuickItem *item) {
            endings += item->objectName() == u"reply-ending" && item->isVisible();
            built += item->objectName() == u"markdown-row" && item->property("built").toBool();
        });
        return endings == 2 && built >= 3;
    }));
    QStringList endings;
    QStringList markdown;
    forEachItem([&](QQuickItem *item) {
        if (item->objectName() == u"reply-ending" && item->isVisible())
            endings << item->property("text").toString();
        if (item->objectName() == u"markdown-row")
            markdown << item->property("html").toString();
    });
    EXPECT_EQ(endings, (QStringList{QStringLiteral("(Stopped)"), QStringLiteral("(Reply interrupted)")}));
    ASSERT_FALSE(markdown.isEmpty());
    for (const QString &html : std::as_const(markdown)) {
        EXPECT_FALSE(html.contains(u"interrupted", Qt::CaseInsensitive)) << html.toStdString();
        EXPECT_FALSE(html.contains(u"（")) << html.toStdString();
    }
    EXPECT_EQ(chat->rows()[0].content, QStringLiteral("先说一半"));

    // Retry is a button on the accessibility bus too; pressed there, the cut-off reply and its
    // failure give way to the new answer.
    QAccessibleInterface *retry = QAccessible::queryAccessibleInterface(shown(QStringLiteral("chat-retry")));
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->role(), QAccessible::Button);
    EXPECT_EQ(retry->text(QAccessible::Name), QStringLiteral("Retry"));
    EXPECT_EQ(retry->text(QAccessible::Description), QStringLiteral("Network connection failed. Check your network."));
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("Done.")}));
    ASSERT_TRUE(retry->actionInterface());
    retry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitFor([&] { return !vm->busy() && chat->rows().size() == 2; }, 8000)) << chat->rows().size();
    EXPECT_EQ(chat->rows()[1].content, QStringLiteral("Done."));
}

TEST_F(ChatScreenTest, CardApprovalAndConsent)
{
    ChatMessageRow card;
    card.role = QStringLiteral("tool");
    card.card = chatcard::ChatCard::fromJSON(cardJSON());
    chat->append(card);
    ChatMessageRow broken;
    broken.role = QStringLiteral("assistant");
    broken.content = QStringLiteral("**未闭合 `代码\n> > > 引用\n| a | b |\n|---|");
    chat->append(broken);
    // A turn whose tool asks before it runs.
    server.enqueue(FakeLLMServer::toolCallStream({{QStringLiteral("c1"), QStringLiteral("create_reminder"), QStringLiteral("{}")}}));
    vm->send(QStringLiteral("提醒我去体检"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("chat-approval")) && !vm->busy(); }, 8000));

    server.enqueue(FakeLLMServer::textStream({QStringLiteral("好的，建好了")}));
    click(find(QStringLiteral("chat-approve")));
    ASSERT_TRUE(waitFor([&] { return chat->toolRuns == 1 && !vm->busy(); }, 8000));
    const auto call = std::find_if(chat->rows().begin(), chat->rows().end(),
                                   [](const ChatMessageRow &row) { return row.toolName == QStringLiteral("create_reminder"); });
    ASSERT_NE(call, chat->rows().end());
    EXPECT_EQ(call->toolStatus, QStringLiteral("approved"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("chat-tool-line")); }));

    ASSERT_TRUE(visibleItem(QStringLiteral("card-action-complete")));
    click(find(QStringLiteral("card-action-complete")));
    EXPECT_TRUE(waitFor([&] { return chat->cardActions->actions == QStringList{QStringLiteral("7:complete")}; }))
        << chat->cardActions->actions.join(u' ').toStdString();

    // Consent is asked before anything leaves, naming the active service and host.
    chat->consent = false;
    const qsizetype sentBefore = chat->sent();
    vm->send(QStringLiteral("你好"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("chat-consent")); }));
    EXPECT_EQ(vm->consentService().value(QStringLiteral("name")).toString(), QStringLiteral("本地测试服务"));
    EXPECT_EQ(vm->consentService().value(QStringLiteral("host")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(chat->sent(), sentBefore);
    // The full privacy policy opens in the browser as a page of its own; the question stays.
    {
        OpenedUrls opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
        click(find(QStringLiteral("consent-privacy")));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        ASSERT_EQ(opened.urls.size(), 1);
        QFile page(opened.urls.first().toLocalFile());
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        EXPECT_TRUE(page.readAll().contains("<h1>"));
        EXPECT_TRUE(visibleItem(QStringLiteral("chat-consent")));
        EXPECT_EQ(chat->sent(), sentBefore);
    }
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("好的")}));
    click(find(QStringLiteral("consent-agree")));
    ASSERT_TRUE(waitFor([&] { return !vm->busy() && chat->sent() == sentBefore + 1; }));
    EXPECT_TRUE(chat->consent);
    EXPECT_FALSE(visibleItem(QStringLiteral("chat-consent")));
}

TEST_F(ChatScreenTest, PagesEightyRowsAtATimeAndRendersAScreenshot)
{
    QList<ChatMessageRow> many = turns(200, [](int i) {
        return i % 2 ? QStringLiteral("**回复** %1\n\n| a | b |\n|---|---|\n| 1 | 2 |").arg(i) : QStringLiteral("问题 %1").arg(i);
    });
    chat->openConversation(many);
    settle(100);
    EXPECT_EQ(vm->messageModel()->rowCount(), 80);
    EXPECT_EQ(vm->messageModel()->hidden(), 120);
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("chat-earlier")); }));
    vm->messageModel()->showEarlier();
    EXPECT_EQ(vm->messageModel()->rowCount(), 160);
    vm->messageModel()->showEarlier();
    EXPECT_EQ(vm->messageModel()->hidden(), 0);

    ChatMessageRow tool;
    tool.role = QStringLiteral("tool");
    tool.toolTitle = QStringLiteral("发送短信");
    tool.toolStatus = QStringLiteral("pending");
    chat->append(tool);
    ChatMessageRow card;
    card.role = QStringLiteral("tool");
    card.card = chatcard::ChatCard::fromJSON(cardJSON());
    chat->append(card);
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

// Past the first page and after a card, every new turn ends with its reply in sight, as
// long as the user has not scrolled up; once they have, new rows leave the view where it is.
TEST_F(ChatScreenTest, FollowsTheNewestRowWhateverCameBefore)
{
    QList<ChatMessageRow> earlier = turns(100, [](int i) {
        return i % 2 ? QStringLiteral("回复 %1\n\n- 一\n- 二").arg(i) : QStringLiteral("问题 %1").arg(i);
    });
    chat->openConversation(earlier);
    QQuickItem *list = find(QStringLiteral("chat-list"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return list->property("atYEnd").toBool(); }))
        << "contentY " << list->property("contentY").toDouble() << " originY " << list->property("originY").toDouble()
        << " height " << list->height() << " contentHeight " << list->property("contentHeight").toDouble()
        << " follow " << root->findChild<QObject *>(QStringLiteral("chat-screen"))->property("follow").toBool()
        << " visible " << list->isVisible();
    ASSERT_GT(vm->messageModel()->hidden(), 0);

    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE(turn);
        ChatMessageRow user;
        user.role = QStringLiteral("user");
        user.content = QStringLiteral("第 %1 轮").arg(turn);
        chat->append(user);
        ChatMessageRow card;
        card.role = QStringLiteral("tool");
        card.card = chatcard::ChatCard::fromJSON(cardJSON());
        chat->append(card);
        ChatMessageRow reply;
        reply.role = QStringLiteral("assistant");
        reply.content = QStringLiteral("好的，第 %1 轮的回复。\n\n一段比较长的文字，").arg(turn).repeated(6);
        chat->append(reply);
        EXPECT_TRUE(waitFor([&] { return list->property("atYEnd").toBool(); }))
            << "contentY " << list->property("contentY").toDouble() << " height " << list->height()
            << " contentHeight " << list->property("contentHeight").toDouble();
        EXPECT_EQ(vm->messageModel()->lastId(), vm->messageModel()->messages().last().id);
    }

    // Scrolled up by the user: the view stays.
    QQuickItem *scene = root.get();
    const QPointF middle = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
    for (int step = 0; step < 6; ++step) {
        sendWheel(&window, middle, 480);
        settle(30);
    }
    Q_UNUSED(scene);
    ASSERT_TRUE(waitFor([&] { return !list->property("atYEnd").toBool() && !list->property("moving").toBool(); }));
    settle(100);
    const double before = list->property("contentY").toDouble();
    ChatMessageRow late;
    late.role = QStringLiteral("assistant");
    late.content = QStringLiteral("后来的回复");
    chat->append(late);
    settle(200);
    EXPECT_FALSE(list->property("atYEnd").toBool());
    EXPECT_LE(list->property("contentY").toDouble(), before + 1.0);
}

// After an earlier page came in above, the list's content no longer starts at nought: the
// bottom is still where the view follows the newest row again, and not a screen above it.
TEST_F(ChatScreenTest, BackAtTheBottomAfterPagingFollowsTheNewestAgain)
{
    QList<ChatMessageRow> many = turns(200, [](int i) {
        return i % 2 ? QStringLiteral("回复 %1\n\n- 一\n- 二\n- 三").arg(i) : QStringLiteral("问题 %1").arg(i);
    });
    chat->openConversation(many);
    QQuickItem *list = find(QStringLiteral("chat-list"));
    QObject *screen = root->findChild<QObject *>(QStringLiteral("chat-screen"));
    ASSERT_TRUE(list && screen);
    ASSERT_TRUE(waitFor([&] { return list->property("atYEnd").toBool(); }));
    list->setProperty("contentY", list->property("originY").toDouble());
    QQuickItem *earlier = nullptr;
    ASSERT_TRUE(waitFor([&] { return (earlier = shown(QStringLiteral("chat-earlier"))) && earlier->height() > 0; }));
    click(earlier);
    settle(300);
    ASSERT_FALSE(screen->property("follow").toBool());
    const auto bottom = [&] {
        return list->property("originY").toDouble() + list->property("contentHeight").toDouble() - list->height();
    };
    // The fault shows only with the content well away from nought.
    ASSERT_GT(std::abs(list->property("originY").toDouble()), list->height());

    // A screen above the bottom: still reading.
    list->setProperty("contentY", bottom() - list->height());
    settle(50);
    EXPECT_FALSE(screen->property("follow").toBool());
    // At the bottom, as a user scrolls on until it shows: a jump to the list's guess of its end
    // lands short where the rows there are made after it, taller than guessed, which a loaded
    // machine makes likely.
    for (int step = 0; step < 10 && !screen->property("follow").toBool(); ++step) {
        list->setProperty("contentY", bottom());
        settle(50);
    }
    EXPECT_TRUE(screen->property("follow").toBool())
        << "contentY " << list->property("contentY").toDouble() << " originY " << list->property("originY").toDouble()
        << " contentHeight " << list->property("contentHeight").toDouble();
    ChatMessageRow reply;
    reply.role = QStringLiteral("assistant");
    reply.content = QStringLiteral("新的回复，一段比较长的文字。").repeated(20);
    chat->append(reply);
    EXPECT_TRUE(waitFor([&] { return list->property("atYEnd").toBool(); }));

    // Wheeled up and back down to the bottom: the movement ends following the newest again.
    const QPointF middle = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
    const auto wheel = [&](int angle) {
        sendWheel(&window, middle, angle);
        settle(30);
    };
    for (int step = 0; step < 4; ++step)
        wheel(480);
    ASSERT_TRUE(waitFor([&] { return !list->property("atYEnd").toBool() && !list->property("moving").toBool(); }));
    EXPECT_FALSE(screen->property("follow").toBool());
    for (int step = 0; step < 20 && !list->property("atYEnd").toBool(); ++step)
        wheel(-480);
    ASSERT_TRUE(waitFor([&] { return list->property("atYEnd").toBool() && !list->property("moving").toBool(); }));
    EXPECT_TRUE(screen->property("follow").toBool())
        << "contentY " << list->property("contentY").toDouble() << " originY " << list->property("originY").toDouble()
        << " contentHeight " << list->property("contentHeight").toDouble();
    ChatMessageRow another = reply;
    another.content = QStringLiteral("又一条回复。").repeated(20);
    chat->append(another);
    EXPECT_TRUE(waitFor([&] { return list->property("atYEnd").toBool(); }));
}

// The first shown row is tall and the rest are short: just below it the view is near the
// bottom, yet the page that comes in must leave the view on that row, not carry it to the end.
TEST_F(ChatScreenTest, EarlierPageKeepsTheViewOnATallFirstRow)
{
    QList<ChatMessageRow> rows = turns(10, [](int i) {
        return i == 7 ? QStringLiteral("很长的回复，一段比较长的文字。\n\n").repeated(150) : QStringLiteral("短 %1").arg(i);
    });
    chat->openConversation(rows);
    vm->messageModel()->setPageLimit(3);
    QQuickItem *list = find(QStringLiteral("chat-list"));
    QObject *screen = root->findChild<QObject *>(QStringLiteral("chat-screen"));
    ASSERT_TRUE(list && screen);
    auto rowItem = [&](int index) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        return item;
    };
    const qint64 anchor = vm->messageModel()->messages().at(7).id;
    ASSERT_TRUE(waitFor([&] {
        QQuickItem *tall = rowItem(0);
        return tall && tall->height() > 2 * list->height();
    }));
    list->setProperty("contentY", list->property("originY").toDouble());
    QQuickItem *earlier = nullptr;
    ASSERT_TRUE(waitFor([&] { return (earlier = shown(QStringLiteral("chat-earlier"))) && earlier->height() > 0; }));
    click(earlier);
    settle(300);
    ASSERT_EQ(vm->messageModel()->hidden(), 0);
    EXPECT_FALSE(screen->property("follow").toBool());
    QQuickItem *anchorRow = rowItem(vm->messageModel()->rowOf(anchor));
    ASSERT_TRUE(anchorRow);
    EXPECT_NEAR(anchorRow->mapToItem(list, QPointF()).y(), 0.0, 2.0)
        << "contentY " << list->property("contentY").toDouble() << " originY " << list->property("originY").toDouble()
        << " contentHeight " << list->property("contentHeight").toDouble();
    EXPECT_FALSE(list->property("atYEnd").toBool());
}

// A reply of hundreds of paragraphs makes and builds only the rows near the screen, in runs
// that each lay out a few dozen rows (so the last one growing places a few dozen again, not
// every row); scrolling to its top builds those, and the rows left behind are let go.
TEST_F(ChatScreenTest, LongReplyBuildsOnlyTheRowsNearTheScreen)
{
    QStringList paragraphs;
    for (int i = 0; i < 400; ++i)
        paragraphs << QStringLiteral("第 %1 段：今天的安排已经记下了，明天上午九点提醒你去医院复查。").arg(i);
    ChatMessageRow reply;
    reply.role = QStringLiteral("assistant");
    reply.content = paragraphs.join(QStringLiteral("\n\n"));
    chat->append(reply);
    QQuickItem *list = find(QStringLiteral("chat-list"));
    ASSERT_TRUE(list);

    auto rows = [&] { return findItemsTopDown(list, QStringLiteral("markdown-row")); };
    auto built = [](const QList<QQuickItem *> &all) {
        return std::count_if(all.begin(), all.end(), [](QQuickItem *r) { return r->property("built").toBool(); });
    };
    auto isParagraph = [](QQuickItem *row, int n) {
        return row->property("html").toString().contains(QStringLiteral("第 %1 段").arg(n));
    };
    auto widestColumn = [&] {
        qsizetype widest = 0;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (qstrcmp(item->metaObject()->className(), "QQuickColumn") == 0)
                widest = std::max(widest, item->childItems().size());
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(list);
        return widest;
    };
    ASSERT_TRUE(waitFor([&] {
        const QList<QQuickItem *> all = rows();
        return !all.isEmpty() && isParagraph(all.last(), 399) && all.last()->property("built").toBool()
            && list->property("atYEnd").toBool();
    }, 10000)) << rows().size();
    settle(100);
    QList<QQuickItem *> all = rows();
    EXPECT_GT(built(all), 0);
    EXPECT_LT(all.size(), 200);
    EXPECT_LT(built(all), 150);
    EXPECT_FALSE(isParagraph(all.first(), 0));
    EXPECT_LE(widestColumn(), 80);

    list->setProperty("contentY", list->property("originY").toDouble());
    ASSERT_TRUE(waitFor([&] {
        const QList<QQuickItem *> now = rows();
        return !now.isEmpty() && isParagraph(now.first(), 0) && now.first()->property("built").toBool();
    }));
    // Rows left behind go a few dozen a turn: a loaded machine turns fewer times in a moment.
    EXPECT_TRUE(waitFor([&] {
        const QList<QQuickItem *> now = rows();
        return !now.isEmpty() && !(isParagraph(now.last(), 399) && now.last()->property("built").toBool());
    }, 10000)) << "the last paragraph is still built";
    settle(100);
    all = rows();
    EXPECT_FALSE(isParagraph(all.last(), 399) && all.last()->property("built").toBool()) << "built again";
    EXPECT_LT(built(all), 150);
}

// Runs left behind let their rows go a few at a time; one that comes back near the screen
// before it is done keeps its rows, and still lets them go once it is left behind again.
TEST_F(ChatScreenTest, RunComingBackWhileLettingGoIsLetGoLater)
{
    SlicedIncubationController::install(engine);
    root->setVisible(false);
    QStringList paragraphs;
    for (int i = 0; i < 800; ++i)
        paragraphs << QStringLiteral("第 %1 段：今天的安排已经记下了。").arg(i);
    engine.rootContext()->setContextProperty(QStringLiteral("longReply"), paragraphs.join(QStringLiteral("\n\n")));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Ondrava.Chat\n"
                      "Flickable { id: f; width: 480; height: 400; contentHeight: reply.height\n"
                      "  MarkdownText { id: reply; objectName: 'reply'; viewport: f; text: longReply } }",
                      QUrl(QStringLiteral("qrc:/chat-test/Runs.qml")));
    std::unique_ptr<QQuickItem> flick(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_TRUE(flick) << component.errorString().toStdString();
    flick->setParentItem(window.contentItem());
    QQuickItem *reply = findItem(flick.get(), QStringLiteral("reply"));
    ASSERT_TRUE(reply);
    auto *band = reply->findChild<MarkdownBand *>();
    ASSERT_TRUE(band);

    auto nearRuns = [&] {
        QList<QQuickItem *> out;
        for (QQuickItem *run : reply->childItems())
            if (run->objectName() == u"markdown-chunk" && run->property("near").toBool())
                out << run;
        std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return out;
    };
    auto builtRows = [](QQuickItem *run) {
        int built = 0;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == u"markdown-row" && item->property("built").toBool())
                ++built;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(run);
        return built;
    };
    ASSERT_TRUE(waitFor([&] {
        const QList<QQuickItem *> runs = nearRuns();
        return !runs.isEmpty() && builtRows(runs.first()) > 24;
    }, 5000));
    settle(100);
    // The reply grows as its runs are laid out: a loaded machine takes longer than one pass.
    ASSERT_TRUE(waitFor([&] { return reply->height() > 12000.0; }, 5000)) << reply->height();

    // Far down: the runs at the top start letting their rows go, one pass at a time.
    const double far = reply->height() / 2;
    flick->setProperty("contentY", far);
    band->place();
    QQuickItem *first = nearRuns().first();
    ASSERT_LT(first->y() + first->height(), far - 2000);
    // Back up until it lies past the built band but inside the band runs are kept in.
    flick->setProperty("contentY", first->y() + first->height() + 1500);
    band->place();
    EXPECT_TRUE(first->property("near").toBool());

    flick->setProperty("contentY", far);
    EXPECT_TRUE(waitFor([&] { return !first->property("near").toBool(); })) << first->y();
    for (QQuickItem *run : nearRuns())
        EXPECT_GT(run->y() + run->height(), far - 2000) << run->y();
    flick.reset();
}

// The reply streams in as the list's last row; the stored reply takes that row over with the
// items it built, none of them made again, and shows what the store holds where it differs
// from what streamed.
TEST_F(ChatScreenTest, StoredReplyTakesOverTheStreamedRowAndItsItems)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    server.enqueue(quietAfter({QStringLiteral("# 安排\n\n第一段。\n\n"), QStringLiteral("- 一\n- 二")}));
    vm->send(QStringLiteral("安排一下"));

    auto rowItems = [&] {
        QList<QQuickItem *> out;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == u"markdown-row")
                out << item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(window.contentItem());
        return out;
    };
    auto allBuilt = [&](qsizetype count) {
        const QList<QQuickItem *> rows = rowItems();
        return rows.size() == count
            && std::all_of(rows.begin(), rows.end(), [](QQuickItem *r) { return r->property("built").toBool(); });
    };
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("chat-streaming")) && allBuilt(4); })) << rowItems().size();
    EXPECT_EQ(vm->messageModel()->rowCount(), 2);
    EXPECT_EQ(vm->messageModel()->total(), 1);
    QList<QPointer<QQuickItem>> streamed;
    for (QQuickItem *row : rowItems())
        streamed << row;

    // Stopped: the reply is stored with what streamed, its ending drawn after its Markdown.
    const QString stopped = vm->streaming();
    vm->stop();
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("reply-ending")); }));
    settle(50);
    EXPECT_TRUE(allBuilt(4)) << rowItems().size();
    for (const QPointer<QQuickItem> &row : std::as_const(streamed))
        EXPECT_TRUE(row) << "a streamed row's item was made again";
    EXPECT_FALSE(visibleItem(QStringLiteral("chat-streaming")));
    QQuickItem *text = shown(QStringLiteral("reply-text"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->property("text").toString(), stopped);
    for (QQuickItem *row : rowItems())
        EXPECT_FALSE(row->property("html").toString().contains(QStringLiteral("已停止")));
    EXPECT_EQ(shown(QStringLiteral("reply-ending"))->property("text").toString(), QStringLiteral("（已停止）"));
    EXPECT_EQ(chat->rows().back().ending, QStringLiteral("（已停止）"));
    EXPECT_EQ(vm->messageModel()->rowCount(), 2);
    EXPECT_EQ(vm->messageModel()->total(), 2);

    // A stream that ends without a stored reply leaves no row behind.
    vm->messageModel()->setStreaming(QStringLiteral("半句"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("chat-streaming")); }));
    EXPECT_EQ(vm->messageModel()->rowCount(), 3);
    vm->messageModel()->setStreaming(QString());
    EXPECT_EQ(vm->messageModel()->rowCount(), 2);
    ASSERT_TRUE(waitFor([&] { return !visibleItem(QStringLiteral("chat-streaming")); }));
}

// A table wider than the column builds the text of the cells near its visible part only;
// scrolling it sideways builds the cells coming into sight. A narrow table builds all.
TEST_F(ChatScreenTest, WideTableBuildsOnlyTheColumnsInSight)
{
    auto table = [](int columns, int rows) {
        QStringList header, delimiter, row;
        for (int c = 0; c < columns; ++c) {
            header << QStringLiteral("列%1").arg(c);
            delimiter << QStringLiteral("---");
            row << QStringLiteral("第%1列的一个比较长的值").arg(c);
        }
        QString text = u'|' + header.join(u'|') + QStringLiteral("|\n|") + delimiter.join(u'|') + QStringLiteral("|\n");
        for (int r = 0; r < rows; ++r)
            text += u'|' + row.join(u'|') + QStringLiteral("|\n");
        return text;
    };
    auto cells = [&](QQuickItem *in) {
        QStringList out;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == u"markdown-cell")
                out << item->property("text").toString();
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(in);
        return out;
    };

    ChatMessageRow reply;
    reply.role = QStringLiteral("assistant");
    reply.content = table(30, 1);
    chat->append(reply);
    QQuickItem *wide = nullptr;
    ASSERT_TRUE(waitFor([&] { return (wide = find(QStringLiteral("markdown-table"))) && !cells(wide).isEmpty(); }));
    settle(50);
    QStringList built = cells(wide);
    EXPECT_LT(built.size(), 30) << built.join(u' ').toStdString(); // 60 cells in all
    EXPECT_TRUE(built.contains(QStringLiteral("列0")));
    EXPECT_FALSE(built.contains(QStringLiteral("第29列的一个比较长的值")));
    // Each column as wide as its widest cell, and the table wider than the view.
    EXPECT_GT(wide->property("contentWidth").toDouble(), 30 * 100.0);
    EXPECT_GT(wide->property("contentWidth").toDouble(), 3 * wide->width());

    wide->setProperty("contentX", wide->property("contentWidth").toDouble() - wide->width());
    ASSERT_TRUE(waitFor([&] { return cells(wide).contains(QStringLiteral("第29列的一个比较长的值")); }));
    built = cells(wide);
    EXPECT_FALSE(built.contains(QStringLiteral("列0")));
    EXPECT_LT(built.size(), 30);

    reply.content = table(2, 3);
    chat->append(reply);
    auto tables = [&] {
        QList<QQuickItem *> out;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == u"markdown-table")
                out << item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(window.contentItem());
        return out;
    };
    ASSERT_TRUE(waitFor([&] {
        const QList<QQuickItem *> all = tables();
        return std::any_of(all.begin(), all.end(), [&](QQuickItem *t) { return t != wide && cells(t).size() == 8; });
    }));
}

// A wide table streaming in, row after row, with rows made in slices between frames as the
// application makes them: each delta changes the table's last part while its cells are still
// being made, and none of them is left to be made into a row that is gone (that would warn
// "Cannot create delegate" / "Object or context destroyed during incubation").
TEST_F(ChatScreenTest, WideTableStreamingInMakesEveryCellIntoARowThatLives)
{
    SlicedIncubationController::install(engine);
    QStringList header, delimiter;
    for (int c = 0; c < 12; ++c) {
        header << QStringLiteral("列%1").arg(c);
        delimiter << QStringLiteral("---");
    }
    // Each row comes in two deltas, the second its last few characters.
    QStringList deltas{QStringLiteral("表格如下：\n\n|") + header.join(u'|') + QStringLiteral("|\n|") + delimiter.join(u'|') + QStringLiteral("|\n")};
    for (int r = 0; r < 40; ++r) {
        QStringList cells;
        for (int c = 0; c < 12; ++c)
            cells << QStringLiteral("第%1行%2列").arg(r).arg(c);
        const QString row = u'|' + cells.join(u'|') + QStringLiteral("|\n");
        deltas << row.chopped(7) << row.right(7);
    }
    FakeLLMServer::Reply reply = FakeLLMServer::textPieces(deltas);
    reply.pauseMs = 3;
    server.enqueue(reply);
    vm->send(QStringLiteral("列个表"));
    QQuickItem *wide = nullptr;
    ASSERT_TRUE(waitFor([&] { return (wide = find(QStringLiteral("markdown-table"))) != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return !vm->busy(); }, 8000));
    settle(100);
}

namespace {

// A conversation with a title, last changed `minutesAgo`.
qint64 storedConversation(DataStore &store, const QString &title, int minutesAgo)
{
    const qint64 id = *store.conversations().createConversation();
    auto c = store.conversation(id);
    c->setTitle(title);
    c->setUpdatedAt(QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo));
    store.save();
    return id;
}

QString imageName(QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return LocalImage::saveImage(image).value_or(QString());
}

} // namespace

TEST_F(ChatScreenTest, HistorySheetListsNewestFirstOpensAndDeletes)
{
    click(find(QStringLiteral("chat-history")));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("chat-history-sheet")); }));
    EXPECT_TRUE(visibleItem(QStringLiteral("history-empty")));
    click(shown(QStringLiteral("sheet-close")));
    ASSERT_TRUE(waitFor([&] { return !visibleItem(QStringLiteral("chat-history-sheet")); }));

    DataStore &store = *chat->store;
    const qint64 old = storedConversation(store, QStringLiteral("去年的旅行"), 600);
    const qint64 recent = storedConversation(store, QStringLiteral("体检安排"), 5);
    vm->open(old);

    click(find(QStringLiteral("chat-history")));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("history-row-1")); }));
    EXPECT_FALSE(visibleItem(QStringLiteral("history-empty")));
    const QList<ConversationHistory::Entry> &entries = vm->history()->entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].id, recent);
    EXPECT_EQ(shown(QStringLiteral("history-row-1"))->property("color").value<QColor>().alpha() > 0, true); // the open one
    EXPECT_EQ(shown(QStringLiteral("history-row-0"))->property("color").value<QColor>().alpha(), 0);

    // A screen reader reads each row as a button that opens its conversation: pressed, the sheet
    // closes; reopened, the highlight has moved.
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(shown(QStringLiteral("history-row-0")));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->role(), QAccessible::Button);
    EXPECT_TRUE(row->text(QAccessible::Name).startsWith(QStringLiteral("体检安排, "))) << row->text(QAccessible::Name).toStdString();
    ASSERT_TRUE(row->actionInterface());
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle(30);
    EXPECT_EQ(vm->conversationId(), recent);
    ASSERT_TRUE(waitFor([&] { return !visibleItem(QStringLiteral("chat-history-sheet")); }));
    click(find(QStringLiteral("chat-history")));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("history-row-0")); }));
    EXPECT_GT(shown(QStringLiteral("history-row-0"))->property("color").value<QColor>().alpha(), 0);

    // Deleting the open conversation clears the chat and keeps the sheet open.
    click(shown(QStringLiteral("history-delete-0")));
    EXPECT_FALSE(vm->conversationId());
    EXPECT_FALSE(store.conversation(recent));
    ASSERT_TRUE(waitFor([&] { return !shown(QStringLiteral("history-row-1")); }));
    EXPECT_TRUE(visibleItem(QStringLiteral("chat-history-sheet")));
    EXPECT_EQ(vm->history()->entries().constFirst().id, old);
}

TEST_F(ChatScreenTest, DocumentCardRevealsAfterTheOwnerCheckCopiesConcealedAndPagesPhotos)
{
    QStringList photos;
    for (QColor c : {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan})
        photos << imageName(c);
    chat->cardActions->documents.insert(5, DocumentSecret{QStringLiteral("E12345678"), photos});
    chatcard::ChatCard card;
    card.type = QStringLiteral("document");
    card.id = 5;
    card.title = QStringLiteral("护照");
    card.masked = QStringLiteral("E1****678");
    card.hasImage = true;
    ChatMessageRow row;
    row.role = QStringLiteral("card");
    row.card = card;
    chat->append(row);
    settle(100);

    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("doc-reveal")); }));
    EXPECT_EQ(shown(QStringLiteral("doc-reveal"))->property("text").toString(), QStringLiteral("验证查看号码和照片"));

    // Refused: nothing is shown and nothing recorded.
    chat->authenticator->answer = false;
    click(shown(QStringLiteral("doc-reveal")));
    settle(50);
    EXPECT_EQ(chat->authenticator->asked, 1);
    EXPECT_TRUE(chat->authenticator->reason.contains(QStringLiteral("护照")));
    EXPECT_FALSE(visibleItem(QStringLiteral("doc-number")));
    EXPECT_TRUE(chat->cardActions->actions.isEmpty());

    chat->authenticator->answer = true;
    click(shown(QStringLiteral("doc-reveal")));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("doc-number")); }));
    EXPECT_EQ(shown(QStringLiteral("doc-number"))->property("text").toString(), QStringLiteral("E12345678"));
    EXPECT_EQ(chat->cardActions->actions, QStringList{QStringLiteral("5:reveal")});
    EXPECT_TRUE(visibleItem(QStringLiteral("doc-photo-2")));
    EXPECT_FALSE(shown(QStringLiteral("doc-photo-3")));
    EXPECT_DOUBLE_EQ(shown(QStringLiteral("doc-photo-0"))->height(), 110);
    ASSERT_TRUE(visibleItem(QStringLiteral("doc-photo-count")));
    EXPECT_TRUE(shown(QStringLiteral("doc-photo-count"))->property("text").toString().contains(u'5'));

    // The copy is marked secret for clipboard managers.
    click(shown(QStringLiteral("doc-copy")));
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->text(), QStringLiteral("E12345678"));
    EXPECT_EQ(copied->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    EXPECT_EQ(shown(QStringLiteral("doc-copy"))->property("text").toString(), QStringLiteral("已复制"));

    // The third thumbnail opens the pager at the third photo. (The card's body takes no
    // pointer input while it is not tappable, so the tap is made through the view.)
    ASSERT_TRUE(QMetaObject::invokeMethod(shown(QStringLiteral("doc-secrets")), "showPhoto", Q_ARG(QVariant, 2)));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("photo-pager-title")); }));
    QQuickItem *pager = shown(QStringLiteral("photo-pager-title"))->parentItem();
    EXPECT_EQ(pager->property("index").toInt(), 2);
    QMetaObject::invokeMethod(pager, "dismiss");
    ASSERT_TRUE(waitFor([&] { return !visibleItem(QStringLiteral("photo-pager-title")); }));

    click(shown(QStringLiteral("doc-share-photos")));
    ASSERT_EQ(chat->shared.size(), 1);
    EXPECT_EQ(chat->shared.constFirst().size(), 5);

    click(shown(QStringLiteral("doc-hide")));
    EXPECT_FALSE(visibleItem(QStringLiteral("doc-number")));
    EXPECT_EQ(chat->cardActions->actions, (QStringList{QStringLiteral("5:reveal"), QStringLiteral("5:copyNumber"),
                                        QStringLiteral("5:viewPhoto"), QStringLiteral("5:sharePhoto")}));

    // A document without number or photos; then one that is gone.
    chat->cardActions->documents.insert(5, DocumentSecret{QString(), {}});
    click(shown(QStringLiteral("doc-reveal")));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("doc-number")); }));
    EXPECT_EQ(shown(QStringLiteral("doc-number"))->property("text").toString(), QStringLiteral("未填写号码"));
    EXPECT_FALSE(visibleItem(QStringLiteral("doc-copy")));
    EXPECT_FALSE(visibleItem(QStringLiteral("doc-view-photos")));
    click(shown(QStringLiteral("doc-hide")));
    chat->cardActions->documents.clear();
    click(shown(QStringLiteral("doc-reveal")));
    settle(50);
    EXPECT_FALSE(visibleItem(QStringLiteral("doc-number")));
}

TEST_F(ChatScreenTest, MessageImagePagerSkipsMissingFilesAndBadImagesDoNotBreakTheRow)
{
    const QString first = imageName(Qt::red);
    const QString third = imageName(Qt::blue);
    const QString fourth = imageName(Qt::green);
    // Not an image at all, under a valid name: drawn as the placeholder.
    QFile junk(LocalImage::path(QStringLiteral("junk.jpg")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not an image");
    junk.close();
    ChatMessageRow row;
    row.role = QStringLiteral("user");
    row.imageNames = {first, QStringLiteral("missing.jpg"), third, fourth};
    chat->append(row);
    ChatMessageRow bad;
    bad.role = QStringLiteral("user");
    bad.content = QStringLiteral("看看这个");
    bad.imageNames = {QStringLiteral("junk.jpg")};
    chat->append(bad);
    settle(150);

    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("chat-images")); }));
    QQuickItem *grid = find(QStringLiteral("chat-images"));
    QList<QQuickItem *> thumbs;
    for (QQuickItem *child : grid->childItems())
        if (child->objectName() == QLatin1String("chat-image"))
            thumbs << child;
    ASSERT_EQ(thumbs.size(), 4);
    EXPECT_DOUBLE_EQ(thumbs[0]->width(), 120);

    click(thumbs[1]); // missing: nothing opens
    EXPECT_FALSE(visibleItem(QStringLiteral("photo-pager-title")));
    click(thumbs[2]);
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("photo-pager-title")); }));
    QQuickItem *pager = shown(QStringLiteral("photo-pager-title"))->parentItem();
    EXPECT_EQ(pager->property("index").toInt(), 1);
    EXPECT_EQ(pager->property("names").toStringList(), (QStringList{first, third, fourth}));
    QMetaObject::invokeMethod(pager, "dismiss");
    ASSERT_TRUE(waitFor([&] { return !visibleItem(QStringLiteral("photo-pager-title")); }));
    EXPECT_TRUE(visibleItem(QStringLiteral("user-bubble")));
}

TEST_F(ChatScreenTest, DamagedCardsAndHostileMarkdownRenderAsText)
{
    StoredMessage damaged;
    damaged.setKind(MessageRole::card);
    damaged.cardJSON = QStringLiteral("{\"type\":\"document\",\"id\":");
    damaged.createdAt = QDateTime::currentDateTime();
    chat->append(damaged);
    QString deep;
    for (int i = 0; i < 60; ++i)
        deep += QString(i, u'>') + QStringLiteral(" 引用\n") + QString(i * 2, u' ') + QStringLiteral("- 列表\n");
    ChatMessageRow reply;
    reply.role = QStringLiteral("assistant");
    // A quarter-megabyte styled paragraph: styled whole, it would take minutes.
    reply.content = deep + QStringLiteral("lorem **ipsum** 中文字符 ").repeated(12500) + QStringLiteral("\n\n```\n未闭合的代码块\n")
        + QString(1 << 16, u'*');
    QElapsedTimer timer;
    timer.start();
    chat->append(reply);
    settle(100);
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("reply-text")); }));
    EXPECT_LT(timer.elapsed(), 8000);
}

TEST_F(ChatScreenTest, TheImageButtonOffersFilesAndTheClipboardsImageAndCtrlVStillPastes)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QGuiApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("chat-photo")); }));

    click(find(QStringLiteral("chat-photo")));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("image-source-sheet")); }));
    EXPECT_TRUE(visibleItem(QStringLiteral("image-source-file")));
    ASSERT_TRUE(visibleItem(QStringLiteral("image-source-paste")));
    click(shown(QStringLiteral("image-source-paste")));
    ASSERT_TRUE(waitFor([&] { return vm->draftImages().size() == 1; }));
    EXPECT_TRUE(LocalImage::exists(vm->draftImages().first()));
    EXPECT_TRUE(waitFor([&] { return !visibleItem(QStringLiteral("image-source-sheet")); }));

    // Cancelling adds nothing.
    click(find(QStringLiteral("chat-photo")));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("image-source-sheet")); }));
    click(shown(QStringLiteral("image-source-cancel")));
    EXPECT_TRUE(waitFor([&] { return !visibleItem(QStringLiteral("image-source-sheet")); }));
    EXPECT_EQ(vm->draftImages().size(), 1);

    // Ctrl+V in the text field takes the clipboard's image without the sheet.
    QQuickItem *field = find(QStringLiteral("问点什么，或让我帮你做点什么"));
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return vm->draftImages().size() == 2; }));
    EXPECT_FALSE(visibleItem(QStringLiteral("image-source-sheet")));
    QGuiApplication::clipboard()->clear();
}

// As in the application, whose engine makes rows in slices between frames: a long conversation
// opens at its newest reply with its text laid out; showing earlier rows from the top keeps the
// view where the user reads while they are made; another conversation opened while rows are
// still being made lets them go without a word.
TEST_F(ChatScreenTest, RowsMadeInSlicesOpenAtTheNewestAndShowEarlierInPlace)
{
    SlicedIncubationController::install(engine);
    auto conversation = [](int count, const QString &tag) {
        return turns(count, [&](int i) {
            return i % 2 ? QStringLiteral("## %1 回复 %2\n\n好的，记下了。\n\n- 一\n- 二\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n```\ncode\n```").arg(tag).arg(i)
                         : QStringLiteral("%1 问题 %2").arg(tag).arg(i);
        });
    };
    QQuickItem *list = find(QStringLiteral("chat-list"));
    ASSERT_TRUE(list);
    auto rowItem = [&](int index) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        return item;
    };
    auto inView = [&](QQuickItem *item) {
        const qreal top = item->mapToItem(list, QPointF()).y();
        return top < list->height() && top + item->height() > 0;
    };

    // Opened and swept through quickly, then left for another while rows are still being made.
    chat->openConversation(conversation(200, QStringLiteral("甲")));
    settle(5);
    for (int sweep = 0; sweep < 2; ++sweep) {
        for (qreal y = list->property("contentHeight").toDouble(); y > 0; y -= 300) {
            list->setProperty("contentY", y);
            settle(1);
            // As a running event loop would: the rows let go are deleted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    chat->openConversation(conversation(200, QStringLiteral("乙")));
    const int last = vm->messageModel()->rowCount() - 1;
    ASSERT_TRUE(waitFor([&] {
        QQuickItem *newest = rowItem(last);
        QQuickItem *text = newest ? findItem(newest, QStringLiteral("reply-text")) : nullptr;
        return text && text->height() > 0 && list->property("atYEnd").toBool() && inView(newest);
    })) << "contentY " << list->property("contentY").toDouble() << " contentHeight " << list->property("contentHeight").toDouble();
    EXPECT_TRUE(findItem(rowItem(last), QStringLiteral("reply-text"))->property("text").toString().contains(QStringLiteral("乙 回复 199")));

    // At the top of the page (not by a drag, so nothing told the view to stop following). Once
    // the rows in view are made: while they still change the list's height the view keeps going
    // back to the newest.
    for (double height = -1; height != list->property("contentHeight").toDouble();) {
        height = list->property("contentHeight").toDouble();
        settle(200);
    }
    list->setProperty("contentY", list->property("originY").toDouble());
    // The first row may not be made yet when the button shows.
    const qint64 anchor = vm->messageModel()->messages().at(vm->messageModel()->hidden()).id;
    QQuickItem *earlier = nullptr;
    ASSERT_TRUE(waitFor([&] {
        return (earlier = shown(QStringLiteral("chat-earlier"))) && earlier->height() > 0 && rowItem(vm->messageModel()->rowOf(anchor));
    }));
    // Where the user reads is taken with the view at rest at its top: rows made meanwhile move
    // the list's origin, and a view left a few pixels past it goes back by itself.
    const qreal shownAt = rowItem(vm->messageModel()->rowOf(anchor))->mapToItem(list, QPointF()).y();
    const qreal headerHeight = shownAt - (list->property("originY").toDouble() - list->property("contentY").toDouble());
    const qreal readAt = headerHeight;
    const QPointer<QQuickItem> readRow = rowItem(vm->messageModel()->rowOf(anchor));
    click(earlier);
    EXPECT_EQ(vm->messageModel()->rowCount(), 160);
    // The rows above are made after the view went to the anchor: as each takes its real height
    // the anchor stays where the user reads, give or take the button that went away.
    qreal lowest = 1e9, highest = -1e9;
    for (int i = 0; i < 100; ++i) {
        settle(5);
        if (QQuickItem *anchorRow = rowItem(vm->messageModel()->rowOf(anchor))) {
            const qreal y = anchorRow->mapToItem(list, QPointF()).y();
            if (i > 2) {
                lowest = std::min(lowest, y);
                highest = std::max(highest, y);
            }
        }
    }
    QQuickItem *anchorRow = rowItem(vm->messageModel()->rowOf(anchor));
    ASSERT_TRUE(anchorRow);
    EXPECT_TRUE(inView(anchorRow)) << "the view left the row the user read: y " << anchorRow->mapToItem(list, QPointF()).y();
    // The page came in above: the row on screen was kept, not let go and made again.
    EXPECT_EQ(anchorRow, readRow.data());
    EXPECT_LE(std::abs(lowest - readAt), headerHeight + 2) << "was at " << readAt;
    EXPECT_LE(std::abs(highest - readAt), headerHeight + 2) << "was at " << readAt;
    EXPECT_FALSE(list->property("atYEnd").toBool());
}

// Reading back, the view jumps down a few screens at a time: the rows it passed are let go
// (or made and never placed) while their content is still being made, and their late heights
// are no change of the rows above the view. The row at the top stays where it is.
TEST_F(ChatScreenTest, RowsLetGoWhileBeingMadeDoNotMoveTheView)
{
    SlicedIncubationController::install(engine);
    QList<ChatMessageRow> rows = turns(80, [](int i) {
        return i % 2 ? QStringLiteral("## 回复 %1\n\n好的，记下了。\n\n- 一\n- 二\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n```\ncode\n```").arg(i)
                   : QStringLiteral("问题 %1").arg(i);
    });
    chat->openConversation(rows);
    QQuickItem *list = find(QStringLiteral("chat-list"));
    QObject *screen = root->findChild<QObject *>(QStringLiteral("chat-screen"));
    ASSERT_TRUE(list && screen);
    for (double height = -1; height != list->property("contentHeight").toDouble();) {
        height = list->property("contentHeight").toDouble();
        settle(200);
    }
    // Scrolled up by the user: the view no longer follows the newest row.
    screen->setProperty("follow", false);

    // From the top down, a few screens per step, faster than the rows passed are made. Rows
    // let go from here are deleted only when the test says so, as a busy loop would do late.
    list->setProperty("contentY", list->property("originY").toDouble());
    settle(20);
    // The first row whose top shows: the rows above it and itself may still change height.
    auto topRow = [&] {
        const qreal contentY = list->property("contentY").toDouble();
        for (qreal y = contentY; y < contentY + list->height(); y += 7) {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(list, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(qreal, list->width() / 2), Q_ARG(qreal, y));
            if (row && row->y() >= contentY)
                return row;
        }
        return static_cast<QQuickItem *>(nullptr);
    };
    const auto down = [&] { list->setProperty("contentY", list->property("contentY").toDouble() + 2.5 * list->height()); };
    for (int step = 0; step < 4; ++step) {
        down();
        settle(2);
    }
    down();
    const QPointer<QQuickItem> reading = topRow();
    ASSERT_TRUE(reading);
    const qreal readAt = reading->mapToItem(list, QPointF()).y();
    for (int i = 0; i < 60; ++i) {
        settle(5);
        ASSERT_TRUE(reading);
        ASSERT_NEAR(reading->mapToItem(list, QPointF()).y(), readAt, 1.0) << "after " << i << " steps";
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

#include "ChatScreenTest.moc"

namespace {

// The test's keyring, told to be locked and saying so when asked.
class LockedKeyring : public InMemorySecretStore
{
public:
    LockedKeyring() { setLocked(true); }
    std::optional<bool> locked(const QString &) override { return isLocked(); }
};

} // namespace

// The locked keyring's banner shows its whole text, where to tap included, in a narrow column
// and in English, whose words are longer.
TEST_F(ChatScreenTest, TheLockedKeyringsBannerIsReadToItsEnd)
{
    EnglishInterface english;
    ServiceKeys::shared().setStore(std::make_shared<LockedKeyring>());
    QQuickItem *banner = nullptr;
    ASSERT_TRUE(waitFor([&] { return (banner = shown(QStringLiteral("chat-key-prompt"))) != nullptr; }));
    settle(50);
    QQuickItem *text = nullptr;
    for (QQuickItem *child : banner->childItems())
        if (child->inherits("QQuickText"))
            text = child;
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->property("text").toString().endsWith(QStringLiteral("Tap here to unlock it")))
        << text->property("text").toString().toStdString();
    EXPECT_FALSE(text->property("truncated").toBool());
    EXPECT_GT(text->property("lineCount").toInt(), 1);
    EXPECT_LE(text->y() + text->height(), banner->height());
    QAccessibleInterface *tap = QAccessible::queryAccessibleInterface(banner);
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->role(), QAccessible::Button);
    ServiceKeys::shared().setStore(nullptr);
}
