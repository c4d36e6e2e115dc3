// The chat as a user has it: the application's main window (its chat column beside the home
// screen, the real container over a store on disk) on a virtual display of its own, drawn as
// that display draws, its model service on 127.0.0.1 streaming server-sent events as a service
// does, on a thread of its own. The GUI thread's worst block comes from the hang watchdog's probe
// on a thread of its own. Cases: opening and scrolling a conversation of 5,000 messages and a
// reply streaming at 200 deltas a second; the memory that 1,000 streamed replies leave behind;
// hostile replies (10 KB and 200 KB: long unbroken runs, bare addresses, nested brackets, ...),
// replies of a megabyte and more (code, plain text, tables, text without a line break, a quote
// staircase), each against the idle gap of its own run; then 100 turns typed into the composer,
// each ending with the newest reply in view.
// CHAT_BENCH_OFFSCREEN=1 runs the offscreen scene instead.
#include "AppCommands.h"
#include "AppContainer.h"
#include "BenchModelService.h"
#include "ChatLayoutLog.h"
#include "ChatMessageModel.h"
#include "ChatViewModel.h"
#include "ConversationCore.h"
#include "DataStore.h"
#include "InMemoryAppTest.h"
#include "MarkdownDocument.h"
#include "MemoryTrim.h"
#include "OndravaApplication.h"
#include "PrivateDisplay.h"
#include "QmlTestHelpers.h"
#include "SlicedIncubationController.h"
#include "TestEnvironment.h"
#include "ThreadCpuTimer.h"
#include "UserPreferences.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

// With CHAT_BENCH_TRACE_MS set, every turn of the GUI thread (between two ticks of the 1 ms
// timer) that spends more CPU than that many milliseconds is printed with the steps it handled
// (those over 0.2 ms): a frame, an incubation slice, a delta's own work, a queued call. A delta
// over 5 ms, and any other step over 3 ms, also prints when it ended on the monotonic clock, to
// find its samples in a profile (perf record -k CLOCK_MONOTONIC).
class TurnTrace
{
public:
    static TurnTrace &instance()
    {
        static TurnTrace trace;
        return trace;
    }
    bool on() const { return m_thresholdNs > 0; }
    void record(QString what, qint64 ns)
    {
        if (on())
            m_steps.append({std::move(what), ns});
    }
    // A turn of `ns` ended, with `incubating` objects still being made: printed if it was over
    // the threshold.
    void turn(qint64 ns, int incubating)
    {
        if (on() && ns > m_thresholdNs) {
            QString line = QStringLiteral("turn %1 ms: incubating=%2").arg(double(ns) / 1e6, 0, 'f', 2).arg(incubating);
            for (const auto &[what, stepNs] : std::as_const(m_steps))
                if (stepNs > 200'000)
                    line += QStringLiteral(" %1=%2").arg(what).arg(double(stepNs) / 1e6, 0, 'f', 2);
            fprintf(stderr, "%s\n", qPrintable(line));
        }
        m_steps.clear();
    }

private:
    TurnTrace() : m_thresholdNs(qint64(qEnvironmentVariable("CHAT_BENCH_TRACE_MS").toDouble() * 1e6)) {}
    qint64 m_thresholdNs;
    QList<std::pair<QString, qint64>> m_steps;
};

// The program's own application object, so that events reach the window as they do there.
class TracingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        static thread_local int depth = 0;
        if (!TurnTrace::instance().on() || depth > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        // Named before it is handled: a deferred deletion deletes the receiver. A window's timer
        // is its frame; the incubation controller's turn timer, its slice.
        const bool timer = event->type() == QEvent::Timer;
        QString what;
        if (timer && qobject_cast<QQuickWindow *>(receiver))
            what = QStringLiteral("frame");
        else if (timer && qobject_cast<QTimer *>(receiver)
                 && receiver->objectName() == QLatin1String(SlicedIncubationController::turnTimerName))
            what = QStringLiteral("slice");
        else
            what = QString::fromLatin1(receiver->metaObject()->className()) + u'/' + QString::number(int(event->type()));
        ++depth;
        const qint64 start = ThreadCpuTimer::nowNs();
        const bool done = QApplication::notify(receiver, event);
        --depth;
        const qint64 spent = ThreadCpuTimer::nowNs() - start;
        // A long step's end on the monotonic clock, to find its samples in a profile.
        if (spent > 3'000'000) {
            const qint64 now = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
            fprintf(stderr, "long %s ends at %lld.%09lld after %.2f ms\n", qPrintable(what), now / 1'000'000'000,
                    now % 1'000'000'000, double(spent) / 1e6);
        }
        TurnTrace::instance().record(what, spent);
        return done;
    }
};

const QString kReply = QStringLiteral(
    "## 本周安排\n\n好的，我把**下周三下午 3 点**的体检记下了。还有几件事：\n\n"
    "- 周一：交房租 *3,200 元*\n- 周二：给妈妈打电话\n  - 问问她的血压\n- 周五：`周报`\n\n"
    "> 记得带上身份证和医保卡。\n\n| 项目 | 金额 |\n|---|---:|\n| 午饭 | 32 |\n| 打车 | 46 |\n\n"
    "```python\nprint('hello')\n```\n\n1. 第一步\n2. 第二步\n");

QList<std::pair<QString, QString>> conversation(int count)
{
    QList<std::pair<QString, QString>> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append({i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                     i % 2 ? kReply : QStringLiteral("第 %1 个问题：下周有什么安排？").arg(i)});
    return rows;
}

double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// What the process holds once the engine's garbage and the objects left for deletion are gone
// and the heap has given its free pages back, as the program does after a burst: a reading that
// the earlier case's leftovers do not move.
double heldMB(QQmlEngine &engine)
{
    engine.collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MemoryTrim::releaseFreeMemory();
    return residentMB();
}

// The application's main window with its chat column open, with a watchdog probing the GUI
// thread every few milliseconds through its own state steps.
class Scene
{
public:
    // A data folder and defaults of its own, as every test's.
    TestEnvironment environment;

