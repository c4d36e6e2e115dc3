// Start-up and idle cost of the program against a bare Qt Quick window with one label, each
// started in turn under one X display and one private session bus, with a fresh home folder
// per start, on a virtual display of its own:
//   - time from the start of the process until its main window is mapped (goal ≤ 1.2× bare),
//   - the longest the window took to answer a ping (_NET_WM_PING every 10 ms) in the 3 s after
//     it was mapped, as a desktop sees a window stall (goal ≤ 50 ms),
//   - resident memory 5 s after the start (goal ≤ 1.3× bare),
//   - with --idle SECONDS, the CPU time the focused window then uses while nothing happens
//     (goal ≤ 2× bare). The 60 s idle run is not part of `make test`.
// With --trace, each start prints the monotonic clock (CLOCK_MONOTONIC, as perf -k and Qt
// use) at the fork and at the map, and the program's standard error is kept, so that a
// profile or the program's own prints can be cut to that interval.
// With --warm, each program keeps its cache folder from a first start that is not counted, as a
// user's second start finds it (the shaders its renderer compiled).
// Usage: bench_startup [--runs N] [--idle SECONDS] [--renderer software|default] [--warm] [--trace]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Sample
{
    double mapMs = 0;
    double afterMapWaitMs = 0;
    double residentMB = 0;
    double idleCpuPercent = 0;
};

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Resident memory of a process in MB, from /proc.
double residentMB(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// User and system CPU time of a process (all its threads) in seconds.
double cpuSeconds(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which may hold spaces, closed by the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the whole line, 12 and 13 here.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

void stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        QThread::msleep(100);
    }
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

class Display
{
public:
    ~Display()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        if (m_server) {
            m_server->terminate();
            m_server->waitForFinished(3000);
        }
    }

    // A virtual display of our own, so that no window reaches the user's desktop.
    bool open(QString *error)
    {
        {
            int number = 90;
            while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
                   || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                ++number;
            m_name = QStringLiteral(":%1").arg(number);
            m_server = std::make_unique<QProcess>();
            m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_server->start(QStringLiteral("Xvfb"), {m_name, QStringLiteral("-screen"), QStringLiteral("0"),
                                                     QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                                                     QStringLiteral("tcp")});
            if (!m_server->waitForStarted(5000)) {
                *error = QStringLiteral("Xvfb could not be started: ") + m_server->errorString();
                return false;
            }
            for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); ++i)
                QThread::msleep(50);
        }
        for (int i = 0; i < 50; ++i) {
            m_connection = xcb_connect(qPrintable(m_name), nullptr);
            if (!xcb_connection_has_error(m_connection))
                break;
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            QThread::msleep(100);
        }
        if (!m_connection) {
            *error = QStringLiteral("no X display at ") + m_name;
            return false;
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // Structure too: Qt sends a ping's answer to the root window for those who select it.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        return true;
    }

    QString name() const { return m_name; }

    void drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            free(event);
    }

    // Waits for the first top-level window of a usable size to be mapped; gives it the focus.
    std::optional<xcb_window_t> waitForMainWindow(int timeoutMs, pid_t child)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&fd, 1, 20);
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                std::optional<xcb_window_t> mapped;
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                    if (!map->override_redirect)
                        mapped = map->window;
                }
                free(event);
                if (mapped && isLarge(*mapped)) {
                    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, *mapped, XCB_CURRENT_TIME);
                    xcb_flush(m_connection);
                    return mapped;
                }
            }
            if (waitpid(child, nullptr, WNOHANG) == child)
                return std::nullopt;
        }
        return std::nullopt;
    }

    // The longest the window took to answer a ping (_NET_WM_PING, sent 10 ms after the last
    // answer, as a desktop asks whether a window still answers: its interface thread replies)
    // in the first `ms` after it was mapped.
    double longestPingWait(xcb_window_t window, int ms)
    {
        const xcb_atom_t protocols = atom("WM_PROTOCOLS");
        const xcb_atom_t ping = atom("_NET_WM_PING");
        QElapsedTimer clock;
        clock.start();
        double worst = 0;
        for (uint32_t serial = 1; clock.elapsed() < ms; ++serial) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window;
            event.type = protocols;
            event.data.data32[0] = ping;
            event.data.data32[1] = serial; // in the timestamp's place: which ping an answer is for
            event.data.data32[2] = window;
            xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
            xcb_flush(m_connection);
            const qint64 sent = clock.nsecsElapsed();
            bool answered = false;
            while (!answered && clock.elapsed() < qint64(ms) + 10000) {
                pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                ::poll(&fd, 1, 2);
                while (xcb_generic_event_t *got = xcb_poll_for_event(m_connection)) {
                    if ((got->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                        const auto *reply = reinterpret_cast<xcb_client_message_event_t *>(got);
                        answered = answered
                            || (reply->type == protocols && reply->data.data32[0] == ping && reply->data.data32[1] == serial);
                    }
                    free(got);
                }
            }
            // Unanswered for 10 s: that wait is the figure, far past any goal.
            if (!answered)
                return double(clock.nsecsElapsed() - sent) / 1e6;
            worst = std::max(worst, double(clock.nsecsElapsed() - sent) / 1e6);
            QThread::msleep(10);
        }
        return worst;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t out = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return out;
    }

    bool isLarge(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        const bool large = geometry && geometry->width >= 200 && geometry->height >= 150;
        free(geometry);
        return large;
    }

    QString m_name;
    std::unique_ptr<QProcess> m_server;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
};

