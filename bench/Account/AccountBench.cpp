// A password sign-in against the local server with the real key cost (ops 3, 64 MiB): how
// long the whole sign-in and the derivation alone take, and the worst pause of the GUI
// thread meanwhile. The servers run on a thread of their own, as they would in their own
// process: their database writes are not the client's pauses.
#include "AccountFixture.h"
#include "BenchMain.h"
#include "CloudCrypto.h"
#include "CloudServer.h"
#include "GuiGap.h"
#include "MailedCode.h"
#include "RelayServer.h"

#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

// The relay with the cloud service, built, run and torn down on a thread of their own.
struct ServerThread
{
    QThread thread;
    QObject context;
    std::unique_ptr<CloudServer> cloud;
    std::unique_ptr<RelayServer> relay;
    QString error;
    int port = 0;

    explicit ServerThread(const QString &dir)
    {
        context.moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(&context, [this, dir] {
            RelayServer::Options relayOptions;
            relayOptions.database = dir + QStringLiteral("/relay.sqlite");
            relayOptions.port = 0;
            CloudServer::Options cloudOptions;
            cloudOptions.database = dir + QStringLiteral("/cloud.sqlite");
            cloudOptions.mail.folder = dir + QStringLiteral("/mail");
            relay = std::make_unique<RelayServer>(relayOptions);
            cloud = std::make_unique<CloudServer>(cloudOptions);
            relay->setCloud(cloud.get());
            if (cloud->start(&error) && relay->start(&error))
                port = relay->port();
        }, Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        QMetaObject::invokeMethod(&context, [this] {
            relay.reset();
            cloud.reset();
        }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
};

void BM_PasswordSignIn(benchmark::State &state)
{
    QTemporaryDir dir;
    ServerThread servers(dir.path());
    if (!servers.port) {
        state.SkipWithError(qPrintable(servers.error));
        return;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(servers.port);
    QNetworkAccessManager network;
    const QString email = QStringLiteral("b.") + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral("@example.org");
    const QString password = QStringLiteral("long password");
    AccountDevice first(base, &network, base + QLatin1Char('/'));
    QCoro::waitFor(first.account->client().sendCode(email, QStringLiteral("register")));
    if (failureOf(first.account->registerAccount(email, password, mailedCode(dir.filePath(QStringLiteral("mail")), email), true))) {
        state.SkipWithError("registration failed");
        return;
    }
    // The wall gap counts every other process of a loaded machine; the busy time is what the
    // GUI thread itself did between two ticks.
    double worst = 0, worstBusy = 0, signInMs = 0;
    for (auto _ : state) {
        AccountDevice second(base, &network, base + QLatin1Char('/'));
        QElapsedTimer watch;
        watch.start();
        std::exception_ptr failed;
        const GuiGaps gaps = worstGuiGaps([&] { failed = failureOf(second.account->signIn(email, password, true)); });
        worst = std::max(worst, gaps.wallMs);
        worstBusy = std::max(worstBusy, gaps.busyMs);
        signInMs = double(watch.elapsed());
        if (failed || !second.engine->keys())
            state.SkipWithError("sign-in failed");
    }
    QElapsedTimer derivation;
    derivation.start();
    CloudCrypto::keys(password, CloudKdf{CloudCrypto::newSalt(), 3, 67108864});
    state.counters["sign_in_ms"] = signInMs;
    state.counters["argon2id_ms"] = double(derivation.elapsed());
    state.counters["worst_gap_ms"] = worst;
    state.counters["worst_busy_ms"] = worstBusy;
}
BENCHMARK(BM_PasswordSignIn)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runGuiBenchmarks(argc, argv);
}
