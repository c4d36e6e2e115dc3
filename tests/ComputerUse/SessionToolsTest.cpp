#include "ComputerUseSession.h"
#include "FakeUIDriver.h"
#include "TestEnvironment.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using Result = ComputerUseSession::Result;
using Kind = ComputerUseSession::Phase::Kind;

namespace {

const QString kIdNumber = QStringLiteral("11010519491231002X");

// The test application's window: a plain button, a pay step in a group, pay and order buttons,
// a text field, a password field and a number in a label.
UINode testWindow()
{
    UINode root = uiNode("AXWindow", {}, "订单", QRectF(0, 0, 800, 600));
    UINode group = uiNode("AXGroup", {1}, "确认付款", QRectF(0, 100, 400, 100));
    group.children = {uiNode("AXButton", {1, 0}, "下一步", QRectF(10, 110, 80, 20))};
    UINode secure = uiNode("AXTextField", {4}, "登录", QRectF(10, 240, 200, 20));
    secure.subrole = "AXSecureTextField";
    UINode number = uiNode("AXStaticText", {5}, {}, QRectF(10, 270, 300, 20));
    number.value = "证件号 " + kIdNumber;
    root.children = {uiNode("AXButton", {0}, "保存", QRectF(10, 10, 80, 20)),
                     group,
                     uiNode("AXButton", {2}, "立即支付", QRectF(10, 300, 80, 20)),
                     uiNode("AXTextField", {3}, "姓名", QRectF(10, 210, 200, 20)),
                     secure,
                     number,
                     uiNode("AXButton", {6}, "提交订单", QRectF(10, 330, 80, 20))};
    return root;
}

class SessionToolsTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        driver = std::make_shared<FakeUIDriver>();
        driver->window = testWindow();
    }

    std::unique_ptr<ComputerUseSession> makeSession(CUPlan plan = {})
    {
        if (plan.goal.isEmpty()) {
            plan.goal = "在文本编辑里填表";
            plan.steps = QStringList{"打开文本编辑", "填姓名"};
            plan.app = "文本编辑";
            plan.fill = QStringList{"doc:1:number"};
        }
        ComputerUseSession::Deps e;
        e.driver = driver;
        e.audit = [this](const ActionLog &entry) { audit << entry; };
        e.fillValue = [](const QString &ref) -> std::optional<QString> {
            if (ref == "doc:1:number")
                return kIdNumber;
            return std::nullopt;
        };
        e.fillLabel = [](const QString &ref) -> std::optional<QString> {
            if (ref == "doc:1:number")
                return QStringLiteral("身份证 · 号码（尾号002X）");
            return std::nullopt;
        };
        e.authorize = [this](QString reason) -> QCoro::Task<bool> {
            authorizeReasons << reason;
            co_return allowOwner;
        };
        e.knownNumbers = QStringList{"E12345678"};
        e.settle = std::chrono::milliseconds(0);
        return std::make_unique<ComputerUseSession>(plan, 7, e);
    }

    static Result call(ComputerUseSession &session, const QString &tool, const JSONObject &args = {})
    {
        return QCoro::waitFor([&]() -> QCoro::Task<Result> {
            auto performing = session.perform(tool, args);
            co_return co_await std::move(performing);
        }());
    }

    // A session on the test window after one read.
    std::unique_ptr<ComputerUseSession> readySession()
    {
        auto session = makeSession();
        EXPECT_EQ(call(*session, "open_app", {{"name", JSON("文本编辑")}}).text, "已打开「文本编辑」并切到前台");
        call(*session, "read_window");
        return session;
    }

    static QString id(const ComputerUseSession &session, QList<int> path)
    {
        return session.ids().byPath.value(path);
    }

    std::shared_ptr<FakeUIDriver> driver;
    QList<ActionLog> audit;
    QStringList authorizeReasons;
    bool allowOwner = true;
};

} // namespace

TEST_F(SessionToolsTest, ReadWindowListsMaskedElementsUnderStableIds)
{
    auto session = readySession();
    const Result read = call(*session, "read_window");
    EXPECT_TRUE(read.text.startsWith("窗口「订单」\n"));
    EXPECT_TRUE(read.text.contains(id(*session, {0}) + " Button \"保存\" @50,20"));
    EXPECT_TRUE(read.text.contains("证件号 [尾号002X]"));
    EXPECT_FALSE(read.text.contains(kIdNumber));
    const Result none = call(*session, "read_window", {{"query", JSON(" 不存在X ")}});
    EXPECT_EQ(none.text, "窗口「订单」\n（没有找到包含「不存在X」的元素）");
    EXPECT_EQ(id(*session, {0}), "e2");
}

