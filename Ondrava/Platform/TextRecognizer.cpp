#include "TextRecognizer.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace {

constexpr const char *kLanguages = "chi_sim+eng";

// Loading an engine sets Tesseract variables that are process-wide (debug_file among them):
// two threads loading at once would race on them. Recognition itself runs in parallel.
std::mutex &loadingMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Loads the languages' models from `dataFolder` (empty: Tesseract's own place).
bool initEngine(tesseract::TessBaseAPI &api, const QString &dataFolder)
{
    const QByteArray folder = QFile::encodeName(dataFolder);
    return api.Init(folder.isEmpty() ? nullptr : folder.constData(), kLanguages, tesseract::OEM_LSTM_ONLY) == 0;
}

// Tesseract's OpenMP teams spin on every core; on a busy desktop one page then took six times as
// long as on the recognising thread alone. No region of this thread is made parallel, whatever
// team size Tesseract asks for. Dynamic teams stay off: with them on, every parallel region reads
// the load average and memory figures from the kernel, and recognition spent most of its time in
// system calls. The settings are the calling thread's own.
void keepThreadSerial()
{
    thread_local bool kept = false;
    if (std::exchange(kept, true))
        return;
    omp_set_max_active_levels(0);
    omp_set_dynamic(0);
    omp_set_num_threads(1);
}

} // namespace

QString TextRecognizer::text(const QImage &image)
{
    return joinInReadingOrder(lines(image));
}

bool readingOrder(const RecognizedLine &a, const RecognizedLine &b)
{
    const double ay = a.box.center().y();
    const double by = b.box.center().y();
    if (std::abs(ay - by) > 0.01)
        return ay < by;
    return b.box.left() > a.box.left();
}

QString joinInReadingOrder(QList<RecognizedLine> lines)
{
    std::stable_sort(lines.begin(), lines.end(), readingOrder);
    QStringList texts;
    for (const RecognizedLine &line : std::as_const(lines)) {
        if (!line.text.isEmpty())
            texts << line.text;
    }
    return texts.join(u'\n');
}

struct TesseractRecognizer::Engine
{
    tesseract::TessBaseAPI api;
    bool ready = false;

    explicit Engine(const QString &dataFolder)
    {
        const std::lock_guard lock(loadingMutex());
        ready = initEngine(api, dataFolder);
        // Tesseract's own debug lines would otherwise reach the program's standard error.
        if (ready)
            api.SetVariable("debug_file", "/dev/null");
    }
    ~Engine()
    {
        const std::lock_guard lock(loadingMutex());
        api.End();
    }
};

TesseractRecognizer::TesseractRecognizer(QString dataFolder) : m_dataFolder(std::move(dataFolder)) {}

// Every call has given its engine back: a call holds the recognizer it runs on.
TesseractRecognizer::~TesseractRecognizer() = default;

std::unique_ptr<TesseractRecognizer::Engine> TesseractRecognizer::takeEngine()
{
    {
        const std::lock_guard lock(m_idleLock);
        if (!m_idle.empty()) {
            std::unique_ptr<Engine> engine = std::move(m_idle.back());
            m_idle.pop_back();
            return engine;
        }
    }
    // An engine that could not load is kept too: the models stay missing until the next start.
    return std::make_unique<Engine>(m_dataFolder);
}

void TesseractRecognizer::giveBack(std::unique_ptr<Engine> engine)
{
    const std::lock_guard lock(m_idleLock);
    m_idle.push_back(std::move(engine));
}

QList<RecognizedLine> TesseractRecognizer::lines(const QImage &image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return {};
    keepThreadSerial();
    std::unique_ptr<Engine> taken = takeEngine();
    Engine &engine = *taken;
    const auto returning = qScopeGuard([&] { giveBack(std::move(taken)); });
    if (!engine.ready)
        return {};
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    engine.api.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    engine.api.SetSourceResolution(300);
    QList<RecognizedLine> out;
    if (engine.api.Recognize(nullptr) == 0) {
        std::unique_ptr<tesseract::ResultIterator> it(engine.api.GetIterator());
        const double width = gray.width();
        const double height = gray.height();
        if (it) {
            do {
                std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                int left = 0, top = 0, right = 0, bottom = 0;
                if (!utf8 || !it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                    continue;
                QString text = QString::fromUtf8(utf8.get()).trimmed();
                // Tesseract puts spaces between Han characters; Chinese text has none.
                static const QRegularExpression hanGap(QStringLiteral("(?<=\\p{Han}) +(?=\\p{Han})"));
                text.replace(hanGap, QString());
                out << RecognizedLine{text, QRectF(left / width, top / height, (right - left) / width,
                                                   (bottom - top) / height)};
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
    }
    engine.api.Clear();
    return out;
}

std::shared_ptr<TextRecognizer> makeTextRecognizer()
{
    return std::make_shared<TesseractRecognizer>();
}
