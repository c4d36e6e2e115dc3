#include "TextOfFile.h"

#include "FilingCoordinator.h"
#include "ImageEncoding.h"
#include "PdfDocument.h"
#include "RegularFile.h"
#include "TextRecognizer.h"

#include <QMutex>
#include <QStringList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include <qcorofuture.h>

namespace TextOfFile {

namespace {

std::optional<PdfDocument> openPdf(const QString &path)
{
    const std::optional<QByteArray> bytes = RegularFile::read(path, kMaxFileSize);
    if (!bytes)
        return std::nullopt;
    return PdfDocument::open(*bytes);
}

// Hands each of the first `limit` pages, drawn to `side`, to `use`; a page that cannot be
// drawn is skipped.
void eachPage(const PdfDocument &document, int limit, double side, const std::function<void(QImage)> &use)
{
    const int count = std::min(limit, document.pageCount());
    for (int i = 0; i < count; ++i) {
        QImage image = document.pageImage(i, side, kMaxPageScale);
        if (!image.isNull())
            use(std::move(image));
    }
}

// The recognised texts of the first `limit` pages in page order, a page that cannot be drawn
// left out. A recognizer that allows it reads two pages at a time: this thread and one more
// worker take the next page in turn, each with its own engine; the document is drawn by one
// of them at a time, and at most one page a thread is held.
QStringList recognisedPages(const PdfDocument &document, int limit, TextRecognizer &recognizer)
{
    const int count = std::min(limit, document.pageCount());
    std::vector<std::optional<QString>> texts(size_t(std::max(count, 0)));
    std::atomic<int> next{0};
    QMutex drawing;
    const auto readPages = [&] {
        for (int i = next++; i < count; i = next++) {
            QImage image;
            {
                const QMutexLocker lock(&drawing);
                image = document.pageImage(i, kRecognitionSide, kMaxPageScale);
            }
            if (!image.isNull())
                texts[size_t(i)] = recognizer.text(image);
        }
    };
    if (recognizer.concurrent() && count > 1) {
        // Waiting runs the helper here when no worker is free to take it.
        QFuture<void> helper = QtConcurrent::run(&pool(), readPages);
        // The helper writes into this frame's locals: it is waited for on every way out,
        // an exception thrown here included.
        struct WaitForHelper
        {
            QFuture<void> &future;
            ~WaitForHelper()
            {
                try {
                    future.waitForFinished();
                } catch (...) {
                    // Unwinding already: the first exception is the one that counts.
                }
            }
        } waitForHelper{helper};
        readPages();
        helper.waitForFinished();
    } else {
        readPages();
    }
    QStringList out;
    for (const std::optional<QString> &text : texts) {
        if (text)
            out << *text;
    }
    return out;
}

} // namespace

QThreadPool &pool()
{
    static QThreadPool *threads = [] {
        auto *p = new QThreadPool;
        // One engine is some 100 MB and each page being read holds one: two workers read a
        // scan's pages two at a time, and files are filed in turn anyway.
        p->setMaxThreadCount(2);
        return p;
    }();
    return *threads;
}

QCoro::Task<QString> textOfFile(QString path, std::shared_ptr<TextRecognizer> recognizer)
{
    // Only the reading holds the recognizer. This frame lasts as long as its caller's next wait,
    // which can be a sheet left open until the program quits, and the recognizer's engines are
    // to be ended before then.
    QFuture<QString> reading = QtConcurrent::run(
        &pool(), [path, recognizer = std::move(recognizer)] { return textOfFileNow(path, *recognizer); });
    co_return co_await reading;
}

QString textOfFileNow(const QString &path, TextRecognizer &recognizer)
{
    if (FileKinds::extensionOf(path) == u"pdf")
        return pdfText(path, kRecognisedPages, recognizer);
    const QImage image = loadFirstImage(path);
    if (image.isNull())
        return {};
    return recognizer.text(image);
}

QString pdfText(const QString &path, int maxPages, TextRecognizer &recognizer)
{
    const std::optional<PdfDocument> document = openPdf(path);
    if (!document)
        return {};
    const QString layer = document->text(kTextLayerLimit).trimmed();
    if (layer.size() >= kMinTextLayer)
        return layer;
    return recognisedPages(*document, maxPages, recognizer).join(u'\n');
}

QImage loadFirstImage(const QString &path)
{
    const std::optional<QByteArray> bytes = RegularFile::read(path, kMaxFileSize);
    if (!bytes)
        return {};
    return readImageData(*bytes);
}

QList<QImage> pdfPages(const QString &path, int limit)
{
    const std::optional<PdfDocument> document = openPdf(path);
    if (!document)
        return {};
    QList<QImage> out;
    eachPage(*document, limit, kStoredSide, [&](QImage image) { out << std::move(image); });
    return out;
}

} // namespace TextOfFile