TEST_F(SessionToolsTest, LargeWindowListsTheBudgetMaskedAndNumbersTheRest)
{
    UINode window = uiNode("AXWindow", {}, "大窗口", QRectF(0, 0, 800, 3000));
    for (int i = 0; i < 300; ++i)
        window.children << uiNode("AXButton", {i}, QStringLiteral("按钮 %1").arg(i), QRectF(0, i * 10, 80, 10));
    window.children[1].title = "卡号 E12345678";
    driver->window = window;
    auto session = makeSession();
    call(*session, "open_app", {{"name", JSON("文本编辑")}});

    const Result read = call(*session, "read_window");
    const QStringList lines = read.text.split('\n');
    ASSERT_EQ(lines.size(), 1 + 220 + 1);
    EXPECT_EQ(lines[0], "窗口「大窗口」");
    EXPECT_EQ(lines[1], "e1 Window \"大窗口\"");
    EXPECT_EQ(lines[3], "  e3 Button \"卡号 [尾号5678]\" @40,15");
    EXPECT_EQ(lines[220], "  e220 Button \"按钮 218\" @40,2185");
    EXPECT_EQ(lines[221], "（还有 81 个元素没有列出：可以用 read_window 的 query 参数只看包含某些文字的元素）");
    // Elements past the budget are numbered all the same and can be acted on.
    EXPECT_EQ(id(*session, {299}), "e301");
    EXPECT_EQ(call(*session, "click", {{"element_id", JSON("e301")}}).text, "已点击 e301「按钮 299」");
    EXPECT_EQ(driver->pressed, QList<QList<int>>{{299}});
    EXPECT_EQ(call(*session, "read_window").text, read.text);
    // The header and 按钮 29, 290…299.
    EXPECT_EQ(call(*session, "read_window", {{"query", JSON("按钮 29")}}).text.split('\n').size(), 1 + 11);
}

TEST_F(SessionToolsTest, ClicksPlainButtonsAndHandsBackAtPaySteps)
{
    auto session = readySession();
    const Result plain = call(*session, "click", {{"element_id", JSON(id(*session, {0}))}});
    EXPECT_EQ(plain.text, "已点击 " + id(*session, {0}) + "「保存」");
    EXPECT_EQ(driver->pressed, QList<QList<int>>{{0}});

    for (const QList<int> &path : {QList<int>{1, 0}, QList<int>{2}}) {
        const Result blocked = call(*session, "click", {{"element_id", JSON(id(*session, path))}});
        ASSERT_TRUE(blocked.end);
        EXPECT_EQ(blocked.end->kind, Kind::handedBack);
        EXPECT_TRUE(blocked.text.startsWith("已拦截：已停在「"));
    }
    EXPECT_EQ(driver->pressed.size(), 1);
    EXPECT_EQ(session->actions().last().state, ComputerUseSession::Action::State::blocked);
    EXPECT_EQ(audit.last().status, "denied");
    EXPECT_EQ(audit.last().tool, "computer.click");

    // A coordinate click checks what lies under the point first.
    driver->hit = UIElementHit{uiNode("AXButton", {}, "去付款"), {}};
    EXPECT_TRUE(call(*session, "click", {{"x", JSON::number(20)}, {"y", JSON::number(300)}}).end);
    driver->hit.reset();
    EXPECT_EQ(call(*session, "click", {{"x", JSON::number(20)}, {"y", JSON::number(300)}}).text,
              "失败：无法确认这个位置是什么元素，为安全起见不点击");
    EXPECT_EQ(call(*session, "click", {{"x", JSON("inf")}, {"y", JSON::number(3)}}).text, "失败：需要 element_id，或 x 和 y 坐标");
    EXPECT_TRUE(driver->clicks.isEmpty());
    driver->hit = UIElementHit{uiNode("AXButton", {}, "保存"), {}};
    EXPECT_EQ(call(*session, "click", {{"x", JSON::number(100.7)}, {"y", JSON::number(200.2)}}).text, "已点击坐标 (100, 200)「保存」");

    // An element that changed since the model saw it is not clicked.
    UINode changed = testWindow();
    changed.children[0].title = "提交";
    driver->window = changed;
    EXPECT_EQ(call(*session, "click", {{"element_id", JSON(id(*session, {0}))}}).text,
              "失败：界面变了，" + id(*session, {0}) + " 已经不是原来的「保存」，请重新 read_window");
    EXPECT_EQ(call(*session, "click", {{"element_id", JSON("e99")}}).text, "失败：没有 e99 这个元素，请先用 read_window 读取界面");
    EXPECT_EQ(driver->pressed.size(), 1);
}