    Scene()
    {
        // A store on disk, as the program's: one in memory keeps every text it saved, and the
        // pages its drafts were written over, in the process.
        QString error;
        auto container = AppContainer::make(
            [this](QString *why) { return DataStore::open(environment.path(QStringLiteral("chat.store")), why); }, &error);
        if (!container)
            qFatal("chat scene: no container: %s", qPrintable(error));
        InMemoryAppTest::chooseService(container->settings(), model.baseURL());
        container->preferences().setAiConsent(true);
        container->preferences().setOnboarded(true);
        InMemoryAppTest::putTodaysBrief(*container);
        app = std::make_unique<OndravaApplication>(std::move(container), nullptr);
        window = app->mainWindow();
        QElapsedTimer waited;
        waited.start();
        while ((!window || !app->hasVisibleMainWindow()) && waited.elapsed() < 20000)
            turn();
        if (!window || !app->hasVisibleMainWindow())
            qFatal("chat scene: the main window did not come up");
        app->commands().toggleChat();
        while (!(composer = shown(window->contentItem(), QStringLiteral("问点什么，或让我帮你做点什么"))) && waited.elapsed() < 20000)
            turn();
        if (!composer)
            qFatal("chat scene: no composer");

        prober.start();
        ticker = new QTimer;
        ticker->setInterval(2);
        ticker->setTimerType(Qt::PreciseTimer);
        ticker->moveToThread(&prober);
        QMetaObject::invokeMethod(ticker, qOverload<>(&QTimer::start), Qt::QueuedConnection);
        busyTicker.setInterval(1);
        busyTicker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&busyTicker, &QTimer::timeout, [this] {
            const qint64 now = ThreadCpuTimer::nowNs();
            if (TurnTrace::instance().on())
                TurnTrace::instance().turn(now - lastCpu, app->engine().incubationController()->incubatingObjectCount());
            busiest = std::max(busiest, now - lastCpu);
            const qint64 wall = clock().nsecsElapsed();
            turns.push_back({wall - lastWall, now - lastCpu});
            lastCpu = now;
            lastWall = wall;
        });
        busyTicker.start();
        pump(300);
    }

    ~Scene()
    {
        dropWatchdog();
        // A timer is stopped on its own thread; once that thread has ended it can go from here.
        QMetaObject::invokeMethod(ticker, &QTimer::stop, Qt::BlockingQueuedConnection);
        prober.quit();
        prober.wait();
        delete ticker;
        if (window)
            window->close();
        app.reset();
        collect();
    }

