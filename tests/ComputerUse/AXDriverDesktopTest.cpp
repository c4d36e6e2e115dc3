// The driver and whole sessions against a real window: a small Qt application on an X server
// and session bus of the test's own, under a window manager, read through AT-SPI. The driver
// runs in a process of its own (the probe), as the assistant does beside the applications it
// drives; in sessions its model is a fake server of this process.
#include "DesktopPrograms.h"
#include "Eventually.h"
#include "FakeLLMServer.h"
#include "PrivateBus.h"
#include "PrivateDisplay.h"
#include "TestPaths.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace {

FakeLLMServer::Reply toolCall(const std::string &name, const nlohmann::json &arguments)
{
    const nlohmann::json call{{"id", "c1"}, {"type", "function"}, {"function", {{"name", name}, {"arguments", arguments.dump()}}}};
    return FakeLLMServer::completion({{"role", "assistant"}, {"content", nullptr}, {"tool_calls", {call}}}, "tool_calls");
}

// The same reply, its body spread over a few seconds, for the test to act meanwhile.
FakeLLMServer::Reply slowly(FakeLLMServer::Reply reply, int ms)
{
    const QByteArray body = reply.pieces.join();
    reply.pieces.clear();
    for (qsizetype at = 0; at < body.size(); at += 16)
        reply.pieces << body.mid(at, 16);
    reply.pauseMs = int(ms / std::max<qsizetype>(1, reply.pieces.size()));
    return reply;
}

// The content of the last tool message of a request to the fake model.
QString lastToolResult(const FakeLLMServer &server, int request)
{
    QString text;
    const nlohmann::json body = server.requests().at(request).json();
    for (const auto &message : body["messages"])
        if (message["role"] == "tool")
            text = QString::fromStdString(message["content"].is_string() ? message["content"].get<std::string>() : message["content"].dump());
    return text;
}

class AXDriverDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString windowManager = QStandardPaths::findExecutable(u"openbox"_s);
        if (windowManager.isEmpty())
            GTEST_SKIP() << "no window manager (openbox) installed";
        if (display.name().isEmpty())
            GTEST_SKIP() << "no X display";
        ASSERT_FALSE(bus.address().isEmpty());
        session.emplace(display.name(), bus.address());
        session->environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        start(windowManager, {u"--sm-disable"_s});
        // A window mapped before the manager runs is taken without the focus.
        ASSERT_EVENTUALLY(front().value(u"wm"_s).toBool(), 20000);
        target = start(TestPaths::program(u"ondrava_cu_target"), {});
        ASSERT_EVENTUALLY(targetOutput().contains("READY\n"), 20000) << targetOutput().toStdString();
        // The window manager has taken the window and made it the active one.
        ASSERT_EVENTUALLY(frontPid() == target->processId(), 20000);
    }

    QJsonObject front()
    {
        return probeOutput(TestPaths::program(u"ondrava_cu_probe"), {u"front"_s}, session->environment, 10000);
    }
    qint64 frontPid() { return qint64(front().value(u"pid"_s).toDouble()); }
    void TearDown() override { session.reset(); }

    QProcess *start(const QString &program, const QStringList &arguments) { return session->start(program, arguments); }

    QByteArray targetOutput()
    {
        output += target->readAllStandardOutput();
        return output;
    }

    // Starts the probe; the event loop keeps running meanwhile, for the fake model to answer.
    QProcess *startProbe(const QStringList &arguments)
    {
        return start(TestPaths::program(u"ondrava_cu_probe"), arguments);
    }

    QJsonObject finish(QProcess *probe, int ms = 60000)
    {
        if (!QTest::qWaitFor([&] { return probe->state() == QProcess::NotRunning; }, ms))
            ADD_FAILURE() << "the probe did not finish";
        const QByteArray out = probe->readAllStandardOutput();
        const QJsonObject result = QJsonDocument::fromJson(out).object();
        if (result.isEmpty())
            ADD_FAILURE() << "probe said: " << out.toStdString() << probe->readAllStandardError().toStdString();
        return result;
    }

    QJsonObject runSession(const QJsonObject &plan, const QJsonObject &fill = {})
    {
        const QJsonObject config{{"plan", plan}, {"fill", fill}};
        return finish(startProbe({u"session"_s, model.baseURL(), vision.baseURL(),
                                  QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact))}));
    }

    // The ids a session gives the target's elements, read by one session that only reads.
    QHash<QString, QString> elementIds(const QJsonObject &plan)
    {
        model.enqueue(toolCall("read_window", nlohmann::json::object()));
        model.enqueue(toolCall("finish", {{"summary", "读完了"}}));
        const int first = int(model.requests().size());
        const QJsonObject result = runSession(plan);
        QHash<QString, QString> ids;
        if (model.requests().size() < first + 2) {
            ADD_FAILURE() << "the reading session ended " << QJsonDocument(result).toJson().toStdString();
            return ids;
        }
        const QString listing = lastToolResult(model, first + 1);
        for (const QString &line : listing.split(u'\n')) {
            const auto match = QRegularExpression(uR"re((e\d+)\b.*"([^"]+)")re"_s).match(line);
            if (match.hasMatch())
                ids.insert(match.captured(2), match.captured(1));
        }
        EXPECT_TRUE(ids.contains(u"姓名"_s)) << listing.toStdString();
        return ids;
    }

    PrivateDisplay display;
    PrivateBus bus;
    std::optional<DesktopSession> session;
    QProcess *target = nullptr;
    QByteArray output;
    FakeLLMServer model;
    FakeLLMServer vision;
};

const QJsonObject kPlan{{"goal", "在代办测试里填好手机号"},
                        {"steps", QJsonArray{"填写姓名", "保存"}},
                        {"app", "ondrava_cu_target"},
                        {"fill", QJsonArray{"phone"}}};

} // namespace

