/*
 * Starts the real program as a child process with chosen arguments and environment, then judges it
 * by exit code, output and error text. runOndrava does the launching and fills an Outcome, and the
 * tests assert that the run finished before they read the rest of it. Two tests point the child at
 * a session bus that cannot answer, while the last one claims the instance name in this process
 * and lets the child hand its arguments over on the real bus. Messages are compared in Chinese,
 * which works because the helper fixes the language.
 */
#include "InstanceBus.h"
#include "SessionBus.h"
#include "TestEnvironment.h"
#include "TestPaths.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct Outcome
{
    int exitCode = -1;
    // True when the program ended by itself; a timeout, a crash or a failed start leaves it false,
    // and exitCode then says nothing about the program.
    bool finished = false;
    QString out;
    QString err;
    qint64 elapsedMs = 0;
};

// The program as a user starts it from a terminal, with `changes` applied to the environment.
Outcome runOndrava(const QStringList &arguments, const QMap<QString, QString> &changes = {},
               const QStringList &removed = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        environment.insert(it.key(), it.value());
    // Removal comes after the insertions, so a name given in both places ends up absent.
    for (const QString &name : removed)
        environment.remove(name);
    // Set last, so neither `changes` nor `removed` can alter the language that the expected
    // messages depend on.
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("zh_CN"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    Outcome run;
    process.start(TestPaths::program(u"ondrava"), arguments);
    // The loop turns, so a running instance in this process can answer the program's hand-over.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot be started never emits finished, so without this connection the loop
    // would run until the timeout.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    // The three conditions cover different failures. After a timeout the state is still Running,
    // and a crash gives CrashExit. A failed start looks like NotRunning with NormalExit, so only
    // the error value tells it apart.
    run.finished = process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
                   && process.error() == QProcess::UnknownError;
    run.elapsedMs = clock.elapsed();
    // The elapsed time is taken before this, so killing and waiting do not count. The wait lets
    // the child end before QProcess is destroyed.
    if (!run.finished) {
        process.kill();
        process.waitForFinished(2000);
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

class CommandLineTest : public OndravaTest
{
};

} // namespace

TEST_F(CommandLineTest, HelpPrintsTheUsageAndSucceeds)
{
    for (const QStringList &arguments : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"ask", "--help"}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const Outcome run = runOndrava(arguments, {{"QT_QPA_PLATFORM", "offscreen"}});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.contains(QStringLiteral("ondrava ask"))) << run.out.toStdString();
    }
}

TEST_F(CommandLineTest, AskWithoutWordsIsAUsageErrorAndSendsNothing)
{
    // No session bus at all: a request that went out would fail differently.
    const QMap<QString, QString> noBus{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ondrava-test-bus"}};
    // Blank and empty words count as no words at all, so the second list must fail like a bare
    // `ask`.
    for (const QStringList &arguments : {QStringList{"ask"}, QStringList{"ask", "  ", ""}}) {
        SCOPED_TRACE(arguments.join(u'|').toStdString());
        const Outcome run = runOndrava(arguments, noBus);
        ASSERT_TRUE(run.finished);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(QStringLiteral("ondrava ask"))) << run.err.toStdString();
        // The text is part of the message for a missing bus. Its absence shows that the arguments
        // were turned down before the bus mattered.
        EXPECT_FALSE(run.err.contains(QStringLiteral("会话总线"))) << run.err.toStdString();
    }
}

TEST_F(CommandLineTest, AskWithoutASessionBusFailsClearlyAndQuickly)
{
    // An address that does not answer, and none at all where a display would let D-Bus start one.
    const QList<std::pair<QMap<QString, QString>, QStringList>> cases = {
        {{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ondrava-test-bus"}}, {}},
        {{{"XDG_RUNTIME_DIR", "/nonexistent/ondrava-test-runtime"}}, {"DBUS_SESSION_BUS_ADDRESS"}},
    };
    for (const auto &[changes, removed] : cases) {
        const Outcome run = runOndrava({"ask", "今天有什么安排"}, changes, removed);
        ASSERT_TRUE(run.finished);
        // Tighter than the helper's 15 s limit: a run of 6 s would count as finished and still
        // fail here.
        EXPECT_LT(run.elapsedMs, 5000);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(QStringLiteral("没有可用的会话总线"))) << run.err.toStdString();
    }
}

TEST_F(CommandLineTest, AnUnknownOptionIsNamedWithTheUsageAndOpensNothing)
{
    // Qt's own options are no mistake, also beside an unknown one.
    const QList<std::pair<QStringList, QString>> cases = {
        {{"--version"}, "--version"},
        {{"--bogus", "notes.txt"}, "--bogus"},
        {{"-style", "Fusion", "-x"}, "-x"},
    };
    for (const auto &[arguments, unknown] : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const Outcome run = runOndrava(arguments, {{"QT_QPA_PLATFORM", "offscreen"}});
        ASSERT_TRUE(run.finished);
        // A wrong option gives 2, while a missing session bus gives 1, so a caller can tell them
        // apart.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(QStringLiteral("未知的选项：") + unknown)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("ondrava ask"))) << run.err.toStdString();
        // Fusion is the value of -style and not a word of its own, so it must not turn up in the
        // complaint about -x.
        EXPECT_FALSE(run.err.contains(QStringLiteral("Fusion"))) << run.err.toStdString();
    }
}

TEST_F(CommandLineTest, TheProgramsOwnOptionsAndQtsStillReachTheRunningInstance)
{
    if (!sessionBusAvailable())
        GTEST_SKIP() << "no session bus";
    // This process stands in for the running application, so the start hands over and ends.
    InstanceBus running;
    // The name has to be claimed before the program starts, or the child would find no running
    // instance to hand over to.
    ASSERT_TRUE(running.claim()) << running.errorString().toStdString();
    QSignalSpy voice(&running, &InstanceBus::voiceRequested);
    QSignalSpy opened(&running, &InstanceBus::urlsOpened);
    const Outcome run = runOndrava({"-platform", "offscreen", "-style", "Fusion", "-demo", "--voice", "ondrava://pair?v=1"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(voice.count(), 1);
    // An assertion, because the next use of first() needs an entry to exist.
    ASSERT_EQ(opened.count(), 1);
    // Equality with a one-element list also shows that offscreen, Fusion and -demo were not passed
    // on as things to open.
    EXPECT_EQ(opened.first().first().toStringList(), QStringList{QStringLiteral("ondrava://pair?v=1")});
}