    // A new watchdog, so the worst block counts from now on. It answers the prober's ticks on
    // the prober thread; the probes the GUI thread hands back queue there too.
    void probe()
    {
        dropWatchdog();
        dog = std::make_unique<ChatHangWatchdog>(ring, [](const QString &) {}, [] { return double(clock().nsecsElapsed()) / 1e9; });
        dog->moveToThread(&prober);
        QObject::connect(ticker, &QTimer::timeout, dog.get(), &ChatHangWatchdog::check, Qt::QueuedConnection);
        lastCpu = ThreadCpuTimer::nowNs();
        lastWall = clock().nsecsElapsed();
        busiest = 0;
        turns.clear();
    }
    double worstMs() const { return dog ? dog->worstRoundTrip() * 1000 : 0; }

    // No tick reaches the watchdog any more once the ticks and answers already queued for it
    // have run on the prober thread; then it goes from here, where later answers find it gone.
    void dropWatchdog()
    {
        if (!dog)
            return;
        QObject::disconnect(ticker, nullptr, dog.get(), nullptr);
        QMetaObject::invokeMethod(dog.get(), [] {}, Qt::BlockingQueuedConnection);
        dog.reset();
    }
    // The most CPU time the GUI thread itself spent between two turns of a 1 ms timer since
    // the last probe: the work that held it, whatever else the machine was doing.
    double busyMs() const { return double(busiest) / 1e6; }
    // The 99th percentile over the turns of the 1 ms timer since the last probe: of the time
    // between two of its ticks (the loop's own block, wall clock), and of the GUI thread's CPU in
    // them. One turn in a hundred may be worse; a stall the user feels on every delta is not.
    double p99BlockMs() const { return percentile(&Turn::wallNs); }
    double p99BusyMs() const { return percentile(&Turn::cpuNs); }

    static QElapsedTimer &clock()
    {
        static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
        return timer;
    }

    static void pump(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            turn();
        collect();
    }

    // One turn of the loop, sleeping until something is due (the 1 ms ticker at the latest), as
    // the application's loop waits for the network. A loop that spun took a core from the render
    // thread and the rasteriser's threads, and the scheduler took it back from the GUI thread
    // for milliseconds at a time: stalls that were the bench's own.
    static void turn() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

    // Without a running event loop, objects left for later deletion (delegates that scrolled
    // away) are freed only on request.
    static void collect() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The first drawn item named `name`: hidden pages may hold another.
    static QQuickItem *shown(QQuickItem *item, const QString &name)
    {
        if (!item || !item->isVisible())
            return nullptr;
        if (item->objectName() == name && item->width() > 0 && item->height() > 0)
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = shown(child, name))
                return found;
        return nullptr;
    }

    // The item showing `text` as a finished reply.
    QQuickItem *findReply(QQuickItem *item, const QString &text) const
    {
        if (!item)
            return nullptr;
        if (item->objectName() == u"reply-text" && item->property("text").toString().size() == text.size())
            return item;
        for (QQuickItem *child : item->childItems())
            if (auto *hit = findReply(child, text))
                return hit;
        return nullptr;
    }

    // A conversation of these rows in the store, opened as the history opens one.
    qint64 storeConversation(const QList<std::pair<QString, QString>> &rows)
    {
        ConversationCore &core = app->container().store().conversations();
        const auto conversation = core.createConversation(QStringLiteral("很长的对话"));
        if (!conversation)
            qFatal("chat scene: no conversation");
        for (const auto &[role, content] : rows) {
            StoredMessage message;
            message.conversationId = *conversation;
            message.setKind(role == u"user" ? MessageRole::user : MessageRole::assistant);
            message.content = content;
            if (!core.append(message))
                qFatal("chat scene: a message was not stored");
        }
        return *conversation;
    }

    // Sends `question`, as the composer does, answered by `reply` streamed in `deltas` bursts
    // at 200 a second (one burst every 5 ms), and waits until the model is asked.
    void ask(const QString &question, const QString &reply, int deltas)
    {
        const int asked = model.streams();
        model.setReply(reply, std::max<qsizetype>(1, reply.size() / std::max(1, deltas) + 1));
        vm().send(question);
        waitForRequest(asked);
    }
    void waitForRequest(int asked)
    {
        QElapsedTimer waited;
        waited.start();
        while (model.streams() == asked && waited.elapsed() < 10000)
            turn();
        if (model.streams() == asked)
            qFatal("chat scene: the model was never asked");
    }
    // The reply streams in until the service has sent all of it.
    void stream()
    {
        while (!model.sent())
            turn();
    }

    // The reply ends: the view model stores it, which takes the streamed row's place.
    void finish()
    {
        QElapsedTimer waited;
        waited.start();
        while (vm().busy() && waited.elapsed() < 120000)
            turn();
        if (vm().busy())
            qFatal("chat scene: the reply was never stored");
    }

    ChatLogRing ring;
    std::unique_ptr<ChatHangWatchdog> dog;
    QThread prober;
    QTimer *ticker = nullptr;
    QTimer busyTicker;
    qint64 lastCpu = 0;
    qint64 lastWall = 0;
    qint64 busiest = 0;
    struct Turn
    {
        qint64 wallNs;
        qint64 cpuNs;
    };
    std::vector<Turn> turns;
    double percentile(qint64 Turn::*field) const
    {
        if (turns.empty())
            return 0;
        std::vector<qint64> values;
        values.reserve(turns.size());
        for (const Turn &t : turns)
            values.push_back(t.*field);
        const auto at = values.begin() + qsizetype(double(values.size() - 1) * 0.99);
        std::nth_element(values.begin(), at, values.end());
        return double(*at) / 1e6;
    }
    BenchModelService model;
    std::unique_ptr<OndravaApplication> app;
    QQuickWindow *window = nullptr;
    QQuickItem *composer = nullptr;

    ChatViewModel &vm() const { return app->chatViewModel(); }
};

