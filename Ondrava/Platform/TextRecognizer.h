#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

// One recognised line: its best reading and its box in image coordinates scaled to 0…1
// (origin top left).
struct RecognizedLine
{
    QString text;
    QRectF box;
};

// On-device text recognition of pictures, simplified Chinese and English. `lines` blocks and
// is called on worker threads only; nothing here throws.
class TextRecognizer
{
public:
    virtual ~TextRecognizer() = default;
    // The lines in the order the recognizer found them; empty when nothing can be read.
    virtual QList<RecognizedLine> lines(const QImage &image) = 0;
    // Whether `lines` may run on several threads at once.
    virtual bool concurrent() const { return false; }

    // The lines of `image` in reading order, one a line, joined with line breaks.
    QString text(const QImage &image);
};

// Whether `a` is read before `b`: the higher line first; on one line (centres within 0.01)
// the one further left.
bool readingOrder(const RecognizedLine &a, const RecognizedLine &b);
// Stable-sorted by `readingOrder`, lines without text left out, joined with "\n".
QString joinInReadingOrder(QList<RecognizedLine> lines);

// Reads nothing: where no recognizer is installed.
class NullTextRecognizer : public TextRecognizer
{
public:
    QList<RecognizedLine> lines(const QImage &) override { return {}; }
};

// Tesseract 5 with "chi_sim+eng", line boxes at the text-line level. A call takes a loaded
// engine no other call is using, or loads one. The engines are kept until the recognizer goes and
// ended then, not with the threads that used them: a worker thread can outlive the program's
// main, and an engine still loaded as Tesseract's own caches go can corrupt the heap.
class TesseractRecognizer : public TextRecognizer
{
public:
    // `dataFolder` empty: Tesseract's own default (TESSDATA_PREFIX or the packaged folder).
    explicit TesseractRecognizer(QString dataFolder = {});
    ~TesseractRecognizer() override;
    QList<RecognizedLine> lines(const QImage &image) override;
    bool concurrent() const override { return true; }

private:
    struct Engine;
    std::unique_ptr<Engine> takeEngine();
    void giveBack(std::unique_ptr<Engine> engine);

    QString m_dataFolder;
    std::mutex m_idleLock;
    std::vector<std::unique_ptr<Engine>> m_idle;
};

std::shared_ptr<TextRecognizer> makeTextRecognizer();
