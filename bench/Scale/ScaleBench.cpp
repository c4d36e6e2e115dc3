// A heavy user's store against a new user's, in one run: a store of a few years of use is
// written through the store's own types (3,000 conversations with 300,000 messages, 60,000
// expenses, 8,000 notes, 3,000 documents, …), and each figure is taken over it and over a fresh
// store, the ratio printed beside the goal, and for the screens and the export over a store of a
// year of light use too (a page or two of every list), its figure and the heavy store's ratio to
// it last:
//   - every screen of the main window opened in the real window (offscreen), with a probe
//     thread outside the GUI thread pinging it every 10 ms: the time until the window is quiet
//     again (goal ≤ 2× fresh) and the longest the probe waited (goal ≤ 100 ms);
//   - resident memory after every screen was opened once (goal ≤ 1.5× fresh);
//   - the system prompt of a request, and the bytes of the first request to a local model
//     service (prompt goal ≤ 2× fresh);
//   - the first sync pass to the project's relay (ondrava-server on 127.0.0.1): its time, the
//     longest block of the window, the peak memory of the process (goal < 1 GB) and the sync
//     database against the store once the queue has drained (goal < 1×);
//   - a new device joining after that first sync, its window open: the time until it has every
//     record, the longest block of its window (goal ≤ 100 ms), its peak memory (goal < 1 GB)
//     and its sync database against the store it ends with (goal < 1×);
//   - a backup export from the data screen;
//   - the first start over each store as it is written, whose reminders' catch-up fills the
//     inbox: its time, its longest block and the notices handed to the desktop (goal: three
//     and one summary).
// Each measurement runs in a process of its own (this program again, with --child), so that
// one store's memory never counts for the other. The medians of the runs are printed.
// Usage: bench_scale [--runs N] [--scale F] [--keep DIR] [--only screens|backup|sync|join,...] [--pause on|off]
// --pause on stays on each screen until the window's own collection after leaving the last one has
// run, as a user looking at it lets it run, its block a figure of its own; by default each screen
// opens right after the last is quiet.
// SCALE_BENCH_STACKS=N prints the GUI thread's stack (addresses: addr2line -f -C -e bench_scale)
// whenever the probe has waited N ms for it, to find what held the window.
// SCALE_BENCH_LEAVE_HERE=1 ends the screens child right after its memory figure (for heaptrack).
// bench_scale --child qml STORE FILE.qml N times making FILE (which may import the kit) in the
// window over STORE.
// SCALE_BENCH_MARKS=1 prints each screen action's start and end on the monotonic clock, as perf
// stamps its samples (perf record -k mono; perf report --time START,END).
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppDataDirectory.h"
#include "AppDefaults.h"
#include "BackupServices.h"
#include "ChatViewModel.h"
#include "ContextLoader.h"
#include "DataScreenModel.h"
#include "DataStore.h"
#include "DesktopNotifier.h"
#include "DeviceEngineDeps.h"
#include "FakeLLMServer.h"
#include "FindItem.h"
#include "HeavyStore.h"
#include "InMemorySecretStore.h"
#include "MainWindowShell.h"
#include "MemoryTrim.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "RecordSyncSource.h"
#include "Records.h"
#include "RelayProcess.h"
#include "SecretStore.h"
#include "ServiceSettings.h"
#include "SidebarNavigation.h"
#include "SyncEngine.h"
#include "SyncState.h"
#include "UserPreferences.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>

#include <execinfo.h>
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

pthread_t guiThread;
int stackAfterMs = 0;

void printStack(int)
{
    void *frames[64];
    const int n = backtrace(frames, 64);
    static const char head[] = "---- GUI thread\n";
    (void)!write(STDERR_FILENO, head, sizeof head - 1);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
}