void BM_OpenAndScrollFiveThousand(benchmark::State &state)
{
    for (auto _ : state) {
        Scene scene;
        // What the machine itself allows, to judge the blocks below against.
        scene.probe();
        Scene::pump(1000);
        const double idleGap = scene.worstMs();
        const double idleBusy = scene.busyMs();
        const qint64 stored = scene.storeConversation(conversation(5000));
        QElapsedTimer phase;
        scene.probe();
        phase.start();
        scene.vm().open(stored);
        QCoreApplication::processEvents();
        const double openMs = double(phase.elapsed());
        Scene::pump(100);
        const double worstOpen = scene.worstMs();
        const double busyOpen = scene.busyMs();
        scene.probe();
        auto *list = qobject_cast<QQuickItem *>(Scene::shown(scene.window->contentItem(), QStringLiteral("chat-list")));
        // Scrolled by the user, the view no longer follows the newest row.
        Scene::shown(scene.window->contentItem(), QStringLiteral("chat-screen"))->setProperty("follow", false);
        // Scroll the shown page up and down, then page back through the earlier messages.
        auto sweep = [&] {
            const double height = list->property("contentHeight").toDouble();
            for (double y = height; y > 0; y -= 300) {
                list->setProperty("contentY", y);
                Scene::pump(2);
            }
            for (double y = 0; y < height; y += 300) {
                list->setProperty("contentY", y);
                Scene::pump(2);
            }
        };
        phase.restart();
        sweep();
        const double scrollMs = double(phase.elapsed());
        const double worstScroll = scene.worstMs();
        const double busyScroll = scene.busyMs();
        scene.probe();
        phase.restart();
        int pages = 0;
        // As the user pages: up to the top of what is shown, then "earlier" as its tap does it,
        // which stops following the newest row and keeps the view on the row that was first
        // while the page comes in above it. (The model paged alone, after the sweep ended at the
        // bottom, left the view following: it went back to the newest row after every page.)
        QQuickItem *screen = Scene::shown(scene.window->contentItem(), QStringLiteral("chat-screen"));
        while (scene.vm().messageModel()->hidden() > 0 && pages < int(state.range(0))) {
            list->setProperty("contentY", list->property("originY").toDouble());
            Scene::pump(5);
            if (!QMetaObject::invokeMethod(screen, "showEarlier"))
                qFatal("chat screen has no showEarlier()");
            Scene::pump(5);
            ++pages;
        }
        const double pagingMs = double(phase.elapsed());
        Scene::pump(100);
        state.counters["idle_gap_ms"] = idleGap;
        state.counters["busy_idle_ms"] = idleBusy;
        state.counters["open_ms"] = openMs;
        state.counters["scroll_ms"] = scrollMs;
        state.counters["worst_scroll_block_ms"] = worstScroll;
        state.counters["pages"] = pages;
        state.counters["paging_ms"] = pagingMs;
        state.counters["worst_open_block_ms"] = worstOpen;
        state.counters["worst_paging_block_ms"] = scene.worstMs();
        state.counters["busy_open_ms"] = busyOpen;
        state.counters["busy_scroll_ms"] = busyScroll;
        state.counters["busy_paging_ms"] = scene.busyMs();
    }
}
BENCHMARK(BM_OpenAndScrollFiveThousand)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StreamAt200DeltasPerSecond(benchmark::State &state)
{
    for (auto _ : state) {
        Scene scene;
        scene.vm().open(scene.storeConversation(conversation(200)));
        Scene::pump(300);
        QString reply;
        while (reply.size() < 3000)
            reply += kReply;
        scene.probe();
        scene.ask(QStringLiteral("下周有什么安排？"), reply, 600); // three seconds
        scene.stream();
        const double worstStream = scene.worstMs();
        const double busyStream = scene.busyMs();
        scene.probe();
        scene.finish();
        Scene::pump(100);
        state.counters["worst_stream_block_ms"] = worstStream;
        state.counters["worst_finish_block_ms"] = scene.worstMs();
        state.counters["busy_stream_ms"] = busyStream;
        state.counters["busy_finish_ms"] = scene.busyMs();
    }
}
BENCHMARK(BM_StreamAt200DeltasPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MemoryAfterThousandReplies(benchmark::State &state)
{
    for (auto _ : state) {
        Scene scene;
        double afterTen = 0;
        for (int i = 0; i < 1000; ++i) {
            scene.ask(QStringLiteral("问题 %1").arg(i), kReply, 30);
            scene.stream();
            scene.finish();
            QCoreApplication::processEvents();
            Scene::collect();
            if (i == 9) {
                Scene::pump(200);
                afterTen = residentMB();
                scene.probe();
            }
        }
        Scene::pump(200);
        state.counters["rss_after_10_mb"] = afterTen;
        state.counters["rss_growth_mb"] = residentMB() - afterTen;
        state.counters["worst_block_ms"] = scene.worstMs();
    }
}
BENCHMARK(BM_MemoryAfterThousandReplies)->Iterations(1)->Unit(benchmark::kMillisecond);

// Replies of about 10 KB of the families that can freeze a window laying out Markdown.
std::vector<std::pair<std::string, QString>> hostileReplies()
{
    constexpr qsizetype size = 10 * 1024;
    auto fill = [](const QString &unit) {
        QString text;
        while (text.size() < size)
            text += unit;
        return text.left(size);
    };
    QString wide, wideDelimiter, wideRow;
    for (int i = 0; i < 300; ++i) {
        wide += QStringLiteral("|h");
        wideDelimiter += QStringLiteral("|-");
        wideRow += QStringLiteral("|c");
    }
    QString wideTable = wide + u'\n' + wideDelimiter + u'\n';
    while (wideTable.size() < size)
        wideTable += wideRow + u'\n';
    QString tallTable = QStringLiteral("| 项目 | 金额 | 备注 |\n|---|---:|---|\n");
    while (tallTable.size() < size)
        tallTable += QStringLiteral("| 午饭 | 32 | **好吃** |\n");
    return {
        {"strong_openers", fill(QStringLiteral("**a"))},
        {"mixed_marks", fill(QStringLiteral("_*"))},
        {"rule_of_three", fill(QStringLiteral("a**b c* "))},
        {"raw_html_div", fill(QStringLiteral("<div>"))},
        {"raw_html_nested", fill(QStringLiteral("<b><i><a href='x'>"))},
        {"long_cjk_line", QString(size, QChar(0x957f))},
        {"long_word_line", fill(QStringLiteral("word "))},
        {"wide_table_300", wideTable},
        {"tall_table", tallTable},
        {"nested_brackets", fill(QStringLiteral("[")).left(size / 2) + fill(QStringLiteral("](x)")).left(size / 2)},
        {"open_links", fill(QStringLiteral("[a]("))},
        {"links", fill(QStringLiteral("[链接](https://example.org/a_b) "))},
        {"backticks", fill(QStringLiteral("`a``b```c"))},
        {"stars_only", QString(size, u'*')},
        {"deep_list", fill(QStringLiteral("- a\n  - b\n    - c\n"))},
        {"code_block", QStringLiteral("```\n") + fill(QStringLiteral("let x = 1; // **not bold**\n"))},
    };
}

// Replies of 200 KB of the families that can hold a real window for seconds: one word
// without a space, Chinese without a line break, bare web addresses, brackets nested deep.
std::vector<std::pair<std::string, QString>> largeHostileReplies()
{
    constexpr qsizetype size = 200 * 1024;
    auto fill = [](const QString &unit) {
        QString text;
        while (text.size() < size)
            text += unit;
        return text.left(size);
    };
    return {
        {"long_latin_run_200k", fill(QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"))},
        {"long_cjk_run_200k", fill(QStringLiteral("今天的安排已经记下了明天上午九点提醒你去医院复查记得带上医保卡和之前的检查报告"))},
        {"bare_addresses_200k", fill(QStringLiteral("https://example.org/path/to/page?id=123&q=a_b "))},
        {"nested_brackets_200k", fill(QStringLiteral("[(")).left(size / 2) + fill(QStringLiteral(")]")).left(size / 2)},
    };
}

// One code block of 1 MB: lines of a few dozen characters.
QString codeMegabyte()
{
    QString text = QStringLiteral("```cpp\n");
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += QStringLiteral("    const auto value%1 = compute(items[%1], \"**not bold**\", 0x%1);\n").arg(i);
    return text + QStringLiteral("```\n");
}

// A plain reply of 1 MB: paragraphs of a few hundred characters, the odd list and bold word.
QString plainMegabyte()
{
    const QString sentence = QStringLiteral("今天的安排已经记下了，明天上午九点提醒你去医院复查，记得带上医保卡和之前的检查报告。");
    const QString english = QStringLiteral("The follow-up is at nine; bring the insurance card and last month's report. ");
    QString text;
    for (int p = 0; text.size() < 1024 * 1024; ++p) {
        for (int i = 0; i < 8; ++i)
            text += i % 3 == 2 ? english : sentence;
        if (p % 10 == 3)
            text += QStringLiteral("**重点**：别忘了。\n\n- 第一项\n- 第二项\n");
        text += QStringLiteral("\n\n");
    }
    return text.left(1024 * 1024);
}

// Text without a single line break, `size` characters: words and Chinese sentences run on.
QString unbrokenText(qsizetype size)
{
    const QString unit = QStringLiteral("今天的安排已经记下了，明天上午九点提醒你去医院复查。The follow-up is at nine, bring the card. ");
    QString text;
    text.reserve(size + unit.size());
    while (text.size() < size)
        text += unit;
    return text.left(size);
}

// A table of `rows` body rows of three columns, or of rows up to 1 MB when `rows` is 0.
QString tableReply(int rows)
{
    QString text = QStringLiteral("| 项目 | 金额 | 备注 |\n|---|---:|---|\n");
    for (int i = 0; rows > 0 ? i < rows : text.size() < 1024 * 1024; ++i)
        text += QStringLiteral("| 午饭 %1 | %2 | **好吃** 又便宜 |\n").arg(i).arg(i % 97);
    return text;
}

// A blockquote staircase: line i opened by i `>`, about 2 MB over 2,000 lines.
QString quoteStaircase()
{
    QString text;
    for (int i = 1; i <= 2000; ++i)
        text += QString(i, u'>') + QStringLiteral(" 第 %1 层\n").arg(i);
    return text;
}

// Streams one reply into a scene that has sat idle, and measures what the user would feel:
// the GUI thread's worst block while it streams and while the row settles, the time from the
// last delta until the finished row is laid out and drawn, and the memory the reply added.
void runReply(benchmark::State &state, const QString &reply, int deltas)
{
    for (auto _ : state) {
        Scene scene;
        int frames = 0;
        QObject::connect(scene.window, &QQuickWindow::frameSwapped, [&] { ++frames; });
        scene.vm().open(scene.storeConversation(conversation(20)));
        Scene::pump(500);
        scene.probe();
        Scene::pump(1000);
        const double idleGap = scene.worstMs();
        const double idleBusy = scene.busyMs();
        const double before = heldMB(scene.app->engine());
        // The most the process took at any moment of the reply, read every 50 ms.
        double peak = before;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentMB()); });
        sampler.start(50);

        scene.probe();
        if (TurnTrace::instance().on())
            fprintf(stderr, "stream begins\n");
        scene.ask(QStringLiteral("写一段"), reply, deltas);
        scene.stream();
        if (TurnTrace::instance().on())
            fprintf(stderr, "stream ends\n");
        const double worstStream = scene.worstMs();
        const double busyStream = scene.busyMs();
        const double p99Stream = scene.p99BlockMs();
        const double p99BusyStream = scene.p99BusyMs();

        scene.probe();
        QElapsedTimer settle;
        settle.start();
        scene.finish();
        const int framesBefore = frames;
        QQuickItem *shown = nullptr;
        while (settle.elapsed() < 20000) {
            Scene::turn();
            shown = scene.findReply(scene.window->contentItem(), reply);
            // Shown once its rows are all laid out and a frame has drawn them.
            const auto *document = shown ? qobject_cast<MarkdownDocument *>(shown->property("shown").value<QObject *>()) : nullptr;
            if (shown && shown->height() > 0 && document && document->settled() && frames > framesBefore)
                break;
        }
        const double shownMs = double(settle.elapsed());
        Scene::pump(500);
        const double worstSettle = scene.worstMs();
        const double busySettle = scene.busyMs();
        sampler.stop();
        const double after = residentMB();
        peak = std::max(peak, after);
        const double held = heldMB(scene.app->engine());

        state.counters["idle_gap_ms"] = idleGap;
        state.counters["worst_stream_block_ms"] = worstStream;
        state.counters["p99_stream_block_ms"] = p99Stream;
        state.counters["p99_stream_busy_ms"] = p99BusyStream;
        state.counters["worst_settle_block_ms"] = worstSettle;
        state.counters["last_delta_to_shown_ms"] = shownMs;
        state.counters["rss_added_mb"] = after - before;
        state.counters["rss_peak_added_mb"] = peak - before;
        state.counters["rss_held_mb"] = held - before;
        state.counters["deltas"] = deltas;
        state.counters["busy_idle_ms"] = idleBusy;
        state.counters["busy_stream_ms"] = busyStream;
        state.counters["busy_settle_ms"] = busySettle;
    }
}