TEST_F(SessionToolsTest, KeysThatCouldActivateAPayButtonHandBack)
{
    auto session = readySession();
    UINode focusedPay = testWindow();
    focusedPay.children[2].focused = true;
    focusedPay.children.removeLast(); // no order button: only the focus decides
    driver->window = focusedPay;
    for (const char *combo : {"return", "ctrl+return", "space", "shift+space"}) {
        SCOPED_TRACE(combo);
        const Result result = call(*session, "key", {{"combo", JSON(combo)}});
        ASSERT_TRUE(result.end);
        EXPECT_EQ(result.end->kind, Kind::handedBack);
    }
    // Return while an order button is enabled, focus elsewhere.
    driver->window = testWindow();
    EXPECT_EQ(call(*session, "key", {{"combo", JSON("return")}}).text,
              "已拦截：窗口里有「立即支付」，按回车可能直接提交，涉及付款 / 支付，已停下交给你");
    EXPECT_TRUE(driver->keys.isEmpty());

    EXPECT_EQ(call(*session, "key", {{"combo", JSON("cmd+s")}}).text, "已按 cmd+s");
    EXPECT_EQ(driver->keys, (QList<std::pair<quint16, quint64>>{{1, 0x100000}}));
    EXPECT_EQ(call(*session, "key", {{"combo", JSON("ctrl+alt+delete")}}).text, "失败：这个快捷键（ctrl+alt+delete）不允许使用");
    EXPECT_EQ(call(*session, "key", {{"combo", JSON("hyper+a")}}).text, "失败：不认识的按键「hyper+a」");
    EXPECT_EQ(driver->keys.size(), 1);
}

TEST_F(SessionToolsTest, TypingGoesOnlyIntoPlainTextFields)
{
    auto session = readySession();
    const QString name = id(*session, {3});
    const struct { QString element; QString text; QString result; } cases[] = {
        {id(*session, {2}), "abc", "已拦截："},                        // a pay button is pressed by typing
        {id(*session, {0}), "abc", "失败：" + id(*session, {0}) + " 不是输入框，不能往里面键入"},
        {id(*session, {4}), "abc", "已拦截：已停在「登录」前：涉及密码框"},
        {name, "第一行\n第二行", "已拦截：窗口里有「立即支付」，带换行的输入可能直接提交"},
        {name, "张三\n", "已拦截：窗口里有「立即支付」，带换行的输入可能直接提交"}, // trimmed, yet meant
        {name, "号码 E12345678", "失败：不能直接键入证件号码，请用计划里确认过的 fill_ref"},
        {name, QString(10001, u'字'), "失败：文字太长（最多 10000 个字），请分几次输入"},
        {name, "", "失败：需要 text 或 fill_ref"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.result.toStdString());
        EXPECT_TRUE(call(*session, "type_text", {{"element_id", JSON(c.element)}, {"text", JSON(c.text)}}).text.startsWith(c.result));
    }
    EXPECT_TRUE(driver->typed.isEmpty());

    const QString long41(41, u'字');
    EXPECT_EQ(call(*session, "type_text", {{"element_id", JSON(name)}, {"text", JSON(long41)}, {"replace", JSON("false")}}).text,
              "已在 " + name + " 输入「" + long41.left(40) + "…」");
    EXPECT_EQ(call(*session, "type_text", {{"element_id", JSON(name)}, {"text", JSON(" ")}}).text, "已在 " + name + " 输入「 」");
    ASSERT_EQ(driver->typed.size(), 2);
    EXPECT_FALSE(std::get<2>(driver->typed[0]));
    // The log keeps the length of a typed text, never the text.
    EXPECT_TRUE(audit.last().args.contains("（1 个字）"));
}

