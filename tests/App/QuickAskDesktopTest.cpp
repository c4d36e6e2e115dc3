// `ondrava quick-ask` against the built program running on an X display and a session bus of
// the test's own, under a window manager: the panel takes the keyboard from the application in
// front and hands it back when it closes.
#include "DesktopPrograms.h"
#include "PrivateBus.h"
#include "PrivateDisplay.h"
#include "TestPaths.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class Session : public DesktopSession
{
public:
    Session(const QString &display, const QString &bus)
        : DesktopSession(display, bus)
    {
        environment.insert(u"LANGUAGE"_s, u"zh_CN"_s);
        environment.insert(u"LANG"_s, u"zh_CN.UTF-8"_s);
    }

    struct Run
    {
        int exitCode = -1;
        QString err;
    };
    Run run(const QString &program, const QStringList &arguments, const QByteArray &input = {}, bool closeInput = false)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!input.isEmpty())
            process.write(input);
        if (closeInput)
            process.closeWriteChannel();
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished(2000);
            return {};
        }
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

    // The process that owns the window in front, 0 when none is.
    qint64 frontPid()
    {
        return qint64(probeOutput(TestPaths::program(u"ondrava_selection_probe"), {u"front"_s}, environment, 10000)
                          .value(u"pid"_s)
                          .toDouble());
    }

    bool waitForFront(qint64 pid, int ms = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            if (frontPid() == pid)
                return true;
            QThread::msleep(150);
        }
        return false;
    }
};

bool serviceAppears(QDBusConnection &bus, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
            u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s, u"NameHasOwner"_s)
                                            << u"org.ondrava.Ondrava"_s);
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool())
            return true;
        QThread::msleep(200);
    }
    return false;
}

} // namespace

TEST(QuickAskDesktopTest, TheCommandOpensThePanelWhichHandsTheKeyboardBack)
{
    const QString windowManager = QStandardPaths::findExecutable(u"openbox"_s);
    if (windowManager.isEmpty())
        GTEST_SKIP() << "no window manager (openbox) installed";
    PrivateDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "no X display";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), u"quick-ask-test"_s);
    ASSERT_TRUE(connection.isConnected());

    Session session(display.name(), bus.address());
    session.start(windowManager, {u"--sm-disable"_s});
    QProcess *app = session.start(TestPaths::program(u"ondrava"), {});
    ASSERT_TRUE(serviceAppears(connection, 30000)) << app->readAllStandardError().toStdString();
    // The bus name comes before the main window, which shows a moment later and takes the
    // keyboard; the other application has to come after it.
    ASSERT_TRUE(session.waitForFront(app->processId(), 30000)) << "front: " << session.frontPid();

    // Another application comes to the front after the program's own window.
    QProcess *target = session.start(TestPaths::program(u"ondrava_selection_target"), {u"select"_s, u"别的程序里的文字"_s});
    ASSERT_TRUE(target->waitForReadyRead(10000));
    ASSERT_TRUE(session.waitForFront(target->processId())) << "front: " << session.frontPid();

    // The command opens the panel, which takes the keyboard.
    const Session::Run asked = session.run(TestPaths::program(u"ondrava"), {u"quick-ask"_s, u"这段话是什么意思"_s});
    EXPECT_EQ(asked.exitCode, 0) << asked.err.toStdString();
    ASSERT_TRUE(session.waitForFront(app->processId())) << "front: " << session.frontPid();

    // Escape closes it and the application that was in front has the keyboard again.
    EXPECT_EQ(session.run(TestPaths::program(u"ondrava_selection_probe"), {u"key"_s, u"Escape"_s}).exitCode, 0);
    EXPECT_TRUE(session.waitForFront(target->processId())) << "front: " << session.frontPid();

    // Text from standard input does the same.
    const Session::Run piped = session.run(TestPaths::program(u"ondrava"), {u"quick-ask"_s}, "管道里的文字\n", true);
    EXPECT_EQ(piped.exitCode, 0) << piped.err.toStdString();
    EXPECT_TRUE(session.waitForFront(app->processId())) << "front: " << session.frontPid();
    EXPECT_EQ(session.run(TestPaths::program(u"ondrava_selection_probe"), {u"key"_s, u"Escape"_s}).exitCode, 0);
    EXPECT_TRUE(session.waitForFront(target->processId())) << "front: " << session.frontPid();

    // Blank text is refused by the command and by the bus method alike; nothing opens.
    const Session::Run blank = session.run(TestPaths::program(u"ondrava"), {u"quick-ask"_s, u"  \n "_s});
    EXPECT_NE(blank.exitCode, 0);
    EXPECT_TRUE(blank.err.contains(u"没有可发送的文字"_s)) << blank.err.toStdString();
    const QDBusMessage refused = connection.call(
        QDBusMessage::createMethodCall(u"org.ondrava.Ondrava"_s, u"/org/ondrava/Ondrava"_s, u"org.ondrava.Ondrava"_s,
                                       u"QuickAsk"_s)
        << u"   "_s << u"终端"_s);
    EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(refused.errorMessage(), u"没有可发送的文字"_s);
    QThread::msleep(500);
    EXPECT_EQ(session.frontPid(), target->processId());
    QDBusConnection::disconnectFromBus(u"quick-ask-test"_s);
}