// What keeps the newest row from the user's sight, or nothing: its end shows in the list, and a
// built row of its text lies in view.
QString newestInView(QQuickItem *list)
{
    if (!list)
        return QStringLiteral("no list");
    QQuickItem *newest = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, newest),
                              Q_ARG(int, list->property("count").toInt() - 1));
    if (!newest)
        return QStringLiteral("the newest row is not made");
    const qreal bottom = newest->mapToItem(list, QPointF()).y() + newest->height();
    if (bottom > list->height() + 1 || bottom < 1)
        return QStringLiteral("the newest row ends at %1 of %2").arg(bottom).arg(list->height());
    std::function<bool(QQuickItem *)> drawn = [&](QQuickItem *item) {
        if (!item->isVisible())
            return false;
        if (item->objectName() == u"markdown-row" && item->property("built").toBool()) {
            const qreal y = item->mapToItem(list, QPointF()).y();
            if (y < list->height() && y + item->height() > 0)
                return true;
        }
        const QList<QQuickItem *> children = item->childItems();
        return std::any_of(children.begin(), children.end(), drawn);
    };
    return drawn(newest) ? QString() : QStringLiteral("none of the newest reply's text shows");
}

// A hundred turns typed into the composer, each answered by a reply streamed as fast as the
// loop turns: the worst block, and the turns after which the newest reply was not in view once
// the view came to rest.
void BM_HundredTurnsThroughTheComposer(benchmark::State &state)
{
    for (auto _ : state) {
        Scene scene;
        Scene::pump(300);
        scene.probe();
        Scene::pump(1000);
        const double idleGap = scene.worstMs();
        const double before = heldMB(scene.app->engine());
        QQuickItem *field = scene.composer;
        int outOfView = 0;
        QString firstFault;
        scene.probe();
        for (int turn = 0; turn < 100; ++turn) {
            QString reply = kReply;
            if (turn % 3 == 1)
                reply += QStringLiteral("一段比较长的文字，讲清楚这件事的来龙去脉。").repeated(40);
            const int asked = scene.model.streams();
            scene.model.setReply(reply, reply.size() / 30 + 1);
            field->forceActiveFocus();
            field->setProperty("text", QStringLiteral("第 %1 个问题").arg(turn));
            QTest::keyClick(scene.window, Qt::Key_Return);
            scene.waitForRequest(asked);
            scene.stream();
            scene.finish();
            QElapsedTimer rest;
            rest.start();
            QString fault;
            auto *list = qobject_cast<QQuickItem *>(Scene::shown(scene.window->contentItem(), QStringLiteral("chat-list")));
            while (rest.elapsed() < 1000) {
                Scene::turn();
                fault = newestInView(list);
                if (fault.isEmpty() && list && !list->property("moving").toBool())
                    break;
            }
            if (!fault.isEmpty()) {
                ++outOfView;
                if (firstFault.isEmpty())
                    firstFault = QStringLiteral("turn %1: %2").arg(turn).arg(fault);
            }
        }
        Scene::pump(200);
        if (!firstFault.isEmpty())
            fprintf(stderr, "%s\n", qPrintable(firstFault));
        state.counters["idle_gap_ms"] = idleGap;
        state.counters["worst_block_ms"] = scene.worstMs();
        state.counters["busy_ms"] = scene.busyMs();
        state.counters["turns_newest_out_of_view"] = outOfView;
        state.counters["rss_added_mb"] = residentMB() - before;
        state.counters["rss_held_mb"] = heldMB(scene.app->engine()) - before;
    }
}

} // namespace

