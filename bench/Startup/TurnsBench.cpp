// Memory over a long chat: the whole program (container, main window with the chat column
// shown, offscreen) answers 100 turns from a local model service; resident memory after the
// 100th turn should stay within 20 MB of the level after the 10th. Then the window sits idle:
// the CPU time it takes over a few seconds once the replies are done.
// Usage: bench_turns [--turns N]
#include "FakeLLMServer.h"
#include "InMemoryAppTest.h"
#include "AppDelegate.h"
#include "AppScreens.h"
#include "ChatViewModel.h"
#include "Navigator.h"
#include "OndravaApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

namespace {

double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
         + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

const QString kReply = QStringLiteral(
    "好的，我把**下周三下午 3 点**的体检记下了。还有几件事：\n\n- 周一：交房租 *3,200 元*\n- 周二：给妈妈打电话\n\n"
    "> 记得带上身份证和医保卡。\n\n| 项目 | 金额 |\n|---|---:|\n| 午饭 | 32 |\n| 打车 | 46 |\n");

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A private data folder, defaults file and in-memory keychain, as the tests have.
    TestEnvironment::installProcessDefaults();
    TestEnvironment env;
    int turns = 100;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--turns"))
            turns = std::max(10, args[++i].toInt());

    FakeLLMServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the local model service did not start\n");
        return 1;
    }
    auto container = InMemoryAppTest::containerOver(server);
    if (!container)
        return 1;

    OndravaApplication ondrava(std::move(container), nullptr);
    QQuickWindow *window = ondrava.mainWindow();
    if (!window) {
        std::fprintf(stderr, "no main window\n");
        return 1;
    }
    window->show();
    ChatViewModel *chat = ondrava.screens().chat();
    ondrava.screens().navigator()->setChatPresented(true);
    QTest::qWait(500);

    double after10 = 0;
    QElapsedTimer clock;
    clock.start();
    for (int turn = 1; turn <= turns; ++turn) {
        server.enqueue(FakeLLMServer::textStream({kReply.left(40), kReply.mid(40)}));
        chat->send(QStringLiteral("第 %1 个问题：下周有什么安排？").arg(turn));
        if (!QTest::qWaitFor([&] { return !chat->busy(); }, 20000)) {
            std::fprintf(stderr, "turn %d did not finish\n", turn);
            return 1;
        }
        QTest::qWait(20);
        if (turn == 10) {
            QTest::qWait(500);
            after10 = residentMB();
        }
    }
    QTest::qWait(500);
    const double afterAll = residentMB();
    std::printf("%d turns in %.1f s\n", turns, double(clock.elapsed()) / 1000.0);
    std::printf("resident after 10 turns %7.1f MB, after %d turns %7.1f MB: %+.1f MB (goal ≤ +20 MB: %s)\n", after10,
                turns, afterAll, afterAll - after10, afterAll - after10 <= 20 ? "met" : "NOT met");

    // Nothing keeps running once the replies are done.
    QTest::qWait(4000);
    const double before = cpuSeconds();
    QElapsedTimer idle;
    idle.start();
    QTest::qWait(5000);
    std::printf("CPU while idle after the turns: %.1f %% of one core\n",
                100.0 * (cpuSeconds() - before) / (double(idle.elapsed()) / 1000.0));
    return 0;
}