void watchStacks()
{
    stackAfterMs = qEnvironmentVariableIntValue("SCALE_BENCH_STACKS");
    if (stackAfterMs <= 0)
        return;
    guiThread = pthread_self();
    void *warm[1];
    backtrace(warm, 1); // loads the unwinder before a signal needs it
    std::signal(SIGPROF, printStack);
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// VmRSS or VmHWM of this process, in MB.
double memoryMB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double fileMB(const QString &path)
{
    double bytes = 0;
    for (const char *suffix : {"", "-wal", "-shm"})
        bytes += double(QFileInfo(path + QLatin1String(suffix)).size());
    return bytes / (1024.0 * 1024.0);
}

// The folder of one store: its data folder and settings, and an in-memory keyring.
void useFolder(const QString &dir)
{
    setAppDataDirectory(dir + QStringLiteral("/data"));
    setAppDefaultsFile(dir + QStringLiteral("/settings.ini"));
    setSecretStore(std::make_shared<InMemorySecretStore>());
}

// `whileWaiting` as the program's start hands it: the window's loader, started before the
// container, is answered while the container waits for its workers.
std::unique_ptr<AppContainer> containerOver(const QString &dir, std::function<void()> whileWaiting = {},
                                           std::shared_ptr<DesktopNotifier> notifier = {})
{
    useFolder(dir);
    QString error;
    AppContainer::Deps deps;
    deps.whileWaiting = std::move(whileWaiting);
    deps.notifier = std::move(notifier);
    auto container = AppContainer::make(
        [](QString *why) { return DataStore::open(DataStore::defaultPath(), why); }, &error, deps);
    if (!container)
        std::fprintf(stderr, "no container: %s\n", qPrintable(error));
    return container;
}

// A desktop that counts the notices it is handed and takes each.
class CountingNotifier : public DesktopNotifier
{
public:
    int shown = 0;
    bool show(const Notice &, Done done) override
    {
        ++shown;
        if (done)
            done(std::nullopt);
        return true;
    }
    bool isRunning() override { return true; }
};

// Pings the GUI thread every 10 ms from a thread of its own and keeps the longest wait.
class OutsideProbe : public QThread
{
public:
    explicit OutsideProbe(QObject *target) : m_target(target) { start(); }
    ~OutsideProbe() override
    {
        m_stop = true;
        wait();
    }
    void reset() { m_worstUs = 0; }
    double worstMs() const { return double(m_worstUs.load()) / 1000.0; }

protected:
    void run() override
    {
        while (!m_stop) {
            const auto sent = Clock::now();
            std::atomic_bool answered = false;
            QMetaObject::invokeMethod(m_target, [&answered] { answered = true; }, Qt::QueuedConnection);
            bool printed = false;
            while (!answered && !m_stop) {
                QThread::usleep(200);
                if (stackAfterMs > 0 && !printed && Clock::now() - sent > std::chrono::milliseconds(stackAfterMs)) {
                    printed = true;
                    pthread_kill(guiThread, SIGPROF);
                }
            }
            const qint64 waited = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent).count();
            // Which of the stacks printed was the long one.
            if (printed)
                std::fprintf(stderr, "---- answered after %lld ms\n", static_cast<long long>(waited / 1000));
            qint64 worst = m_worstUs.load();
            while (waited > worst && !m_worstUs.compare_exchange_weak(worst, waited)) {
            }
            QThread::msleep(10);
        }
    }

private:
    QObject *m_target;
    std::atomic_bool m_stop = false;
    std::atomic<qint64> m_worstUs = 0;
};

// Runs `action`, then the event loop until `ready` holds and the GUI thread has been quiet for
// 300 ms (no turn of a 1 ms timer over 25 ms late: a frame of the software renderer takes a few
// milliseconds): the time until its last long turn, or until the end of the turn that made `ready`
// hold (or, where `readyAt` says when within that turn it came to hold, until then).
double settle(const std::function<void()> &action, const std::function<bool()> &ready = {}, int limitMs = 60'000,
              const std::optional<Clock::time_point> *readyAt = nullptr)
{
    const auto start = Clock::now();
    auto last = start;
    auto busyUntil = start;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        if (now - last > std::chrono::milliseconds(25))
            busyUntil = now;
        last = now;
    });
    tick.start();
    action();
    busyUntil = std::max(busyUntil, Clock::now());
    // Work the action left pending counts until the turn that ends it, even when the first turn
    // of the loop below holds all of it.
    bool waited = ready && !ready();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The application's own event loop deletes what was let go of (a page a loader left);
        // turning events by hand does not, and the script engine would go on marking every page.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto now = Clock::now();
        if (ready && !ready()) {
            busyUntil = now;
            waited = true;
        } else {
            // The turn that made it ready is part of the action (a search's results shown as
            // its spinner goes).
            if (std::exchange(waited, false))
                busyUntil = readyAt && *readyAt ? **readyAt : now;
            if (now - busyUntil >= std::chrono::milliseconds(300))
                break;
        }
        if (msSince(start) > limitMs) {
            std::fprintf(stderr, "no quiet window within %d ms%s\n", limitMs, ready && !ready() ? " (not ready)" : "");
            break;
        }
        QThread::usleep(300);
    }
    return std::chrono::duration<double, std::milli>(busyUntil - start).count();
}

// Whether a model says it is still reading what it shows.
bool stillReading(const QObject *model)
{
    const QVariant loaded = model->property("loaded");
    return (loaded.isValid() && !loaded.toBool()) || model->property("loading").toBool();
}

// The objects of the items under `item` (a page owns its model) that are still reading what
// they show.
void modelsStillReading(QQuickItem *item, QList<QPointer<QObject>> &found)
{
    for (QObject *object : item->children())
        if (!qobject_cast<QQuickItem *>(object) && stillReading(object))
            found << object;
    for (QQuickItem *child : item->childItems())
        modelsStillReading(child, found);
}

QList<QPointer<QObject>> modelsStillReading(QQuickItem *root)
{
    QList<QPointer<QObject>> found;
    modelsStillReading(root, found);
    return found;
}

// One line of figures a child hands to the parent.
void report(const QString &name, double value)
{
    std::printf("RESULT %s %.3f\n", qPrintable(name), value);
    std::fflush(stdout);
}

// ---- the children