TEST_F(SessionToolsTest, FillsByReferenceAfterOneOwnerCheckAndHidesTheValueEverywhere)
{
    auto session = readySession();
    const QString name = id(*session, {3});
    EXPECT_EQ(call(*session, "type_text", {{"element_id", JSON(name)}, {"fill_ref", JSON("doc:9:number")}}).text,
              "失败：资料 doc:9:number 没有在计划里经用户确认，不能填入");
    const Result filled = call(*session, "type_text", {{"element_id", JSON(name)}, {"fill_ref", JSON("doc:1:number")}, {"text", JSON("x")}});
    EXPECT_EQ(filled.text, "已把「身份证 · 号码（尾号002X）」填进 " + name + "（由本机填入，内容不显示）");
    call(*session, "type_text", {{"element_id", JSON(name)}, {"fill_ref", JSON("doc:1:number")}});
    EXPECT_EQ(authorizeReasons.size(), 1);
    ASSERT_EQ(driver->typed.size(), 2);
    EXPECT_EQ(std::get<1>(driver->typed[0]), kIdNumber);

    // The field now holds the number; the next read shows bullets, and the number is masked
    // wherever else it shows up.
    UINode after = testWindow();
    after.children[3].value = kIdNumber;
    after.title = "订单 " + kIdNumber.left(17) + " x";
    after.children[0].title = "保存 " + kIdNumber;
    driver->window = after;
    const Result read = call(*session, "read_window");
    EXPECT_TRUE(read.text.contains(name + " TextField \"姓名\" = \"••••\""));
    EXPECT_FALSE(read.text.contains(kIdNumber));
    EXPECT_FALSE(read.text.contains(kIdNumber.left(12)));
    for (const ActionLog &entry : audit) {
        EXPECT_FALSE(entry.args.contains(kIdNumber));
        EXPECT_FALSE(entry.result.contains(kIdNumber));
    }

    // Screenshots cover the filled field, the password field and the number.
    const Result shot = call(*session, "screenshot_window");
    EXPECT_TRUE(shot.image && shot.image->startsWith("data:image/jpeg;base64,"));
    ASSERT_FALSE(driver->masks.isEmpty());
    const QList<QRectF> mask = driver->masks.last();
    EXPECT_TRUE(mask.contains(QRectF(10, 210, 200, 20)));
    EXPECT_TRUE(mask.contains(QRectF(10, 240, 200, 20)));
    EXPECT_TRUE(mask.contains(QRectF(10, 270, 300, 20)));
    EXPECT_FALSE(mask.contains(QRectF(10, 300, 80, 20)));

    driver->window.reset();
    EXPECT_EQ(call(*session, "screenshot_window").text, "失败：已经填过证件号码，但读不到输入框位置，为避免号码被看到，不截图");
}

TEST_F(SessionToolsTest, RefusedOwnerCheckHandsBackWithoutTyping)
{
    allowOwner = false;
    auto session = readySession();
    const Result result = call(*session, "type_text", {{"element_id", JSON(id(*session, {3}))}, {"fill_ref", JSON("doc:1:number")}});
    ASSERT_TRUE(result.end);
    EXPECT_EQ(result.end->kind, Kind::handedBack);
    EXPECT_EQ(result.end->message.text, "你取消了身份验证，没有填入身份证 · 号码（尾号002X）");
    EXPECT_TRUE(driver->typed.isEmpty());
}

TEST_F(SessionToolsTest, StopsWhenAnotherWindowOrASystemDialogComesToTheFront)
{
    auto session = readySession();
    driver->front = CUApp{99, "终端", {}, {}, true};
    Result result = call(*session, "click", {{"element_id", JSON(id(*session, {0}))}});
    ASSERT_TRUE(result.end);
    EXPECT_EQ(result.end->kind, Kind::stopped);
    EXPECT_EQ(result.end->message.text, "前台切到了「终端」，为安全起见已停下");
    driver->front = driver->app;
    driver->dialog = true;
    result = call(*session, "read_window");
    ASSERT_TRUE(result.end);
    EXPECT_EQ(result.end->message.text, "屏幕上出现了系统对话框，为安全起见已停下，请你处理后再让我继续");
    EXPECT_TRUE(driver->pressed.isEmpty());
}

