#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace Poppler {
class Document;
}

// A PDF opened read-only from its bytes through Poppler. Damaged, encrypted and unreadable files do not
// open. Not thread-safe: one thread uses one document.
class PdfDocument
{
public:
    static std::optional<PdfDocument> open(const QByteArray &data);
    ~PdfDocument();
    PdfDocument(PdfDocument &&) noexcept;
    PdfDocument &operator=(PdfDocument &&) noexcept;

    int pageCount() const;
    // The text layer of the pages in order, read until it holds `maxCharacters` (then cut).
    QString text(qsizetype maxCharacters) const;
    // Page `index` drawn at scale min(maxSide ÷ longer side, maxScale) of its size in points;
    // null for a missing page, an empty or non-finite box, or a failed drawing.
    QImage pageImage(int index, double maxSide, double maxScale) const;

private:
    explicit PdfDocument(std::unique_ptr<Poppler::Document> document);
    std::unique_ptr<Poppler::Document> m_document;
};
