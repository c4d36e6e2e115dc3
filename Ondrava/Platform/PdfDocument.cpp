#include "PdfDocument.h"

#include <QFile>

#include <poppler-qt6.h>

#include <cmath>
#include <mutex>

namespace {

void silencePoppler()
{
    // Poppler reports every damaged object on standard error; a hostile file would flood it.
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant()); });
}

} // namespace

PdfDocument::PdfDocument(std::unique_ptr<Poppler::Document> document) : m_document(std::move(document)) {}
PdfDocument::~PdfDocument() = default;
PdfDocument::PdfDocument(PdfDocument &&) noexcept = default;
PdfDocument &PdfDocument::operator=(PdfDocument &&) noexcept = default;

std::optional<PdfDocument> PdfDocument::open(const QByteArray &data)
{
    silencePoppler();
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(data);
    if (!document || document->isLocked())
        return std::nullopt;
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    return PdfDocument(std::move(document));
}

int PdfDocument::pageCount() const
{
    return std::max(0, m_document->numPages());
}

QString PdfDocument::text(qsizetype maxCharacters) const
{
    QString out;
    const int pages = pageCount();
    for (int i = 0; i < pages && out.size() < maxCharacters; ++i) {
        const std::unique_ptr<Poppler::Page> page = m_document->page(i);
        if (!page)
            continue;
        if (!out.isEmpty())
            out += u'\n';
        out += page->text(QRectF());
    }
    if (out.size() > maxCharacters)
        out.truncate(maxCharacters);
    return out;
}

QImage PdfDocument::pageImage(int index, double maxSide, double maxScale) const
{
    if (index < 0 || index >= pageCount())
        return {};
    const std::unique_ptr<Poppler::Page> page = m_document->page(index);
    if (!page)
        return {};
    const QSizeF size = page->pageSizeF();
    const double longer = std::max(size.width(), size.height());
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || size.width() <= 0 || size.height() <= 0)
        return {};
    const double scale = std::min(maxSide / longer, maxScale);
    // 72 dots per inch is one pixel a point.
    QImage image = page->renderToImage(72.0 * scale, 72.0 * scale);
    return image;
}

