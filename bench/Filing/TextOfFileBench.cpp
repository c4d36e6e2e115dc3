// A 4-page image-only PDF recognised end to end (pages drawn, Tesseract chi_sim+eng): the time
// per page, whether the recognition data is loaded once per worker, and the GUI thread's
// longest gap while the text is read off it (goal: 16 ms), beside an idle loop of the same length.
#include "GuiGap.h"
#include "TextOfFile.h"
#include "TextRecognizer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <qcorotask.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int kPages = 4;

// Counts the engines loaded from the outside: each one reads the Chinese model file once, so
// the opens of that file in the folders where Tesseract looks are the engines made.
class ModelFileOpens
{
public:
    static constexpr const char *file = "chi_sim.traineddata";

    ModelFileOpens() : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        QStringList folders{QStringLiteral("/usr/share/tesseract-ocr/5/tessdata"),
                            QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata"), QStringLiteral("/usr/share/tessdata"),
                            QStringLiteral("/usr/local/share/tessdata")};
        if (const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX"); !prefix.isEmpty())
            folders.prepend(prefix);
        for (const QString &folder : std::as_const(folders)) {
            if (m_fd >= 0 && QFileInfo::exists(QDir(folder).filePath(QLatin1String(file)))
                && inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN) >= 0)
                m_watching = true;
        }
    }
    ~ModelFileOpens()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ModelFileOpens(const ModelFileOpens &) = delete;
    ModelFileOpens &operator=(const ModelFileOpens &) = delete;

    // The opens since the last call; -1 when no model file could be watched.
    int take()
    {
        if (!m_watching)
            return -1;
        int opens = 0;
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && std::strcmp(event->name, file) == 0)
                    ++opens;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return opens;
    }

private:
    int m_fd;
    bool m_watching = false;
};

QString writeScannedPdf(const QTemporaryDir &dir)
{
    QString family;
    for (const QString &f : QFontDatabase::families()) {
        if (f.startsWith(u"Noto Sans CJK SC"))
            family = f;
    }
    const QString path = dir.filePath("scan.pdf");
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(150);
    QPainter painter(&writer);
    for (int page = 0; page < kPages; ++page) {
        if (page > 0)
            writer.newPage();
        // Each page is one picture: a scan has no text layer.
        QImage scan(1240, 1754, QImage::Format_RGB32);
        scan.fill(Qt::white);
        QPainter p(&scan);
        QFont font(family);
        font.setPixelSize(34);
        p.setFont(font);
        for (int line = 0; line < 30; ++line)
            p.drawText(80, 120 + line * 52,
                       QStringLiteral("第%1页 第%2行 保险单号 PICC-2024-%3 被保险人 张三 保险期间 2024年1月1日")
                           .arg(page + 1)
                           .arg(line + 1)
                           .arg(100000 + line));
        p.end();
        painter.drawImage(QRect(0, 0, writer.width(), writer.height()), scan);
    }
    return path;
}

void BM_ScannedPdfFourPages(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeScannedPdf(dir);
    auto recognizer = makeTextRecognizer();
    ModelFileOpens engines;
    GuiGaps worst;
    qsizetype characters = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        const GuiGaps gaps = worstGuiGaps(
            [&] { characters = QCoro::waitFor(TextOfFile::textOfFile(path, recognizer)).size(); });
        worst = worse(worst, gaps);
    }
    state.counters["ms_per_page"] = double(clock.elapsed()) / double(state.iterations() * kPages);
    state.counters["worst_gui_gap_ms"] = worst.wallMs;
    state.counters["worst_gui_busy_ms"] = worst.busyMs;
    // An idle event loop as long as one recognition: on a loaded machine, a long run alone
    // meets longer stalls of the GUI thread's wake-ups; these are the figures to compare with.
    const GuiGaps idle = worstGuiGaps([&] {
        QEventLoop loop;
        QTimer::singleShot(int(clock.elapsed() / std::max<qint64>(1, state.iterations())), &loop, &QEventLoop::quit);
        loop.exec();
    });
    state.counters["idle_gui_gap_ms"] = idle.wallMs;
    state.counters["idle_gui_busy_ms"] = idle.busyMs;
    state.counters["characters"] = double(characters);
    // Once per worker, not once per page: at most one engine for each thread that reads pages.
    state.counters["engines_loaded"] = engines.take();
    state.counters["workers"] = TextOfFile::pool().maxThreadCount();
}
BENCHMARK(BM_ScannedPdfFourPages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