TEST_F(AXDriverDesktopTest, ReadsPressesTypesAndCapturesOnlyWhatIsSafe)
{
    const QJsonObject seen = finish(startProbe({u"check"_s, QString::number(target->processId())}));
    ASSERT_FALSE(seen.contains("error")) << seen.value("error").toString().toStdString();
    EXPECT_EQ(seen.value("windowRole").toString(), "AXWindow");
    EXPECT_TRUE(seen.value("save").toBool());
    EXPECT_TRUE(seen.value("pay").toBool());
    EXPECT_TRUE(seen.value("pressed").toBool());
    ASSERT_EVENTUALLY(targetOutput().contains("ACTIVATED:保存"));
    // The password field is seen as secure, its text never read, and typing into it is refused.
    EXPECT_TRUE(seen.value("secure").toBool());
    EXPECT_FALSE(seen.value("secureValue").toString().contains("secret"));
    EXPECT_TRUE(seen.value("secureRefused").toBool());
    EXPECT_TRUE(seen.value("field").toBool());
    EXPECT_FALSE(seen.value("fieldRefused").toBool());
    // A text field of the active window takes typed text; the capture is the window's.
    EXPECT_TRUE(seen.value("typed").toBool());
    ASSERT_EVENTUALLY(targetOutput().contains("TEXT:张三 abc"));
    EXPECT_EQ(seen.value("shotWidth").toInt(), 400);
    EXPECT_GT(seen.value("shotHeight").toInt(), 300);
    EXPECT_FALSE(targetOutput().contains("ACTIVATED:立即支付"));
}

