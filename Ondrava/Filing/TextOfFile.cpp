#include "TextOfFile.h"

#include "FilingCoordinator.h"
#include "ImageEncoding.h"
#include "PdfDocument.h"
#include "TextRecognizer.h"

#include <QStringList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>

#include <qcorofuture.h>

namespace TextOfFile {

namespace {

std::optional<PdfDocument> openPdf(const QString &path)
{
    const std::optional<QByteArray> bytes = FilingCoordinator::readRegularFile(path, kMaxFileSize);
    if (!bytes)
        return std::nullopt;
    return PdfDocument::open(*bytes);
}

// Hands each of the first `limit` pages, drawn to `side`, to `use`; a page that cannot be
// drawn is skipped. One page at a time: a recognised page is let go before the next is drawn.
void eachPage(const PdfDocument &document, int limit, double side, const std::function<void(QImage)> &use)
{
    const int count = std::min(limit, document.pageCount());
    for (int i = 0; i < count; ++i) {
        QImage image = document.pageImage(i, side, kMaxPageScale);
        if (!image.isNull())
            use(std::move(image));
    }
}

} // namespace

QThreadPool &pool()
{
    static QThreadPool *threads = [] {
        auto *p = new QThreadPool;
        // One engine is some 100 MB: one thread keeps one, and files are filed in turn anyway.
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *threads;
}

QCoro::Task<QString> textOfFile(QString path, std::shared_ptr<TextRecognizer> recognizer)
{
    QFuture<QString> reading =
        QtConcurrent::run(&pool(), [path, recognizer] { return textOfFileNow(path, *recognizer); });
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
    QStringList pages;
    eachPage(*document, maxPages, kRecognitionSide, [&](const QImage &image) { pages << recognizer.text(image); });
    return pages.join(u'\n');
}

QImage loadFirstImage(const QString &path)
{
    const std::optional<QByteArray> bytes = FilingCoordinator::readRegularFile(path, kMaxFileSize);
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