struct Options
{
    int runs = 5;
    int idleSeconds = 0;
    QString renderer = QStringLiteral("software");
    // Each program's cache folder (its shaders compiled once, Qt's and the GL driver's) kept from
    // a first start not counted, as a user's second start finds it; by default a fresh one.
    bool warm = false;
    QHash<QString, QString> caches;
    bool trace = false;
};

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

std::optional<Sample> measure(Display &display, const QString &program, const QString &bus, const Options &options)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), options.caches.value(program, home.filePath(QStringLiteral("cache"))));
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    if (options.renderer == QLatin1String("software"))
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    QList<QByteArray> entries;
    for (const QString &entry : env.toStringList())
        entries << entry.toLocal8Bit();
    std::vector<char *> envp;
    for (QByteArray &entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const QByteArray path = program.toLocal8Bit();

    display.drain();
    QElapsedTimer clock;
    clock.start();
    const double forkedAt = monotonicSeconds();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        if (!options.trace)
            dup2(null, 2);
        char *argv[] = {const_cast<char *>(path.constData()), nullptr};
        execve(path.constData(), argv, envp.data());
        _exit(127);
    }
    const auto window = display.waitForMainWindow(30000, pid);
    Sample sample;
    sample.mapMs = double(clock.nsecsElapsed()) / 1e6;
    if (options.trace)
        std::fprintf(stderr, "trace pid %d: forked %.6f mapped %.6f\n", int(pid), forkedAt, monotonicSeconds());
    if (!window) {
        stop(pid);
        return std::nullopt;
    }
    sample.afterMapWaitMs = display.longestPingWait(*window, 3000);
    while (clock.elapsed() < 5000)
        QThread::msleep(20);
    sample.residentMB = residentMB(pid);
    if (options.idleSeconds > 0) {
        const double before = cpuSeconds(pid);
        QElapsedTimer idle;
        idle.start();
        QThread::sleep(unsigned(options.idleSeconds));
        sample.idleCpuPercent = 100.0 * (cpuSeconds(pid) - before) / (double(idle.nsecsElapsed()) / 1e9);
    }
    stop(pid);
    return sample;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--trace"))
            options.trace = true;
        else if (args[i] == QLatin1String("--warm"))
            options.warm = true;
        else if (i + 1 == args.size())
            break;
        else if (args[i] == QLatin1String("--runs"))
            options.runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--idle"))
            options.idleSeconds = std::max(0, args[++i].toInt());
        else if (args[i] == QLatin1String("--renderer"))
            options.renderer = args[++i];
    }
    const QString dir = QCoreApplication::applicationDirPath();
    const QString bare = dir + QStringLiteral("/startup_bare_window");
    const QString ondrava = dir + QStringLiteral("/ondrava");

    Display display;
    QString error;
    if (!display.open(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QProcess busDaemon;
    busDaemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
    if (!busDaemon.waitForStarted(5000) || !busDaemon.waitForReadyRead(5000)) {
        std::fprintf(stderr, "no private session bus: %s\n", qPrintable(busDaemon.errorString()));
        return 1;
    }
    const QString bus = QString::fromLocal8Bit(busDaemon.readLine()).trimmed();

    std::printf("display %s, renderer %s%s, %d runs each%s\n", qPrintable(display.name()), qPrintable(options.renderer),
                options.warm ? ", warm caches" : "", options.runs, options.idleSeconds ? qPrintable(QStringLiteral(", idle %1 s").arg(options.idleSeconds)) : "");
    QTemporaryDir warmCaches;
    if (options.warm) {
        for (const QString &program : {bare, ondrava}) {
            options.caches.insert(program, warmCaches.filePath(QFileInfo(program).fileName()));
            if (!measure(display, program, bus, options)) {
                std::fprintf(stderr, "%s: no window was mapped\n", qPrintable(program));
                return 1;
            }
        }
    }
    QList<Sample> bareSamples, appSamples;
    // Alternating, so that a slow moment of the machine falls on both sides.
    for (int run = 0; run < options.runs; ++run) {
        for (const QString &program : {bare, ondrava}) {
            const auto sample = measure(display, program, bus, options);
            const bool isBare = program == bare;
            if (!sample) {
                std::fprintf(stderr, "%s: no window was mapped\n", qPrintable(program));
                return 1;
            }
            (isBare ? bareSamples : appSamples) << *sample;
            std::printf("%-8s run %d: mapped after %7.1f ms, its longest wait %6.1f ms in the 3 s after, %6.1f MB resident at 5 s",
                        isBare ? "bare" : "ondrava", run + 1, sample->mapMs, sample->afterMapWaitMs, sample->residentMB);
            if (options.idleSeconds)
                std::printf(", idle CPU %5.1f %%", sample->idleCpuPercent);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    auto column = [](const QList<Sample> &samples, double Sample::*field) {
        QList<double> values;
        for (const Sample &s : samples)
            values << s.*field;
        return median(values);
    };
    auto report = [&](const char *what, double Sample::*field, double goal, const char *unit) {
        const double b = column(bareSamples, field), a = column(appSamples, field);
        // Idle CPU of a bare window may round to nothing: a tenth of a percent is the floor.
        const double ratio = a / std::max(b, field == &Sample::idleCpuPercent ? 0.1 : 1e-9);
        std::printf("%-22s bare %8.1f %s  ondrava %8.1f %s  ratio %5.2f  (goal ≤ %.1f: %s)\n", what, b, unit, a, unit,
                    ratio, goal, ratio <= goal ? "met" : "NOT met");
    };
    std::printf("medians:\n");
    report("time to mapped window", &Sample::mapMs, 1.2, "ms");
    report("resident at 5 s", &Sample::residentMB, 1.3, "MB");
    const double wait = column(appSamples, &Sample::afterMapWaitMs);
    std::printf("%-22s bare %8.1f ms  ondrava %8.1f ms  (goal ≤ 50 ms: %s)\n", "longest wait after map",
                column(bareSamples, &Sample::afterMapWaitMs), wait, wait <= 50 ? "met" : "NOT met");
    if (options.idleSeconds)
        report("idle CPU", &Sample::idleCpuPercent, 2.0, "% ");
    busDaemon.terminate();
    busDaemon.waitForFinished(3000);
    return 0;
}