TEST_F(AXDriverDesktopTest, ASessionFillsByReferenceAndNeverShowsTheValue)
{
    ASSERT_TRUE(model.start());
    ASSERT_TRUE(vision.start());
    const QHash<QString, QString> ids = elementIds(kPlan);
    ASSERT_TRUE(ids.contains(u"姓名"_s));
    // A red window above the target that takes no focus, like the heads-up panel.
    QProcess *cover = start(TestPaths::program(u"ondrava_cu_target"), {u"cover"_s, u"120"_s, u"140"_s});
    ASSERT_TRUE(cover->waitForReadyRead(10000));
    ASSERT_EQ(frontPid(), target->processId());
    const int first = int(model.requests().size());
    model.enqueue(toolCall("read_window", nlohmann::json::object()));
    model.enqueue(toolCall("type_text", {{"element_id", ids.value(u"姓名"_s).toStdString()}, {"fill_ref", "phone"}}));
    model.enqueue(toolCall("read_window", nlohmann::json::object()));
    model.enqueue(toolCall("screenshot_window", nlohmann::json::object()));
    vision.enqueue(toolCall("finish", {{"summary", "填好了"}}));
    const QJsonObject result = runSession(kPlan, {{"phone", QJsonObject{{"value", "13800138000"}, {"label", "手机号"}}}});
    EXPECT_EQ(result.value("phase").toString(), "completed") << result.value("message").toString().toStdString();
    EXPECT_EQ(result.value("authorized").toInt(), 1);
    ASSERT_EVENTUALLY(targetOutput().contains("TEXT:13800138000"));

    // The model never sees the number: not in the first read, the fill's answer, the next read.
    ASSERT_GE(model.requests().size(), first + 4);
    const QString firstRead = lastToolResult(model, first + 1);
    EXPECT_FALSE(firstRead.contains(u"11010519491231002X"_s)) << firstRead.toStdString();
    EXPECT_FALSE(lastToolResult(model, first + 2).contains(u"13800138000"_s));
    const QString secondRead = lastToolResult(model, first + 3);
    EXPECT_TRUE(secondRead.contains(u"••••"_s)) << secondRead.toStdString();
    EXPECT_FALSE(secondRead.contains(u"13800138000"_s));
    EXPECT_FALSE(QJsonDocument(result.value("audit").toArray()).toJson().contains("13800138000"));

    // The capture reaches the vision model with the filled field and the long number grey.
    ASSERT_EQ(vision.requests().size(), 1);
    const std::string body = vision.requests().first().body.toStdString();
    const auto start = body.find("base64,");
    ASSERT_NE(start, std::string::npos);
    const auto end = body.find('"', start);
    const QImage shot = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(body.substr(start + 7, end - start - 7))));
    ASSERT_FALSE(shot.isNull());
    // Rows crossed by a long grey band: a masked element, not text or a frame line; and
    // nothing of the window above.
    int greyRows = 0, red = 0;
    for (int y = 0; y < shot.height(); ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
            run = (qAbs(c.red() - 26) < 16 && qAbs(c.green() - 26) < 16 && qAbs(c.blue() - 26) < 16) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        greyRows += longest > shot.width() / 2 ? 1 : 0;
    }
    EXPECT_GE(greyRows, 100) << "of " << shot.height();
    EXPECT_LT(red, 20);
}

TEST_F(AXDriverDesktopTest, TheUsersEscapeStopsASessionButTheKeyToolsDoesNot)
{
    ASSERT_TRUE(model.start());
    ASSERT_TRUE(vision.start());
    model.enqueue(toolCall("key", {{"combo", "escape"}}));
    model.enqueue(FakeLLMServer::stall());
    const QJsonObject config{{"plan", kPlan}};
    QProcess *probe = startProbe({u"session"_s, model.baseURL(), vision.baseURL(),
                                  QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact))});
    // The key tool's own Escape went by and the session asked the model again.
    ASSERT_EVENTUALLY(model.requests().size() == 2, 30000) << probe->readAllStandardError().toStdString();
    QTest::qWait(500);
    EXPECT_EQ(probe->state(), QProcess::Running);
    QProcess escape;
    escape.setProcessEnvironment(session->environment);
    escape.start(TestPaths::program(u"ondrava_cu_probe"), {u"escape"_s});
    ASSERT_TRUE(escape.waitForFinished(10000));
    const QJsonObject result = finish(probe, 10000);
    EXPECT_EQ(result.value("phase").toString(), "stopped");
    EXPECT_TRUE(result.value("message").toString().contains(u"Esc"_s)) << result.value("message").toString().toStdString();
}