TEST_F(SessionToolsTest, AStopWhileTheFrontWindowIsAskedSendsNothing)
{
    const JSONObject clickSave{{"element_id", JSON("e2")}};
    const JSONObject typeName{{"element_id", JSON("e6")}, {"text", JSON("张三")}};
    const struct { const char *tool; JSONObject args; } actions[] = {
        {"click", clickSave},
        {"click", {{"x", JSON::number(20)}, {"y", JSON::number(20)}}},
        {"type_text", typeName},
        {"key", {{"combo", JSON("cmd+s")}}},
        {"scroll", {{"direction", JSON("down")}}},
    };
    for (const auto &action : actions) {
        SCOPED_TRACE(action.tool);
        auto session = readySession();
        ASSERT_EQ(id(*session, {0}), "e2");
        ASSERT_EQ(id(*session, {3}), "e6");
        driver->calls.clear();
        driver->frontDelay = std::chrono::milliseconds(30);
        auto performing = session->perform(action.tool, action.args);
        session->stopFromPanel(); // arrives while the answer is awaited
        const Result result = QCoro::waitFor(std::move(performing));
        driver->frontDelay = {};
        EXPECT_EQ(result.text, "已停止");
        ASSERT_TRUE(result.end);
        EXPECT_EQ(result.end->message.text, "你停止了代办");
        EXPECT_TRUE(driver->pressed.isEmpty());
        EXPECT_TRUE(driver->clicks.isEmpty());
        EXPECT_TRUE(driver->typed.isEmpty());
        EXPECT_TRUE(driver->keys.isEmpty());
        EXPECT_EQ(driver->calls, QStringList());
    }
}

TEST_F(SessionToolsTest, OpensOnlyWhatThePlanNames)
{
    CUPlan plan;
    plan.goal = "在备忘录里记一下，再看看 www.example.com 的公告";
    plan.steps = QStringList{"打开 example.com", "写 a note"};
    plan.url = "https://www.shop.example/";
    auto session = makeSession(plan);
    const struct { const char *host; bool allowed; } hosts[] = {
        {"shop.example", true}, {"m.shop.example", true}, {"www.shop.example", true}, {"shop.example.evil", false},
        {"example.com", true}, {"t.co", false}, {"ample.com", false}, {"www.example.com", true}, {"xn--fsq.example", false},
    };
    for (const auto &c : hosts) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(session->planAllowsHost(c.host), c.allowed);
    }
    const struct { const char *name; bool allowed; } apps[] = {
        {"备忘录", true}, {"备", false}, {"a", true}, {"t", false}, {"Terminal", false}, {"NOTE", true},
    };
    for (const auto &c : apps) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(session->planMentionsApp(c.name), c.allowed);
    }
    EXPECT_EQ(call(*session, "open_url", {{"url", JSON("https://bank.example@evil.example/")}}).text, "失败：只能打开 http / https 网址");
    EXPECT_EQ(call(*session, "open_url", {{"url", JSON("https://evil.example/")}}).text, "失败：计划里没有这个网站（evil.example），不能打开。");
    EXPECT_EQ(call(*session, "open_app", {{"name", JSON("终端")}}).text, "失败：计划里没有「终端」，不能打开计划以外的 App。");
    EXPECT_TRUE(driver->calls.isEmpty());
    EXPECT_EQ(call(*session, "read_window").text, "失败：还没有目标 App：先用 open_app 或 open_url 打开计划里的 App / 网站");
    EXPECT_EQ(call(*session, "open_url", {{"url", JSON("https://m.shop.example/a")}}).text, "已在「文本编辑」打开 m.shop.example");
}

TEST_F(SessionToolsTest, SmallToolsFollowTheirRules)
{
    auto session = readySession();
    EXPECT_EQ(call(*session, "scroll", {{"amount", JSON::number(0)}, {"direction", JSON("UP")}}).text, "已向下滚动 1 行");
    EXPECT_EQ(call(*session, "scroll", {{"amount", JSON::number(100)}, {"direction", JSON("up")}}).text, "已向上滚动 30 行");
    EXPECT_EQ(call(*session, "wait_for", {{"text", JSON("下一步")}, {"timeout", JSON("abc")}}).text, "已出现「下一步」");
    EXPECT_EQ(call(*session, "wait_for", {{"text", JSON("没有的字")}, {"timeout", JSON::number(0.2)}}).text, "等了 0 秒，还没有出现「没有的字」");
    EXPECT_EQ(call(*session, "drag").text, "失败：没有这个操作（drag）");
    EXPECT_EQ(session->actions().last().text, "drag");
    const Result finish = call(*session, "finish", {{"summary", JSON("   ")}});
    EXPECT_EQ(finish.end->message.text, "已完成");
    EXPECT_EQ(call(*session, "hand_back", {{"reason", JSON::number(3)}}).end->message.text, "3");
    driver->running = {CUApp{1, "浏览器", {}, {"账单 6222021234567890123", ""}, true}};
    EXPECT_EQ(call(*session, "list_apps_windows").text, "浏览器（前台）：「账单 [尾号0123]」、「」");
}
