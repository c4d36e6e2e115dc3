// A scheduler pass over 10,000 records (5,000 reminders, 2,500 documents, 2,500 people):
// under 100 ms. And the GUI thread's worst stall while 200 notices go to a notification service
// that answers each after 200 ms, measured as the longest gap of a 1 ms timer: under 16 ms.
// The second needs a session bus (run it under dbus-run-session); it starts its own service.
#include "TestClock.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "BenchMain.h"
#include "DataStore.h"
#include "DesktopNotifier.h"
#include "Document.h"
#include "GuiGap.h"
#include "GuiIdleBaseline.h"
#include "NotificationCenter.h"
#include "Notifier.h"
#include "Person.h"
#include "RecordNumbers.h"
#include "Reminder.h"
#include "ReminderScheduler.h"
#include "TestEnvironment.h"
#include "ThreadTimes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

#include <functional>

namespace {

// Three benchmarks run here: a scheduler pass over a filled store, the GUI thread's gaps while
// notices go out over D-Bus, and the same gap measure with the thread idle, as a baseline for
// reading the second. The scheduler pass uses this fixed time for the records, the clock and the
// call itself, so the same work is due on every run. In the D-Bus benchmark the service and the
// notifier live on one thread but on separate bus connections, and a counting wrapper tells when
// the last notice is finished.
const QDateTime kNow(QDate(2026, 6, 15), QTime(10, 0));

std::unique_ptr<DataStore> tenThousandRecords()
{
    auto store = DataStore::inMemory();
    const Day today = Day::fromLocal(kNow);
    static const char *const rules[] = {"NONE", "NONE", "NONE", "NONE", "MONTHLY", "YEARLY"};
    for (int i = 0; i < 5000; ++i) {
        // 37 and 800 share no factor, so each offset from -400 to 399 comes up once per 800
        // reminders. The ones without a value in the optional argument have i % 6 of 0 or 3, both
        // "NONE", so every monthly or yearly reminder has one.
        const Day date = today.adding(-400 + (i * 37) % 800);
        store->context().insert(std::make_shared<Reminder>(nextRecordNumber<Reminder>(), QStringLiteral("提醒 %1").arg(i),
                                                           QString(), date.dayNumber(), QString::fromLatin1(rules[i % 6]),
                                                           i % 7 == 0, (i % 3) ? std::optional<int>(i % 1440) : std::nullopt,
                                                           kNow));
    }
    for (int i = 0; i < 2500; ++i) {
        store->context().insert(std::make_shared<Person>(
            nextRecordNumber<Person>(), QStringLiteral("朋友%1").arg(i), QString(), 1 + i % 12, 1 + i % 28,
            1950 + i % 60, QString(), QString(), kNow, QString(), QString(), QString(), QString(), i % 2 == 0, QString()));
    }
    for (int i = 0; i < 2500; ++i) {
        // One document per day from 800 days back to 1,699 ahead, so a pass meets both long past
        // and far future dates.
        store->context().insert(std::make_shared<Document>(
            nextRecordNumber<Document>(), QStringLiteral("passport"), QStringLiteral("护照"), QString(), QString(),
            std::nullopt, today.adding(-800 + i).dayNumber(), QString(), std::nullopt, kNow, kNow,
            std::optional<qint64>(1 + i % 2500)));
    }
    store->save();
    return store;
}

void BM_SchedulerPass10000Records(benchmark::State &state)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    TestEnvironment env;
    auto store = tenThousandRecords();
    const TestClock clock(kNow);
    // The null notifier keeps D-Bus out of this measure, and the center gets the same fixed time
    // that is passed to reschedule().
    NotificationCenter center(env.path(QStringLiteral("notifications.json")), std::make_shared<NullDesktopNotifier>(), clock);
    Notifier notifier(center, appDefaults());
    ReminderScheduler scheduler(*store, notifier, SelfPerson::none());
    // The first pass files the catch-ups; the measured ones are the steady state of every
    // records change and of the periodic refresh.
    QCoro::waitFor(scheduler.reschedule(kNow));
    // Taken after the first pass, so the catch-up work is in neither counter.
    const ThreadTimes before = ThreadTimes::now();
    for (auto _ : state)
        QCoro::waitFor(scheduler.reschedule(kNow));
    // Where the wall time goes: on the CPU, or waiting for one on a loaded machine.
    const ThreadTimes spent = ThreadTimes::now() - before;
    // kAvgIterations divides the total by the iteration count: 400 ms of CPU over 10 passes is
    // shown as 40.
    state.counters["cpu_ms"] = benchmark::Counter(double(spent.runningNs) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["runqueue_ms"] = benchmark::Counter(double(spent.waitingNs) / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["pending"] = double(center.pending().size());
}
BENCHMARK(BM_SchedulerPass10000Records)->Unit(benchmark::kMillisecond);

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// A notification service on its own bus connection that answers every Notify 200 ms late.
class SlowNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit SlowNotificationServer(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }
    int answered = 0;

public slots:
    // Marks the reply as delayed, so QtDBus does not send the returned 0, and answers later from a
    // timer. Each call has its own timer, so 200 calls that arrive together are answered about 200
    // ms later, not one after another over 40 s. The message is copied because message() is only
    // valid during the call.
    quint32 Notify(const QString &, quint32, const QString &, const QString &, const QString &, const QStringList &,
                   const QVariantMap &, int)
    {
        setDelayedReply(true);
        const QDBusMessage call = message();
        const quint32 id = ++m_next;
        QTimer::singleShot(200, this, [this, call, id] {
            m_bus.send(call.createReply(QVariant::fromValue(id)));
            ++answered;
        });
        return 0;
    }
    QString GetServerInformation(QString &vendor, QString &version, QString &spec)
    {
        // QtDBus sends the return value first and then the reference parameters in order, which
        // makes up the four strings of the reply.
        vendor = QStringLiteral("bench");
        version = QStringLiteral("1");
        spec = QStringLiteral("1.2");
        return QStringLiteral("slow-server");
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

private:
    QDBusConnection m_bus;
    quint32 m_next = 0;
};

// Counts the service's answers as they come back.
class CountingNotifier : public DesktopNotifier
{
public:
    FreedesktopNotifier inner;
    int done = 0;
    bool show(const Notice &notice, Done finished) override
    {
        // Wraps the caller's callback to count it before passing the outcome on. Failures count
        // too, so `done` means finished, not delivered. The callback holds `this`, so the wrapper
        // must outlive every notice still under way.
        return inner.show(notice, [this, finished](std::optional<QString> failure) {
            ++done;
            if (finished)
                finished(std::move(failure));
        });
    }
    bool isRunning() override { return inner.isRunning(); }
    void setEvents(Events events) override { inner.setEvents(std::move(events)); }
};

void BM_GuiGapWhile200NoticesGoToASlowService(benchmark::State &state)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        state.SkipWithError("no session bus: run under dbus-run-session");
        return;
    }
    // A separate connection makes the calls travel through the bus daemon, as they would to
    // another process. The service still runs on the GUI thread, so its own slots and timers are
    // part of the measured gaps.
    QDBusConnection serverBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("slow-server"));
    SlowNotificationServer server(serverBus);
    // The object is registered before the name, so no call can reach the name while nothing
    // answers at the path. Claiming the name fails if another service already owns it.
    if (!serverBus.registerObject(kPath, &server, QDBusConnection::ExportAllSlots)
        || !serverBus.registerService(kService)) {
        state.SkipWithError("the notification name is taken on this bus");
        return;
    }
    TestEnvironment env;
    auto desktop = std::make_shared<CountingNotifier>();
    NotificationCenter center(env.path(QStringLiteral("notifications.json")), desktop);
    double worst = 0;
    qint64 wallMs = 0;
    for (auto _ : state) {
        desktop->done = 0;
        QElapsedTimer wall;
        wall.start();
        worst = std::max(worst, worstGapMs([&] {
            for (int i = 0; i < 200; ++i) {
                NotificationRequest request;
                request.identifier = QStringLiteral("bench:%1").arg(i);
                request.title = QStringLiteral("提醒 %1").arg(i);
                request.body = QStringLiteral("到时间了");
                center.add(request);
                // Lets the timer tick and replies come in between notices; without it the whole
                // loop of 200 adds would count as a single gap.
                QCoreApplication::processEvents();
            }
            QEventLoop loop;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                // The clock started before the first notice, so the 60 s limit covers the sending
                // as well. It keeps a lost answer from hanging the run, and the check after the
                // measure then reports the shortfall.
                if (desktop->done >= 200 || wall.elapsed() > 60000)
                    loop.quit();
            });
            poll.start(5);
            loop.exec();
        }));
        wallMs = wall.elapsed();
        if (desktop->done < 200)
            state.SkipWithError("the service did not answer every notice");
    }
    state.counters["worst_gap_ms"] = worst;
    state.counters["all_answered_ms"] = double(wallMs);
    // Gives up the name and drops the named connection, so neither lingers for whatever runs next
    // in this process.
    serverBus.unregisterService(kService);
    QDBusConnection::disconnectFromBus(QStringLiteral("slow-server"));
}
BENCHMARK(BM_GuiGapWhile200NoticesGoToASlowService)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same timer for two seconds with nothing else to do: what the machine itself allows.
void BM_GuiGapIdle(benchmark::State &state)
{
    double worst = 0;
    for (auto _ : state) {
        // Goes through the same worstGapMs as the notice benchmark, so the two worst_gap_ms
        // counters can be compared directly.
        worst = std::max(worst, worstGapMs([] { idleFor(2000); }));
    }
    state.counters["worst_gap_ms"] = worst;
}
BENCHMARK(BM_GuiGapIdle)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runGuiBenchmarks(argc, argv);
}

#include "SchedulerBench.moc"