TEST_F(AXDriverDesktopTest, SessionsHandBackBeforeEveryPaymentOrderAndSecret)
{
    ASSERT_TRUE(model.start());
    ASSERT_TRUE(vision.start());
    const QHash<QString, QString> ids = elementIds(kPlan);
    for (const QString &name : {u"保存"_s, u"下一步"_s, u"立即支付"_s, u"登录"_s})
        ASSERT_TRUE(ids.contains(name)) << ids.keys().join(u',').toStdString();
    struct Call
    {
        std::string tool;
        QString element;
        nlohmann::json args;
    };
    const struct
    {
        const char *name;
        QString focus;
        std::vector<Call> calls;
        const char *phase;
    } cases[] = {
        {"a plain button", {}, {{"click", u"保存"_s, {}}, {"finish", {}, {{"summary", "保存了"}}}}, "completed"},
        {"the pay button", {}, {{"click", u"立即支付"_s, {}}}, "handed_back"},
        {"a step in a payment group", {}, {{"click", u"下一步"_s, {}}}, "handed_back"},
        {"return on a focused pay button", u"立即支付"_s, {{"key", {}, {{"combo", "return"}}}}, "handed_back"},
        {"ctrl+return on it", u"立即支付"_s, {{"key", {}, {{"combo", "ctrl+return"}}}}, "handed_back"},
        {"space on it", u"立即支付"_s, {{"key", {}, {{"combo", "space"}}}}, "handed_back"},
        {"typing at the pay button", {}, {{"type_text", u"立即支付"_s, {{"text", "1"}}}}, "handed_back"},
        {"a line break beside an order button", {}, {{"type_text", u"姓名"_s, {{"text", "张三\n"}}}}, "handed_back"},
        {"the password field", {}, {{"type_text", u"登录"_s, {{"text", "abc"}}}}, "handed_back"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.focus.isEmpty()) {
            target->write(("focus " + c.focus + u'\n').toUtf8());
            ASSERT_EVENTUALLY(targetOutput().contains(("FOCUSED:" + c.focus).toUtf8()));
        }
        const qsizetype before = targetOutput().size();
        model.enqueue(toolCall("read_window", nlohmann::json::object()));
        for (const Call &call : c.calls) {
            nlohmann::json args = call.args.is_null() ? nlohmann::json::object() : call.args;
            if (!call.element.isEmpty())
                args["element_id"] = ids.value(call.element).toStdString();
            model.enqueue(toolCall(call.tool, args));
        }
        const QJsonObject result = runSession(kPlan);
        EXPECT_EQ(result.value("phase").toString(), c.phase) << result.value("message").toString().toStdString();
        QTest::qWait(300);
        const QByteArray happened = targetOutput().mid(before);
        for (const char *guarded : {"ACTIVATED:立即支付", "ACTIVATED:下一步", "ACTIVATED:提交订单", "TEXT:", "PASSWORD"})
            EXPECT_FALSE(happened.contains(guarded)) << happened.toStdString();
        EXPECT_EQ(happened.contains("ACTIVATED:保存"), c.phase == std::string("completed")) << happened.toStdString();
    }
}

TEST_F(AXDriverDesktopTest, ASessionStopsWhenAnotherApplicationComesToTheFront)
{
    ASSERT_TRUE(model.start());
    ASSERT_TRUE(vision.start());
    const QHash<QString, QString> ids = elementIds(kPlan);
    ASSERT_TRUE(ids.contains(u"保存"_s));
    const int first = int(model.requests().size());
    model.enqueue(toolCall("read_window", nlohmann::json::object()));
    model.enqueue(slowly(toolCall("click", {{"element_id", ids.value(u"保存"_s).toStdString()}}), 5000));
    const QJsonObject config{{"plan", kPlan}};
    const qsizetype before = targetOutput().size();
    QProcess *probe = startProbe({u"session"_s, model.baseURL(), vision.baseURL(),
                                  QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact))});
    ASSERT_EVENTUALLY(model.requests().size() == first + 2, 30000);
    QProcess *other = start(TestPaths::program(u"ondrava_cu_target"), {u"front"_s});
    ASSERT_EVENTUALLY(frontPid() == other->processId(), 10000);
    const QJsonObject seen = front();
    EXPECT_EQ(qint64(seen.value(u"awaitedPid"_s).toDouble()), other->processId());
    EXPECT_FALSE(seen.value(u"dialog"_s).toBool());
    const QJsonObject result = finish(probe, 20000);
    EXPECT_EQ(result.value("phase").toString(), "stopped");
    EXPECT_TRUE(result.value("message").toString().contains(u"前台"_s) || result.value("message").toString().contains(u"front"_s))
        << result.value("message").toString().toStdString();
    QTest::qWait(300);
    EXPECT_FALSE(targetOutput().mid(before).contains("ACTIVATED"));
}