int main(int argc, char **argv)
{
    // A display of its own, so the bench's window is drawn as a user's is.
    std::optional<PrivateDisplay> display;
    if (qEnvironmentVariableIsEmpty("CHAT_BENCH_OFFSCREEN")) {
        display.emplace();
        if (display->name().isEmpty())
            qFatal("bench_chat needs Xvfb (or CHAT_BENCH_OFFSCREEN=1)");
        qputenv("DISPLAY", display->name().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // As the program's own start does.
    MemoryTrim::mergeFreedBlocksAtOnce();
    TracingApplication app(argc, argv);
    // Hang logs and settings go to throwaway folders, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    TestEnvironment::installProcessDefaults();
    // A warning of the screen's QML is a fault the figures would hide.
    WarningCollector warnings;
    for (const auto &[name, reply] : hostileReplies()) {
        // Deltas of about 40 characters, as a model streams them.
        benchmark::RegisterBenchmark(("BM_HostileReply/" + name).c_str(), [reply = reply](benchmark::State &state) {
            runReply(state, reply, int(reply.size() / 40));
        })->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    for (const auto &[name, reply] : largeHostileReplies()) {
        benchmark::RegisterBenchmark(("BM_HostileReply/" + name).c_str(), [reply = reply](benchmark::State &state) {
            runReply(state, reply, 1000);
        })->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_CodeBlockOneMegabyte", [](benchmark::State &state) {
        runReply(state, codeMegabyte(), 1024);
    })->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlainReplyOneMegabyte", [](benchmark::State &state) {
        runReply(state, plainMegabyte(), 1024);
    })->Iterations(1)->Unit(benchmark::kMillisecond);
    const std::pair<std::string, std::function<QString()>> large[] = {
        {"unbroken_1m", [] { return unbrokenText(1024 * 1024); }},
        {"unbroken_5m", [] { return unbrokenText(5 * 1024 * 1024); }},
        {"table_1m", [] { return tableReply(0); }},
        {"table_50k_rows", [] { return tableReply(50000); }},
        {"quote_staircase", [] { return quoteStaircase(); }},
        {"quote_line_10k", [] { return QString(10000, u'>') + QStringLiteral(" 引用的话"); }},
    };
    for (const auto &[name, make] : large) {
        benchmark::RegisterBenchmark(("BM_LargeReply/" + name).c_str(), [make = make](benchmark::State &state) {
            const QString reply = make();
            runReply(state, reply, std::max<int>(1, int(reply.size() / 1024)));
        })->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_HundredTurnsThroughTheComposer", BM_HundredTurnsThroughTheComposer)
        ->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const QStringList seen = warnings.warnings();
    for (const QString &warning : seen)
        fprintf(stderr, "warning: %s\n", qPrintable(warning));
    return seen.isEmpty() ? 0 : 1;
}
