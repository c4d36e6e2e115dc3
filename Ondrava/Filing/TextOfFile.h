#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <qcorotask.h>

#include <memory>

class TextRecognizer;
class QThreadPool;

// The text of a picture or PDF file that is being filed: a PDF's own text layer when it has a
// real one, else the recognised text of its first pages; a picture's recognised text. Plain
// text in reading order, one line a line; empty when nothing can be read. Never throws.
namespace TextOfFile {

inline constexpr int kRecognisedPages = 4;
inline constexpr int kStoredPages = 10;
inline constexpr qsizetype kTextLayerLimit = 200'000;
// A shorter text layer counts as a scan.
inline constexpr qsizetype kMinTextLayer = 21;
inline constexpr double kRecognitionSide = 2000;
inline constexpr double kStoredSide = 1600;
inline constexpr double kMaxPageScale = 4;
// Pictures and PDFs larger than this are not read.
inline constexpr qint64 kMaxFileSize = 256LL * 1024 * 1024;

// The worker threads recognition runs on.
QThreadPool &pool();

// Off the calling thread, on `pool()`.
QCoro::Task<QString> textOfFile(QString path, std::shared_ptr<TextRecognizer> recognizer);

// The blocking steps, for worker threads.
QString textOfFileNow(const QString &path, TextRecognizer &recognizer);
QString pdfText(const QString &path, int maxPages, TextRecognizer &recognizer);
// The file's first picture; null for anything but a readable regular image file.
QImage loadFirstImage(const QString &path);
// At most `limit` pages drawn with their longer side at 1600 pixels (at most 4 times the
// page size); pages that give no image are left out. Empty when the file does not open.
QList<QImage> pdfPages(const QString &path, int limit);

} // namespace TextOfFile