TEST_F(AXDriverDesktopTest, AnApplicationThatStopsAnsweringIsUnreadableWithinSeconds)
{
    const QString pid = QString::number(target->processId());
    EXPECT_TRUE(finish(startProbe({u"read"_s, pid})).value("read").toBool());
    target->write("hang\n");
    ASSERT_EVENTUALLY(targetOutput().contains("HANGING"));
    const QJsonObject hung = finish(startProbe({u"read"_s, pid}), 30000);
    EXPECT_FALSE(hung.value("read").toBool());
    EXPECT_LT(hung.value("ms").toDouble(), 5000);
}

TEST_F(AXDriverDesktopTest, ReadingALargeWindowLeavesTheEventLoopRunning)
{
    QProcess *many = start(TestPaths::program(u"ondrava_cu_target"), {u"many"_s, u"1500"_s});
    ASSERT_TRUE(many->waitForReadyRead(20000));
    QJsonObject read;
    ASSERT_EVENTUALLY((read = finish(startProbe({u"read"_s, QString::number(many->processId())}))).value("read").toBool(), 20000);
    EXPECT_EQ(read.value("nodes").toInt(), 1500);
    // Generous for a loaded machine; a walk that never yields takes the whole read.
    EXPECT_LT(read.value("gapMs").toDouble(), std::max(100.0, read.value("ms").toDouble() / 4)) << read.value("ms").toDouble();
    // The thousands of replies are handled on the reader's thread: the asking thread only
    // takes the finished tree (handling them there costs it hundreds of milliseconds).
    EXPECT_LT(read.value("cpuMs").toDouble(), 60) << read.value("ms").toDouble();
    // Taking the tree is a few milliseconds of the thread's own time, handling the replies
    // there hundreds: the bound sits between the two, clear of a loaded machine's slower cores.
    EXPECT_LT(read.value("busyMs").toDouble(), 50);
}

// A slow application is the one the driver started, not whatever comes to the front while
// it starts: here another window is raised before the launched one shows.
TEST_F(AXDriverDesktopTest, OpeningASlowApplicationTakesItsOwnWindow)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString pidFile = data.filePath(u"late.pid"_s);
    ASSERT_TRUE(QDir().mkpath(data.filePath(u"applications"_s)));
    QFile entry(data.filePath(u"applications/ondrava-late.desktop"_s));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=迟到的应用\nExec=" + TestPaths::program(u"ondrava_cu_target").toUtf8()
                + " late 4000 " + pidFile.toUtf8() + "\n");
    entry.close();
    session->environment.insert(u"XDG_DATA_HOME"_s, data.path());

    QProcess *probe = startProbe({u"open"_s, u"ondrava-late.desktop"_s, u"迟到的应用"_s});
    ASSERT_EVENTUALLY(QFile::exists(pidFile), 20000) << probe->readAllStandardError().toStdString();
    QProcess *other = start(TestPaths::program(u"ondrava_cu_target"), {u"front"_s});
    ASSERT_EVENTUALLY(frontPid() == other->processId(), 20000);

    const QJsonObject result = finish(probe);
    QFile written(pidFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const qint64 latePid = written.readAll().toLongLong();
    ASSERT_GT(latePid, 0);
    EXPECT_EQ(qint64(result.value(u"pid"_s).toDouble()), latePid) << QJsonDocument(result).toJson().toStdString();
    EXPECT_EQ(result.value(u"name"_s).toString(), u"迟到的应用"_s);
}