int generate(const QString &kind, const QString &dir, double scale)
{
    useFolder(dir);
    QElapsedTimer clock;
    clock.start();
    QString error;
    {
        auto store = DataStore::open(DataStore::defaultPath(), &error);
        if (!store) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        if (kind == u"heavy")
            fillHeavyStore(*store, HeavyStoreScale::scaled(scale), QDateTime::currentDateTime());
        else if (kind == u"light")
            fillHeavyStore(*store, HeavyStoreScale::light(), QDateTime::currentDateTime());
        else
            fillFreshStore(*store);
        // Today's brief is in place, so the home asks the model service for nothing of its own.
        store->context().insert(std::make_shared<BriefingRecord>(Day::fromLocal(QDateTime::currentDateTime()),
                                                                 QStringLiteral(R"({"headline":"早上好","items":[]})")));
        store->save();
    }
    {
        UserPreferences preferences(appDefaults());
        preferences.setOnboarded(true);
        preferences.setAiConsent(true);
    }
    appDefaults().sync();
    // The first start over the store: the reminders' catch-up fills the inbox once, as it
    // does for a store brought in from another device.
    {
        QObject gui;
        OutsideProbe probe(&gui);
        const auto start = Clock::now();
        // As the program starts: the window's QML loads while the container is built.
        auto engine = OndravaApplication::startLoadingMainWindow();
        auto desktop = std::make_shared<CountingNotifier>();
        auto container = containerOver(dir, &OndravaApplication::serveMainWindowLoading, desktop);
        if (!container)
            return 1;
        OndravaApplication app(std::move(container), nullptr, std::move(engine));
        if (QQuickWindow *window = app.mainWindow())
            window->show();
        const double made = msSince(start);
        const double quiet = settle([] {}, {}, 120'000);
        report(QStringLiteral("first_open_ms"), made + quiet);
        report(QStringLiteral("first_open_block_ms"), probe.worstMs());
        // The inbox keeps every notice of the catch-up; the desktop shows a few and a summary.
        report(QStringLiteral("first_open_desktop_notices"), desktop->shown);
    }
    std::fprintf(stderr, "%s store: %.0f MB in %.1f s\n", qPrintable(kind), fileMB(DataStore::defaultPath()),
                 double(clock.elapsed()) / 1000.0);
    report(QStringLiteral("store_mb"), fileMB(DataStore::defaultPath()));
    return 0;
}

// Every screen of the window, the history sheet, the inbox left again, a notes search, the
// memory after, and the sizes of a request.
int screens(const QString &dir, bool pause)
{
    const auto started = Clock::now();
    FakeLLMServer model;
    if (!model.start())
        return 1;
    auto engine = OndravaApplication::startLoadingMainWindow();
    auto container = containerOver(dir, &OndravaApplication::serveMainWindowLoading);
    if (!container)
        return 1;
    // The child leaves a kept store as it found it: one service of the bench's, at this run's port.
    ServiceSettings &settings = container->settings();
    const QString name = QStringLiteral("本地");
    const QList<CustomProvider> customs = settings.customs();
    const auto own = std::ranges::find(customs, name, &CustomProvider::name);
    const QString id = own != customs.end() ? own->id : settings.addCustom(name, model.baseURL());
    if (own != customs.end())
        settings.saveBase(id, model.baseURL());
    settings.saveProvider(id, QStringLiteral("sk-bench"));
    settings.saveModel(id, QStringLiteral("m"));
    settings.setActiveProvider(id);
    ContextLoader &context = container->context();

    OndravaApplication app(std::move(container), nullptr, std::move(engine));
    QQuickWindow *window = app.mainWindow();
    if (!window)
        return 1;
    std::optional<Clock::time_point> launched;
    QObject::connect(&app, &OndravaApplication::launched, [&] { launched = Clock::now(); });
    window->show();
    QObject gui;
    OutsideProbe probe(&gui);
    const double before = msSince(started);
    const double drawn = settle([] {}, [&] { return window->property("contentReady").toBool(); });
    report(QStringLiteral("home_drawn_after_start_ms"), before + drawn);
    report(QStringLiteral("home_drawn_block_ms"), probe.worstMs());

    // What the start leaves running (the first index of the search, the reminders' pass, the
    // fill panel and the trim after the first frame) ends before the screens are timed.
    settle([] {}, {}, 30'000);
    const auto startWorkDone = [&] {
        const auto after = std::chrono::milliseconds(
            std::max(OndravaApplication::PrepareAutoFillMs, OndravaApplication::TrimAfterLaunchMs) + 100);
        return launched && Clock::now() - *launched >= after;
    };
    while (!startWorkDone() && msSince(started) < 60'000)
        QTest::qWait(20);
    settle([] {});
    std::fprintf(stderr, "heap after start: %.0f MB in use\n", double(mallinfo2().uordblks + mallinfo2().hblkhd) / 1048576.0);

    SidebarNavigation &sidebar = *app.screens().sidebarNavigation();
    Navigator &navigator = *app.screens().navigator();
    double idleBlockMs = 0;
    const bool marks = qEnvironmentVariableIsSet("SCALE_BENCH_MARKS");
    const auto measure = [&](const QString &name, const std::function<void()> &action,
                             const std::function<bool()> &ready = {}) {
        probe.reset();
        if (stackAfterMs > 0)
            std::fprintf(stderr, "==== %s\n", qPrintable(name)); // which stacks are whose
        const auto start = Clock::now();
        // A page whose model reads its content on a worker is shown once that content is in.
        QList<QPointer<QObject>> reading;
        bool acted = false;
        const auto act = [&] {
            action();
            reading = modelsStillReading(window->contentItem());
            acted = true;
        };
        // The action is done when the window has drawn its result: the first frame swapped with
        // it in. Whatever the result is made in (the action's own turn, or the layout that begins
        // the next frame, as a list's rows), the frame that shows it counts in every store alike.
        // Looking for it once a frame, after the frame, keeps the bench's looking out of the time.
        std::optional<Clock::time_point> drawnAt;
        const auto in = [&] {
            return (!ready || ready()) && std::ranges::none_of(reading, [](const QPointer<QObject> &model) {
                       return model && stillReading(model);
                   });
        };
        const QMetaObject::Connection swaps = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            const auto swapped = Clock::now();
            if (acted && !drawnAt && in())
                drawnAt = swapped;
        });
        const double ms = settle(act, [&] { return drawnAt.has_value(); }, 60'000, &drawnAt);
        QObject::disconnect(swaps);
        if (marks) {
            // steady_clock is CLOCK_MONOTONIC here
            const auto seconds = [](Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); };
            std::fprintf(stderr, "MARK %s %.6f,%.6f\n", qPrintable(name), seconds(start), seconds(start) + ms / 1000.0);
        }
        report(name + QStringLiteral("_ms"), ms);
        report(name + QStringLiteral("_block_ms"), probe.worstMs());
        if (!pause)
            return;
        // The window collects the script engine's garbage a while after a screen is left,
        // which a user looking at the next screen lets run.
        probe.reset();
        const double waitMs = MainWindowShell::TrimAfterLeavingMs + 300 - msSince(start);
        if (waitMs > 0)
            QTest::qWait(int(waitMs));
        settle([] {});
        idleBlockMs = std::max(idleBlockMs, probe.worstMs());
    };
    const QStringList entries = [&] {
        QStringList out;
        const SidebarModel &model = *app.screens().sidebarModel();
        for (int row = 0; row < model.rowCount(); ++row)
            out << model.data(model.index(row), SidebarModel::RawRole).toString();
        return out;
    }();
    for (const QString &entry : entries) {
        if (entry == u"home")
            continue;
        measure(QStringLiteral("open_") + entry, [&] { sidebar.openItem(entry); });
        if (entry == u"inbox")
            measure(QStringLiteral("leave_inbox"), [&] { sidebar.openItem(QStringLiteral("home")); });
    }
    for (const char *route : {"memories", "audit", "profile", "data"})
        measure(QStringLiteral("open_") + QLatin1String(route), [&] { navigator.goTo(QLatin1String(route), 0); });
    navigator.goBack();

    // Searches of the notes, typed into the screen's field: a word many notes hold, and one that
    // none does.
    sidebar.openItem(QStringLiteral("notes"));
    settle([] {});
    if (QObject *field = findItem(window->contentItem(), QStringLiteral("notes-search"))) {
        // Until the screen's model has its results (the spinner shows only for a slow search).
        const QObject *notes = nullptr;
        for (const QObject *up = field; up && !notes; up = up->parent()) {
            const QObject *model = up->property("model").value<QObject *>();
            if (model && model->metaObject()->indexOfProperty("searching") >= 0)
                notes = model;
        }
        const auto searched = [&] { return !notes || !notes->property("searching").toBool(); };
        measure(QStringLiteral("notes_search"), [&] { field->setProperty("text", QStringLiteral("体检报告")); }, searched);
        field->setProperty("text", QString());
        settle([] {});
        measure(QStringLiteral("notes_search_none"), [&] { field->setProperty("text", QStringLiteral("护照续签材料")); }, searched);
        field->setProperty("text", QString());
    }
    sidebar.openItem(QStringLiteral("home"));
    settle([] {});

    // The chat column and its history sheet.
    navigator.setChatPresented(true);
    settle([] {});
    if (QObject *button = findItem(window->contentItem(), QStringLiteral("chat-history"))) {
        // The sheet lies in the window's overlay, outside the visual tree of the column.
        const auto shown = [&](const char *name) {
            const QObject *found = findNamedObject(window->contentItem(), QLatin1String(name));
            return found && found->property("visible").toBool();
        };
        measure(QStringLiteral("history_sheet"), [&] { QMetaObject::invokeMethod(button, "clicked"); },
                [&] { return shown("history-row-0") || shown("history-empty"); });
        // Every sheet has a close button; the one shown is the history's.
        if (QObject *close = findVisibleItem(window->contentItem(), QStringLiteral("sheet-close")))
            measure(QStringLiteral("close_history"), [&] { QMetaObject::invokeMethod(close, "clicked"); });
    }
    navigator.setChatPresented(false);
    settle([] {});
    if (pause)
        report(QStringLiteral("pause_after_screen_block_ms"), idleBlockMs);
    // Past the window's own release of what the screens left (two seconds after leaving one).
    QTest::qWait(3000);
    report(QStringLiteral("resident_after_screens_mb"), memoryMB("VmRSS:"));
    std::fprintf(stderr, "resident: %.0f MB anonymous, %.0f MB of files\n", memoryMB("RssAnon:"), memoryMB("RssFile:"));
    // What of it the allocator holds: in use, and freed but not given back; the rest of the
    // anonymous memory is outside it (the script engine's own heap, stacks).
    const struct mallinfo2 heap = mallinfo2();
    std::fprintf(stderr, "heap: %.0f MB in use, %.0f MB free in it\n", double(heap.uordblks + heap.hblkhd) / 1048576.0,
                 double(heap.fordblks) / 1048576.0);
    // SCALE_BENCH_LEAVE_HERE ends the child at once, so that a heap profiler run over it
    // (heaptrack) counts what the screens left held as not freed.
    if (qEnvironmentVariableIsSet("SCALE_BENCH_LEAVE_HERE"))
        ::_exit(0);

    // The system prompt of a round, and the first request of a new conversation.
    const QString question = QStringLiteral("今天有什么要注意的");
    const QString prompt = QCoro::waitFor(context.roundPrompt(question));
    report(QStringLiteral("system_prompt_chars"), double(prompt.size()));
    model.enqueue(FakeLLMServer::textStream({QStringLiteral("好的。")}));
    QObject *chat = app.screens().chat();
    navigator.setChatPresented(true);
    QMetaObject::invokeMethod(chat, "newConversation");
    QMetaObject::invokeMethod(chat, "send", Q_ARG(QString, question));
    // The chat's request, not one the assistant made on its own before it (a heavy store's
    // signals have it write a notification).
    const auto asked = [&]() -> std::optional<FakeLLMServer::Request> {
        for (const FakeLLMServer::Request &request : model.requests())
            if (request.body.contains(question.toUtf8()))
                return request;
        return std::nullopt;
    };
    if (!QTest::qWaitFor([&] { return asked() && !chat->property("busy").toBool(); }, 30'000))
        std::fprintf(stderr, "the chat did not answer within 30 s\n");
    if (const auto request = asked())
        report(QStringLiteral("first_request_bytes"), double(request->body.size()));
    // Nor does a kept store's history grow with every run.
    if (const QVariant conversation = chat->property("conversationId"); conversation.isValid())
        app.container().store().conversations().deleteConversation(conversation.toLongLong());
    window->close();
    return 0;
}

// The application's objects over the store at `dir`, its sync set to the relay at `port`.
std::unique_ptr<AppContainer> containerWithRelay(const QString &dir, quint16 port)
{
    useFolder(dir);
    appDefaults().setValue(QStringLiteral("relay_base_url"), QStringLiteral("http://127.0.0.1:%1/").arg(port));
    return containerOver(dir);
}

// The first sync pass of the store to the relay at `port`.
int firstSync(const QString &dir, quint16 port)
{
    auto container = containerWithRelay(dir, port);
    if (!container)
        return 1;
    SyncEngine &engine = container->syncEngine();
    QObject gui;
    OutsideProbe probe(&gui);
    const auto start = Clock::now();
    bool enabled = false;
    QCoro::waitFor([](SyncEngine *e, bool *out) -> QCoro::Task<void> {
        auto enabling = e->enable();
        *out = co_await enabling;
    }(&engine, &enabled));
    // A pass asked for meanwhile runs on; the sync is done when the engine is idle.
    if (!QTest::qWaitFor([&] { return !engine.isSyncing(); }, 3'600'000))
        std::fprintf(stderr, "the sync did not end within an hour\n");
    report(QStringLiteral("first_sync_s"), msSince(start) / 1000.0);
    report(QStringLiteral("first_sync_block_ms"), probe.worstMs());
    report(QStringLiteral("first_sync_peak_mb"), memoryMB("VmHWM:"));
    // What the pass leaves behind: its log cut to its first frame and its freed memory given
    // back, on workers after it ended.
    const QString syncPath = appDataDirectory() + QStringLiteral("/sync.sqlite");
    if (!QTest::qWaitFor([&] { return QFileInfo(syncPath + QStringLiteral("-wal")).size() < 64 * 1024; }, 10'000))
        std::fprintf(stderr, "the sync log was not cut within 10 s\n");
    // Giving back a large heap's free pages takes a while on a busy machine: until the figure
    // stops falling.
    for (double last = memoryMB("VmRSS:"), waited = 0; waited < 30'000; waited += 500) {
        QTest::qWait(500);
        const double now = memoryMB("VmRSS:");
        if (waited >= 2'000 && last - now < 1)
            break;
        last = now;
    }
    report(QStringLiteral("first_sync_resident_mb"), memoryMB("VmRSS:"));
    report(QStringLiteral("first_sync_ok"), enabled && engine.lastError().isEmpty() && engine.pendingCount() == 0 ? 1 : 0);
    if (!engine.lastError().isEmpty())
        std::fprintf(stderr, "sync: %s\n", qPrintable(engine.lastError()));
    const double store = fileMB(DataStore::defaultPath());
    const double sync = fileMB(syncPath);
    report(QStringLiteral("sync_database_mb"), sync);
    report(QStringLiteral("sync_database_per_store"), store > 0 ? sync / store : 0);
    return 0;
}

// The main window shown, once its content is ready and what the start leaves running has ended
// (as for the screens); none when it was not made.
QQuickWindow *shownAndQuiet(OndravaApplication &app)
{
    QQuickWindow *window = app.mainWindow();
    if (!window)
        return nullptr;
    window->show();
    settle([] {}, [&] { return window->property("contentReady").toBool(); });
    settle([] {}, {}, 30'000);
    return window;
}

// A new device of the same user joining after the store's first sync: the store at `dir` is
// sent to the relay at `port` by a device of its own (no window), then a fresh application
// joins its circle and takes every record in.
int joinAfterSync(const QString &dir, quint16 port)
{
    const QString storePath = dir + QStringLiteral("/data/") + QLatin1String(DataStore::fileName);
    QString error;
    auto store = DataStore::open(storePath, &error);
    if (!store) {
        std::fprintf(stderr, "no store: %s\n", qPrintable(error));
        return 1;
    }
    auto keyring = std::make_shared<InMemorySecretStore>();
    auto state = SyncState::open(dir + QStringLiteral("/sender-sync.sqlite"), keyring);
    RecordSyncSource source(*store, state.get(), dir + QStringLiteral("/sender-images"));
    AppDefaults defaults(dir + QStringLiteral("/sender.ini"));
    QNetworkAccessManager session;
    auto sender = std::make_unique<SyncEngine>(deviceEngineDeps(source, *state, keyring, defaults, port, &session));
    QElapsedTimer sending;
    sending.start();
    bool sent = false;
    QCoro::waitFor([](SyncEngine *e, bool *out) -> QCoro::Task<void> {
        auto enabling = e->enable();
        *out = co_await enabling;
    }(sender.get(), &sent));
    if (!sent || !QTest::qWaitFor([&] { return !sender->isSyncing(); }, 3'600'000) || sender->pendingCount() > 0) {
        std::fprintf(stderr, "the sender did not sync: %s\n", qPrintable(sender->lastError()));
        return 1;
    }
    std::fprintf(stderr, "sent in %.1f s\n", double(sending.elapsed()) / 1000.0);

    const QString joiner = dir + QStringLiteral("/joiner");
    QDir().mkpath(joiner + QStringLiteral("/data"));
    auto container = containerWithRelay(joiner, port);
    if (!container)
        return 1;
    SyncEngine &engine = container->syncEngine();
    DataStore &taken = container->store();
    // The window shows what comes in, as the user has it open.
    OndravaApplication app(std::move(container), nullptr);
    QQuickWindow *window = shownAndQuiet(app);
    if (!window)
        return 1;
    const auto signing = engine.deviceKeys()->signingPublicKey();
    if (!signing || !sender->admit(engine.device(), *signing, QStringLiteral("新电脑"))) {
        std::fprintf(stderr, "the new device was not let in\n");
        return 1;
    }
    // The peak from here on: the sender's own was before.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    QObject gui;
    OutsideProbe probe(&gui);
    const auto start = Clock::now();
    bool joined = false;
    QCoro::waitFor([](SyncEngine *e, SyncKeys keys, std::optional<DeviceAnchor> anchor, bool *out) -> QCoro::Task<void> {
        auto joining = e->join(keys, true, anchor);
        *out = co_await joining;
    }(&engine, *sender->keys(), sender->ownAnchor(), &joined));
    if (!QTest::qWaitFor([&] { return !engine.isSyncing(); }, 3'600'000))
        std::fprintf(stderr, "the join did not end within an hour\n");
    report(QStringLiteral("join_s"), msSince(start) / 1000.0);
    report(QStringLiteral("join_block_ms"), probe.worstMs());
    report(QStringLiteral("join_peak_mb"), memoryMB("VmHWM:"));
    if (!engine.lastError().isEmpty())
        std::fprintf(stderr, "join: %s\n", qPrintable(engine.lastError()));
    const qint64 had = store->context().count<Note>() + store->context().count<MessageRecord>();
    const qint64 has = taken.context().count<Note>() + taken.context().count<MessageRecord>();
    report(QStringLiteral("join_ok"), joined && engine.lastError().isEmpty() && had == has ? 1 : 0);
    if (had != has)
        std::fprintf(stderr, "join: %lld notes and messages of %lld\n", qlonglong(has), qlonglong(had));
    // As after the first sync: once its log is cut.
    const QString syncPath = appDataDirectory() + QStringLiteral("/sync.sqlite");
    if (!QTest::qWaitFor([&] { return QFileInfo(syncPath + QStringLiteral("-wal")).size() < 64 * 1024; }, 10'000))
        std::fprintf(stderr, "the sync log was not cut within 10 s\n");
    const double storeMB = fileMB(DataStore::defaultPath());
    const double sync = fileMB(syncPath);
    report(QStringLiteral("join_sync_database_per_store"), storeMB > 0 ? sync / storeMB : 0);
    window->close();
    return 0;
}

// An export from the data screen, without pictures.
int backupExport(const QString &dir)
{
    auto container = containerOver(dir);
    if (!container)
        return 1;
    OndravaApplication app(std::move(container), nullptr);
    QQuickWindow *window = shownAndQuiet(app);
    if (!window)
        return 1;
    QObject *data = app.screens().dataScreen();
    if (!data)
        return 1;
    QObject gui;
    OutsideProbe probe(&gui);
    const double ms = settle([&] { QMetaObject::invokeMethod(data, "startExport", Q_ARG(bool, false),
                                                             Q_ARG(QString, QStringLiteral("bench-password"))); },
                             [&] { return data->property("exportReady").toBool() || !data->property("busy").toBool(); },
                             600'000);
    report(QStringLiteral("backup_export_ms"), ms);
    report(QStringLiteral("backup_export_block_ms"), probe.worstMs());
    report(QStringLiteral("backup_export_ok"), data->property("exportReady").toBool() ? 1 : 0);
    window->close();
    return 0;
}

// Makes a QML file under the window N times (deleting it between), and prints the median time
// of making it: rows and pages tried against each other outside the screens' run.
int qmlProbe(const QString &dir, const QString &file, int n)
{
    auto engine = OndravaApplication::startLoadingMainWindow();
    auto container = containerOver(dir, &OndravaApplication::serveMainWindowLoading);
    if (!container)
        return 1;
    OndravaApplication app(std::move(container), nullptr, std::move(engine));
    QQuickWindow *window = app.mainWindow();
    window->show();
    settle([] {}, {}, 30'000);
    QQmlComponent component(&app.engine(), QUrl::fromLocalFile(file));
    if (component.isError()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QList<double> times;
    for (int i = 0; i < n; ++i) {
        const auto start = Clock::now();
        QObject *made = component.beginCreate(app.engine().rootContext());
        auto *item = qobject_cast<QQuickItem *>(made);
        item->setParentItem(window->contentItem());
        component.completeCreate();
        times << msSince(start);
        QCoreApplication::processEvents();
        QTest::qWait(30);
        delete made;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(20);
    }
    std::sort(times.begin(), times.end());
    std::printf("%s median %.3f ms  p25 %.3f  p75 %.3f\n", qPrintable(QFileInfo(file).fileName()), times[n / 2], times[n / 4], times[3 * n / 4]);
    return 0;
}

int child(const QStringList &args)
{
    const QString mode = args.value(0);
    if (mode == u"qml")
        return qmlProbe(args.value(1), args.value(2), args.value(3).toInt());
    if (mode == u"generate")
        return generate(args.value(1), args.value(2), args.value(3).toDouble());
    if (mode == u"screens")
        return screens(args.value(1), args.value(2) == u"on");
    if (mode == u"sync")
        return firstSync(args.value(1), quint16(args.value(2).toUInt()));
    if (mode == u"backup")
        return backupExport(args.value(1));
    if (mode == u"join")
        return joinAfterSync(args.value(1), quint16(args.value(2).toUInt()));
    return 2;
}

// ---- the parent

using Figures = std::map<QString, QList<double>>;

// Runs a child and adds its figures; false when it failed.
bool runChild(const QStringList &args, Figures &into)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    if (!process.waitForFinished(3'600'000) || process.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed\n", qPrintable(args.join(u' ')));
        return false;
    }
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3 && parts.at(0) == "RESULT") {
            into[QString::fromUtf8(parts.at(1))] << parts.at(2).toDouble();
            // A long run shows its figures as they come.
            std::fprintf(stderr, "%s %s %s: %s\n", qPrintable(args.value(0)), qPrintable(QFileInfo(args.value(1)).fileName()),
                         parts.at(1).constData(), parts.at(2).constData());
        }
    }
    return true;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int orchestrate(const QStringList &args)
{
    int runs = 3;
    double scale = 1.0;
    QString keep;
    QString pause = QStringLiteral("off");
    QStringList only{QStringLiteral("screens"), QStringLiteral("backup"), QStringLiteral("sync"), QStringLiteral("join")};
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--runs")
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == u"--scale")
            scale = std::clamp(args[++i].toDouble(), 0.001, 10.0);
        else if (args[i] == u"--keep")
            keep = args[++i];
        else if (args[i] == u"--only")
            only = args[++i].split(u',');
        else if (args[i] == u"--pause")
            pause = args[++i];
    }
    QTemporaryDir temporary;
    const QString root = keep.isEmpty() ? temporary.path() : keep;
    QDir().mkpath(root);
    std::printf("bench_scale: the heavy store at %.0f%% of the issue's, %d runs each, medians, pause %s\n", scale * 100, runs, qPrintable(pause));
    // A new user's store, a year of light use (a page or two of every list: where the fresh
    // store shows an empty state, it shows rows as the heavy one does) and the heavy store.
    const QString kinds[3] = {QStringLiteral("fresh"), QStringLiteral("light"), QStringLiteral("heavy")};
    // The first start over each store, when it is written (not over a kept one).
    Figures made[3];
    for (int side = 0; side < 3; ++side) {
        const QString dir = root + u'/' + kinds[side];
        if (QFileInfo::exists(dir + QStringLiteral("/data/") + QLatin1String(DataStore::fileName)))
            continue;
        if (!runChild({QStringLiteral("generate"), kinds[side], dir, QString::number(scale)}, made[side]))
            return 1;
    }

    Figures figures[3];
    QString dirs[3];
    for (int side = 0; side < 3; ++side)
        dirs[side] = root + u'/' + kinds[side];
    constexpr int fresh = 0, light = 1, heavy = 2;
    // The stores' runs take turns, so that a machine growing busier or quieter meanwhile
    // weighs on all alike.
    for (int run = 0; run < runs; ++run) {
        for (int side = 0; side < 3; ++side) {
            for (const char *part : {"screens", "backup"})
                if (only.contains(QLatin1String(part)) && !runChild({QLatin1String(part), dirs[side], pause}, figures[side]))
                    return 1;
        }
    }
    for (int side : {fresh, heavy}) {
        // The first sync, and a new device joining after it: the pass leaves its bookkeeping
        // behind, so each run takes a copy of the store that never synced, and a relay of its own.
        for (const char *part : {"sync", "join"}) {
            for (int run = 0; run < runs && only.contains(QLatin1String(part)); ++run) {
                QTemporaryDir copy(dirs[side] + u'-' + QLatin1String(part) + QStringLiteral("-XXXXXX"));
                QDir().mkpath(copy.path() + QStringLiteral("/data"));
                const QString from = dirs[side] + QStringLiteral("/data/") + QLatin1String(DataStore::fileName);
                if (!QFile::copy(from, copy.path() + QStringLiteral("/data/") + QLatin1String(DataStore::fileName))
                    || !QFile::copy(dirs[side] + QStringLiteral("/settings.ini"), copy.path() + QStringLiteral("/settings.ini")))
                    return 1;
                RelayProcess relay;
                if (!relay.start(copy.path() + QStringLiteral("/relay.sqlite")))
                    return 1;
                if (!runChild({QLatin1String(part), copy.path(), QString::number(relay.port)}, figures[side]))
                    return 1;
            }
        }
    }

    // The last column: the heavy store against the light one, for the screens.
    std::printf("\n%-32s %12s %12s %8s   %-30s %10s %8s\n", "figure", "fresh", "heavy", "ratio", "goal", "light", "ratio");
    QStringList names;
    for (const auto &[name, values] : figures[heavy])
        names << name;
    for (const QString &name : std::as_const(names)) {
        const double a = median(figures[fresh][name]);
        const double b = median(figures[heavy][name]);
        const double ratio = a > 0 ? b / a : 0;
        QString goal;
        if (name.endsWith(u"_block_ms"))
            goal = b <= 100 ? QStringLiteral("≤ 100 ms: met") : QStringLiteral("≤ 100 ms: NOT met");
        // An export reads, encodes and encrypts every record: only its block has a goal.
        else if (name.endsWith(u"_ms") && name != u"backup_export_ms")
            goal = ratio <= 2 ? QStringLiteral("≤ 2×: met")
                 : b <= 100   ? QStringLiteral("≤ 2×: NOT met, within 100 ms")
                              : QStringLiteral("≤ 2×: NOT met");
        else if (name == u"system_prompt_chars")
            goal = ratio <= 2 ? QStringLiteral("≤ 2×: met") : QStringLiteral("≤ 2×: NOT met");
        else if (name == u"resident_after_screens_mb")
            goal = ratio <= 1.5 ? QStringLiteral("≤ 1.5×: met") : QStringLiteral("≤ 1.5×: NOT met");
        else if (name == u"first_sync_peak_mb" || name == u"join_peak_mb")
            goal = b < 1024 ? QStringLiteral("< 1 GB: met") : QStringLiteral("< 1 GB: NOT met");
        else if (name.endsWith(u"sync_database_per_store"))
            goal = b < 1 ? QStringLiteral("< 1×: met") : QStringLiteral("< 1×: NOT met");
        QString beside;
        if (const auto lit = figures[light].find(name); lit != figures[light].end()) {
            const double l = median(lit->second);
            beside = QString::asprintf("%10.1f %8.2f", l, l > 0 ? b / l : 0);
        }
        std::printf("%-32s %12.1f %12.1f %8.2f   %s %s\n", qPrintable(name), a, b, ratio, qPrintable(goal.leftJustified(30)),
                    qPrintable(beside));
    }
    if (!made[heavy].empty()) {
        std::printf("\nthe first start over each store, as it was written:\n");
        for (const auto &[name, values] : made[heavy]) {
            QString goal;
            if (name == u"first_open_desktop_notices")
                goal = median(values) <= 4 ? QStringLiteral("3 and a summary: met") : QStringLiteral("3 and a summary: NOT met");
            else if (name.endsWith(u"_block_ms"))
                goal = median(values) <= 100 ? QStringLiteral("≤ 100 ms: met") : QStringLiteral("≤ 100 ms: NOT met");
            std::printf("%-32s %12.1f %12.1f %8s   %-30s %10.1f\n", qPrintable(name), median(made[fresh][name]), median(values),
                        "", qPrintable(goal), median(made[light][name]));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program's own start.
    MemoryTrim::mergeFreedBlocksAtOnce();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    watchStacks();
    const QStringList args = app.arguments();
    if (args.value(1) == u"--child")
        return child(args.mid(2));
    return orchestrate(args);
}