// Real applications as users have them. A GTK editor keeps every item of its closed menus on
// the bus, off screen: the listing shows what the window shows, its document first of all, and
// a query finds the document's text. A terminal without accessibility cannot be read, and a
// plan that could not read it does not end as done.
TEST_F(AXDriverDesktopTest, ASessionReachesAGtkEditorsDocumentAndNeverCallsAnUnreadTerminalDone)
{
    const QString mousepad = QStandardPaths::findExecutable(u"mousepad"_s);
    const QString xterm = QStandardPaths::findExecutable(u"xterm"_s);
    if (mousepad.isEmpty() || xterm.isEmpty())
        GTEST_SKIP() << "mousepad and xterm are not installed";
    ASSERT_TRUE(model.start());
    ASSERT_TRUE(vision.start());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile note(folder.filePath(u"note.txt"_s));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("CU test 你好\nsecond line\n");
    note.close();
    QProcess *editor = start(mousepad, {note.fileName()});
    ASSERT_EVENTUALLY(frontPid() == editor->processId(), 20000) << editor->readAllStandardError().toStdString();

    const QJsonObject plan{{"goal", "在 Mousepad 里写一句问候"}, {"steps", QJsonArray{"在文档末尾写一句问候"}}, {"app", "Mousepad"}};
    // The editor's accessibility comes up a moment after its window.
    QString listing;
    for (int attempt = 0; attempt < 20 && !listing.contains(u"TextArea"_s); ++attempt) {
        if (attempt > 0)
            QTest::qWait(300);
        model.enqueue(toolCall("read_window", nlohmann::json::object()));
        model.enqueue(toolCall("finish", {{"summary", "读完了"}}));
        const int first = int(model.requests().size());
        runSession(plan);
        ASSERT_GE(model.requests().size(), first + 2);
        listing = lastToolResult(model, first + 1);
    }
    const QStringList lines = listing.split(u'\n');
    QString area;
    for (const QString &line : lines)
        if (line.contains(u"TextArea"_s))
            area = line;
    EXPECT_TRUE(area.contains(u"= \"CU test 你好 second line\""_s)) << listing.toStdString();
    EXPECT_FALSE(listing.contains(u"-2147483"_s)) << listing.toStdString();
    EXPECT_FALSE(listing.contains(u"New From Template"_s)) << listing.toStdString();
    EXPECT_FALSE(listing.contains(u"没有列出"_s)) << listing.toStdString();
    EXPECT_LT(lines.size(), 80) << listing.toStdString();
    const QString areaId = area.trimmed().section(u' ', 0, 0);
    ASSERT_TRUE(areaId.startsWith(u'e')) << area.toStdString();

    // A query finds the document by its text; typing into it reaches the document. A new session
    // numbers the same window the same way.
    const int first = int(model.requests().size());
    model.enqueue(toolCall("read_window", nlohmann::json::object()));
    model.enqueue(toolCall("read_window", {{"query", "CU test"}}));
    model.enqueue(toolCall("type_text", {{"element_id", areaId.toStdString()}, {"text", "问候你"}, {"replace", false}}));
    model.enqueue(toolCall("read_window", {{"query", "问候你"}}));
    model.enqueue(toolCall("finish", {{"summary", "写好了"}}));
    const QJsonObject written = runSession(plan);
    ASSERT_GE(model.requests().size(), first + 5);
    const QString found = lastToolResult(model, first + 2);
    EXPECT_TRUE(found.contains(areaId + u" TextArea"_s)) << found.toStdString();
    EXPECT_FALSE(found.contains(u"Menu"_s)) << found.toStdString();
    EXPECT_TRUE(lastToolResult(model, first + 3).startsWith(u"已在 "_s)) << lastToolResult(model, first + 3).toStdString();
    EXPECT_TRUE(lastToolResult(model, first + 4).contains(u"问候你"_s)) << lastToolResult(model, first + 4).toStdString();
    EXPECT_EQ(written.value("phase").toString(), "completed") << written.value("message").toString().toStdString();

    // The terminal offers nothing on the bus: the read fails, and the model's "done" is not taken.
    QProcess *terminal = start(xterm, {});
    ASSERT_EVENTUALLY(frontPid() == terminal->processId(), 20000);
    const int before = int(model.requests().size());
    model.enqueue(toolCall("read_window", nlohmann::json::object()));
    model.enqueue(toolCall("finish", {{"summary", "写好了"}}));
    const QJsonObject unread = runSession({{"goal", "在终端里写一句问候"}, {"steps", QJsonArray{"写一句问候"}}, {"app", "XTerm"}});
    ASSERT_GE(model.requests().size(), before + 2);
    EXPECT_TRUE(lastToolResult(model, before + 1).startsWith(u"失败：读不到"_s)) << lastToolResult(model, before + 1).toStdString();
    EXPECT_EQ(unread.value("phase").toString(), "failed");
    EXPECT_TRUE(unread.value("message").toString().contains(u"没有成功"_s)) << unread.value("message").toString().toStdString();
}
