/*
 * Checks what text comes out of PDFs, pictures and HEIC photos, and that unusable files yield
 * none. Most tests write a file into a temporary directory and pass it to `textOf`, which blocks
 * until the coroutine is done. CountingRecognizer records the pictures it is handed, so an empty
 * `sizes` shows that recognition was not used. PairedRecognizer and FailingCallerRecognizer hold
 * threads back with a condition variable to force a certain overlap. The two tests that need real
 * Tesseract models skip when those are not installed.
 */
#include "ImageEncoding.h"
#include "PdfDocument.h"
#include "PdfFixtures.h"
#include "TextOfFile.h"
#include "TextRecognizer.h"
#include "TestPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include <libheif/heif.h>

#include <qcorotask.h>

#include <sys/stat.h>

namespace {

// Whether Tesseract's Chinese and English models are installed where it looks for them.
bool recognitionModelsInstalled()
{
    QStringList folders{QStringLiteral("/usr/share/tesseract-ocr/5/tessdata"),
                        QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata"), QStringLiteral("/usr/share/tessdata"),
                        QStringLiteral("/usr/local/share/tessdata")};
    // The variable replaces the list instead of adding to it, so models in a system folder no
    // longer count once it is set.
    if (const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX"); !prefix.isEmpty())
        folders = {prefix};
    for (const QString &folder : std::as_const(folders)) {
        const QDir dir(folder);
        if (dir.exists(QStringLiteral("chi_sim.traineddata")) && dir.exists(QStringLiteral("eng.traineddata")))
            return true;
    }
    return false;
}

// Answers every picture with one line and remembers the sizes it was shown.
class CountingRecognizer : public TextRecognizer
{
public:
    QList<RecognizedLine> lines(const QImage &image) override
    {
        sizes << image.size();
        // The size was appended first, so the list's length is the 1-based page number: the third
        // picture answers 第3页. Clearing `sizes` restarts the numbering.
        return {{QStringLiteral("第%1页").arg(sizes.size()), QRectF(0.1, 0.1, 0.5, 0.05)}};
    }
    QList<QSize> sizes;
};

// Reads two pages at a time or not at all: the first call waits until a second one runs beside
// it, and each page is named by its shade of grey.
class PairedRecognizer : public TextRecognizer
{
public:
    QList<RecognizedLine> lines(const QImage &image) override
    {
        {
            std::unique_lock lock(mutex);
            ++running;
            // Stays true once set. Otherwise a page read after its neighbour had finished would
            // wait for a partner that may not come.
            paired = paired || running > 1;
            changed.notify_all();
            // Waiting releases the mutex, which is what lets a second call in to raise `running`.
            // The ten-second limit turns a reader that works one page at a time into a failed
            // expectation rather than a hang.
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return paired; });
            threads.insert(std::this_thread::get_id());
        }
        // writeScan paints page n with grey 40 * n. Adding 20 before dividing rounds to the
        // nearest page: shade 120 gives 140 / 40 = 3, and anything from 100 to 139 gives 3 as
        // well.
        const int shade = qGray(image.pixel(image.width() / 2, image.height() / 2));
        const std::lock_guard lock(mutex);
        --running;
        ++calls;
        return {{QStringLiteral("第%1页").arg((shade + 20) / 40), QRectF(0.1, 0.1, 0.5, 0.05)}};
    }
    bool concurrent() const override { return true; }

    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int calls = 0;
    bool paired = false;
    std::set<std::thread::id> threads;
};

// Fails on the thread that asked for the text once the helper is busy with its own page; the
// helper takes its time and notes when it is done.
class FailingCallerRecognizer : public TextRecognizer
{
public:
    QList<RecognizedLine> lines(const QImage &) override
    {
        std::unique_lock lock(mutex);
        if (std::this_thread::get_id() == caller) {
            // Holds the failure back until the helper is inside its own page. Thrown earlier, it
            // could leave before there was any helper to wait for.
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return helperBusy; });
            throw std::runtime_error("page could not be read");
        }
        if (!helperBusy) {
            helperBusy = true;
            changed.notify_all();
            // The caller needs this mutex to return from its wait. Sleeping with it held would
            // delay the exception until the helper was nearly done, and the overlap under test
            // would be lost.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            lock.lock();
        }
        // Counted after the sleep, so a value above zero means that the helper got through a page.
        ++helperPages;
        return {{QStringLiteral("页"), QRectF(0.1, 0.1, 0.5, 0.05)}};
    }
    bool concurrent() const override { return true; }

    // Taken when the object is built, so build it on the same thread that will ask for the text.
    std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable changed;
    bool helperBusy = false;
    int helperPages = 0;
};

// A PDF of `pages` blank pages with no text layer, each a shade of grey.
void writeScan(const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(300, 400), QPageSize::Point));
    writer.setPageMargins(QMarginsF());
    // At 72 dots per inch one painter unit is one point, so the rectangle below covers the whole
    // 300 by 400 page.
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        // The shade carries the page number to PairedRecognizer, page 3 being 120. Colour values
        // end at 255, so six pages (240) is the most this can write.
        painter.fillRect(QRectF(0, 0, 300, 400), QColor::fromRgb(40 * page, 40 * page, 40 * page));
    }
}

QString cjkFamily()
{
    for (const QString &family : QFontDatabase::families()) {
        if (family.startsWith(u"Noto Sans CJK SC") || family.startsWith(u"Noto Serif CJK SC"))
            return family;
    }
    return {};
}

QImage drawnText(const QStringList &lines, const QString &family)
{
    // Baselines are 110 pixels apart for 64-pixel type. Two lines give a height of 360, with
    // baselines at 120 and 230.
    QImage image(1400, 140 + 110 * lines.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(family);
    font.setPixelSize(64);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(60, 120 + 110 * i, lines[i]);
    return image;
}

QString textOf(const QString &path, std::shared_ptr<TextRecognizer> recognizer)
{
    return QCoro::waitFor(TextOfFile::textOfFile(path, std::move(recognizer)));
}

QByteArray rc4(const QByteArray &key, const QByteArray &data)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        // The cast matters where char is signed: a key byte above 127 would otherwise be added as
        // a negative number. The key must not be empty, since its size is the divisor.
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xff;
        std::swap(s[i], s[j]);
    }
    QByteArray out = data;
    for (qsizetype n = 0, i = 0, j = 0; n < out.size(); ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        out[n] = char(out[n] ^ s[(s[i] + s[j]) & 0xff]);
    }
    return out;
}

QByteArray md5(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

// A one-page PDF whose text layer is RC4-encrypted (standard handler, revision 2) with an owner
// password and an empty user password, the way many issuers send policies and statements.
QByteArray pdfWithEmptyUserPassword(const QByteArray &line)
{
    const QByteArray padding = QByteArray::fromHex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A");
    const QByteArray id = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const qint32 permissions = -4;
    // The owner password's 12 characters are filled up to 32 bytes with padding. The first five
    // bytes of the hash are the key, and what they encrypt is the padded user password, which for
    // an empty one is the padding itself.
    const QByteArray owner = rc4(md5(QByteArray("owner-secret").append(padding).left(32)).left(5), padding);
    QByteArray p(4, '\0');
    // Low byte first, as the key computation expects: -4 becomes FC FF FF FF. The unsigned cast
    // makes the shift bring in zeros.
    for (int i = 0; i < 4; ++i)
        p[i] = char((quint32(permissions) >> (8 * i)) & 0xff);
    // The padding again takes the place of the empty user password, so a reader that tries an
    // empty password arrives at this same key. Owner entry, permissions and id must be the very
    // bytes written to the file below, or the keys differ.
    const QByteArray fileKey = md5(padding + owner + p + id).left(5);
    const QByteArray user = rc4(fileKey, padding);
    // Each object has its own key: five bytes of file key, three of object number with the low
    // byte first, and two zero bytes for generation 0. Object 4 adds 04 00 00 00 00, and ten bytes
    // of the hash are kept.
    const auto objectKey = [&](int number) {
        QByteArray salt = fileKey;
        salt += char(number & 0xff);
        salt += char((number >> 8) & 0xff);
        salt += char((number >> 16) & 0xff);
        salt += QByteArray(2, '\0');
        return md5(salt).left(10);
    };
    // The 4 must match the stream's place in the list below. `line` goes into a PDF string
    // unescaped, so it must not hold a backslash or an unpaired bracket.
    const QByteArray content = rc4(objectKey(4), "BT /F1 18 Tf 40 760 Td (" + line + ") Tj ET");

    // The position decides the object number, index 0 being object 1. References such as 4 0 R and
    // the trailer's 6 0 R rely on this order.
    const QList<QByteArray> objects = {
        "<</Type/Catalog/Pages 2 0 R>>",
        "<</Type/Pages/Kids[3 0 R]/Count 1>>",
        "<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Resources<</Font<</F1 5 0 R>>>>/Contents 4 0 R>>",
        "<</Length " + QByteArray::number(content.size()) + ">>stream\n" + content + "\nendstream",
        "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>",
        "<</Filter/Standard/V 1/R 2/O<" + owner.toHex() + ">/U<" + user.toHex() + ">/P "
            + QByteArray::number(permissions) + ">>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Recorded before the object is appended, because the table must point at the first byte
        // of its number; object 1 starts at 9, right after the version line.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, hence the ten padded digits and the space before the
    // line break.
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<</Size " + QByteArray::number(objects.size() + 1) + "/Root 1 0 R/Encrypt 6 0 R/ID[<"
           + id.toHex() + "><" + id.toHex() + ">]>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// `image` as HEIC through libheif's own HEVC encoder; empty when none is installed.
QByteArray encodedHeic(const QImage &source)
{
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        return {};
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *picture = nullptr;
    heif_image_handle *handle = nullptr;
    QByteArray bytes;
    // The chain stops at the first step that fails. `bytes` then stays empty, and the pointers not
    // reached stay null for the clean-up below.
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok
        && heif_image_create(image.width(), image.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &picture)
               .code
               == heif_error_Ok
        && heif_image_add_plane(picture, heif_channel_interleaved, image.width(), image.height(), 8).code
               == heif_error_Ok) {
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
        // Copied row by row because both sides may pad their rows, and libheif's stride need not
        // equal that of QImage. Three bytes per pixel match the RGB888 conversion above.
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(plane + y * stride, image.constScanLine(y), size_t(image.width()) * 3);
        heif_encoder_set_lossy_quality(encoder, 90);
        heif_writer writer{};
        writer.writer_api_version = 1;
        // libheif takes a plain C function pointer, so the lambda captures nothing and gets
        // `bytes` through the last argument of heif_context_write.
        writer.write = [](heif_context *, const void *data, size_t size, void *target) {
            static_cast<QByteArray *>(target)->append(static_cast<const char *>(data), qsizetype(size));
            return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
        };
        // A write that fails halfway may already have appended data, so the buffer is cleared.
        if (heif_context_encode_image(context, picture, encoder, nullptr, &handle).code != heif_error_Ok
            || heif_context_write(context, &writer, &bytes).code != heif_error_Ok)
            bytes.clear();
    }
    if (handle)
        heif_image_handle_release(handle);
    if (picture)
        heif_image_release(picture);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return bytes;
}

} // namespace

TEST(ReadingOrderTest, HigherLinesFirstAndOneLineLeftToRight)
{
    const QList<RecognizedLine> lines = {
        {"右", QRectF(0.6, 0.500, 0.1, 0.02)}, // centre 0.510
        {"左", QRectF(0.1, 0.505, 0.1, 0.02)}, // 0.005 lower: the same line
        {"上", QRectF(0.5, 0.480, 0.1, 0.02)}, // 0.02 higher
        {"", QRectF(0.0, 0.0, 0.1, 0.02)},
    };
    // By centre alone 右 (0.510) would come before 左 (0.515). The small gap makes them one line,
    // which is then ordered from the left. The line without text leaves no blank line behind.
    EXPECT_EQ(joinInReadingOrder(lines), "上\n左\n右");
}

TEST(TextOfFileTest, RecognisesChineseAndEnglishDrawnWithACjkFont)
{
    const QString family = cjkFamily();
    if (family.isEmpty())
        GTEST_SKIP() << "no Noto CJK font";
    if (!recognitionModelsInstalled())
        GTEST_SKIP() << "no chi_sim+eng data";
    QTemporaryDir dir;
    const QString path = dir.filePath("护照.png");
    ASSERT_TRUE(drawnText({"中华人民共和国居民身份证", "PASSPORT E12345678"}, family).save(path));
    // Linux lists one entry per thread here. The dot entries are counted too, but in both
    // readings, so the difference is right.
    const auto threads = [] { return QDir(QStringLiteral("/proc/self/task")).count(); };
    const qsizetype threadsBefore = threads();
    const QString text = textOf(path, makeTextRecognizer());
    // Recognition stays on its one worker: no team of OpenMP threads is started beside it.
    EXPECT_LE(threads(), threadsBefore + 1);
    const QStringList lines = text.split(u'\n');
    ASSERT_EQ(lines.size(), 2) << text.toStdString();
    // Just part of each line is required, so a misread character elsewhere does not fail the test.
    EXPECT_TRUE(lines[0].contains("居民身份证")) << text.toStdString();
    EXPECT_TRUE(lines[1].contains("E12345678")) << text.toStdString();
}

// The filing's workers live until the program ends; the engines they loaded must not. Ended
// after Tesseract's own caches, they left every model loaded, and now and then corrupted the heap
// as the program quit.
TEST(TextOfFileTest, AProgramThatRecognisedAPictureEndsWithNothingOfTesseractLoaded)
{
    if (!recognitionModelsInstalled())
        GTEST_SKIP() << "no chi_sim+eng data";
    // Runs as a separate program because the behaviour in question shows while a process is
    // ending, when a test in this one could no longer report it.
    QProcess probe;
    probe.start(TestPaths::program(u"ondrava_recognition_exit_probe"));
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QString said = QString::fromUtf8(probe.readAllStandardError());
    // A crash while quitting shows up here; the exit code below means something after a normal
    // exit alone.
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(probe.exitCode(), 0) << said.toStdString();
    EXPECT_FALSE(said.contains(QLatin1String("LEAK"))) << said.toStdString();
}

TEST(TextOfFileTest, PdfTextLayerIsTakenWithoutRecognition)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("policy.PDF");
    writePdf(path, 2, "Policy No ABC-12345678 insured person", false);
    auto recognizer = std::make_shared<CountingRecognizer>();
    const QString text = textOf(path, recognizer);
    EXPECT_TRUE(text.contains("Policy No ABC-12345678")) << text.toStdString();
    EXPECT_EQ(text.count("Policy No"), 2);
    EXPECT_TRUE(recognizer->sizes.isEmpty());
}

TEST(TextOfFileTest, ScannedPdfRecognisesItsFirstFourPagesAtTheCappedScale)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scan.pdf");
    // A short text layer (under 21 characters) counts as a scan too.
    writePdf(path, 6, "x", false, {600, 800});
    auto recognizer = std::make_shared<CountingRecognizer>();
    EXPECT_EQ(textOf(path, recognizer), "第1页\n第2页\n第3页\n第4页");
    ASSERT_EQ(recognizer->sizes.size(), 4);
    // The longer side is capped at 2000 pixels: 2000 / 800 gives a scale of 2.5, and 600 points
    // become 1500 pixels.
    EXPECT_EQ(recognizer->sizes[0], QSize(1500, 2000));

    const QString small = dir.filePath("small.pdf");
    writePdf(small, 1, "x", true, {100, 100});
    recognizer->sizes.clear();
    textOf(small, recognizer);
    ASSERT_EQ(recognizer->sizes.size(), 1);
    // The scale itself stops at 4. Filling 2000 pixels would take a factor of 20 for this page, so
    // it comes out at 400.
    EXPECT_EQ(recognizer->sizes[0], QSize(400, 400));

    EXPECT_EQ(TextOfFile::pdfPages(path, TextOfFile::kStoredPages).size(), 6);
    const QString many = dir.filePath("many.pdf");
    writePdf(many, 12, "page", true);
    const QList<QImage> stored = TextOfFile::pdfPages(many, TextOfFile::kStoredPages);
    ASSERT_EQ(stored.size(), 10);
    EXPECT_EQ(std::max(stored[0].width(), stored[0].height()), 1600);
}

// A recognizer that allows it reads the pages two at a time; the texts keep the page order.
TEST(TextOfFileTest, ScannedPagesAreReadTwoAtATimeInPageOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scan.pdf");
    writeScan(path, 5);
    auto recognizer = std::make_shared<PairedRecognizer>();
    EXPECT_EQ(textOf(path, recognizer), "第1页\n第2页\n第3页\n第4页");
    EXPECT_TRUE(recognizer->paired);
    // The fifth page is past the limit for recognition and must not reach the recognizer.
    EXPECT_EQ(recognizer->calls, 4);
    EXPECT_EQ(recognizer->threads.size(), 2U);
}

// A failure on the asking thread leaves only once the helper, which writes into that thread's
// page list, has finished.
TEST(TextOfFileTest, AFailureWhileReadingPagesWaitsForTheHelper)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scan.pdf");
    writeScan(path, 4);
    FailingCallerRecognizer recognizer;
    // Calls pdfText directly, so that the asking thread is this one, whose id the recognizer
    // stored. The recognizer lives on this stack, and a helper still running after the throw would
    // use a destroyed object.
    EXPECT_THROW(TextOfFile::pdfText(path, 4, recognizer), std::runtime_error);
    const std::lock_guard lock(recognizer.mutex);
    // The helper counts its page after sleeping 300 ms, so a zero here would mean that the
    // exception got out before it had finished.
    EXPECT_GE(recognizer.helperPages, 1);
}

TEST(TextOfFileTest, UnreadableFilesGiveEmptyText)
{
    QTemporaryDir dir;
    auto recognizer = std::make_shared<CountingRecognizer>();
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda has to
        // return the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    writePdf(dir.filePath("whole.pdf"), 1, "A text layer long enough to count", false);
    QFile whole(dir.filePath("whole.pdf"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray pdf = whole.readAll();

    // A page whose media box is empty, then one whose box is not a number.
    const auto onePage = [](const QByteArray &box) {
        // There is no cross-reference table, so the reader has to find the objects by itself.
        // `box` goes in verbatim, which allows words that are not numbers.
        return "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
               "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
               "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox["
               + box + "]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
    };
    // Encrypted with a user password the program does not know.
    const QByteArray encrypted = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                                 "2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\n"
                                 "4 0 obj<</Filter/Standard/V 1/R 2/O(0123456789abcdef0123456789abcdef)"
                                 "/U(0123456789abcdef0123456789abcdef)/P -4>>endobj\n"
                                 "trailer<</Root 1 0 R/Encrypt 4 0 R/ID[<00112233445566778899aabbccddeeff>"
                                 "<00112233445566778899aabbccddeeff>]>>\n%%EOF\n";
    // The text file holds perfectly readable characters, yet its kind is not one that gives text.
    // The broken picture has a proper PNG signature, so a matching start is not enough either.
    const QStringList paths = {
        write("cut.pdf", pdf.left(pdf.size() / 3)),
        write("garbage.pdf", QByteArray(4096, 'x')),
        write("locked.pdf", encrypted),
        write("notes.txt", "中华人民共和国居民身份证"),
        write("broken.png", "\x89PNG\r\n\x1a\n broken"),
        dir.filePath("missing.jpg"),
    };
    for (const QString &path : paths)
        EXPECT_EQ(textOf(path, recognizer), QString()) << path.toStdString();
    EXPECT_TRUE(recognizer->sizes.isEmpty());

    // Poppler gives a page without a usable box its default size: at most one bounded picture.
    for (const QByteArray &box : {QByteArray("0 0 0 0"), QByteArray("0 0 1e999 nan"), QByteArray("0 0 1e30 1e30")}) {
        recognizer->sizes.clear();
        textOf(write("box.pdf", onePage(box)), recognizer);
        ASSERT_LE(recognizer->sizes.size(), 1) << box.toStdString();
        for (const QSize &size : std::as_const(recognizer->sizes))
            EXPECT_LE(std::max(size.width(), size.height()), 2000) << box.toStdString();
    }
}

TEST(TextOfFileTest, RefusesFifosAndLinksToThem)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath("link.pdf");
    // The link has an ordinary name and its target is the pipe, so a check of the link alone would
    // miss it. /dev/zero, tried last, has no end to read to.
    ASSERT_TRUE(QFile::link(fifo, link));
    auto recognizer = std::make_shared<CountingRecognizer>();
    // No writer ever opens the FIFO: a read that waited for one would never return.
    EXPECT_EQ(textOf(fifo, recognizer), QString());
    EXPECT_EQ(textOf(link, recognizer), QString());
    EXPECT_EQ(textOf("/dev/zero", recognizer), QString());
}

TEST(TextOfFileTest, ReadsHeifHeadersOnly)
{
    // The length is given because the literal starts with NUL bytes. It is split after \x18
    // because f is a hexadecimal digit and would be taken into the escape.
    QByteArray header("\0\0\0\x18" "ftypheic", 12);
    EXPECT_TRUE(isHeifHeader(header));
    // The same box layout with the brand of ordinary MP4 video, so the brand is what decides.
    EXPECT_FALSE(isHeifHeader(QByteArray("\0\0\0\x18" "ftypisom", 12)));
    EXPECT_TRUE(readHeifData(header + QByteArray(64, '\0')).isNull());
}

TEST(TextOfFileTest, PdfWithAnEmptyUserPasswordOpensAndReads)
{
    const QByteArray line = "Policy No ABC-12345678 insured person";
    const QByteArray pdf = pdfWithEmptyUserPassword(line);
    ASSERT_FALSE(pdf.contains(line)); // the text layer really is encrypted
    const auto document = PdfDocument::open(pdf);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 1);
    EXPECT_TRUE(document->text(1000).contains(QString::fromLatin1(line))) << document->text(1000).toStdString();

    QTemporaryDir dir;
    QFile file(dir.filePath("policy.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    // Closing flushes the data; textOf opens the file by its name and could otherwise find it
    // incomplete.
    file.close();
    auto recognizer = std::make_shared<CountingRecognizer>();
    EXPECT_TRUE(textOf(file.fileName(), recognizer).contains(QString::fromLatin1(line)));
    EXPECT_TRUE(recognizer->sizes.isEmpty());
}

TEST(TextOfFileTest, HeicPhotoReachesTheReadersAndTheRecognizer)
{
    QImage drawn(160, 96, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is encoded.
        QPainter painter(&drawn);
        painter.fillRect(0, 0, 80, 96, QColor(200, 30, 30));
    }
    const QByteArray heic = encodedHeic(drawn);
    if (heic.isEmpty())
        GTEST_SKIP() << "libheif has no HEVC encoder here";
    ASSERT_TRUE(isHeifHeader(heic));

    const QImage decoded = readImageData(heic);
    ASSERT_EQ(decoded.size(), drawn.size());
    // Both samples lie 60 pixels from the colour edge at x = 80, where lossy compression may blend
    // the halves. Red near 200 on the left also rules out swapped channels, as blue was drawn at
    // 30.
    const QColor left = decoded.pixelColor(20, 48);
    const QColor right = decoded.pixelColor(140, 48);
    EXPECT_NEAR(left.red(), 200, 20);
    EXPECT_LT(left.green(), 60);
    EXPECT_GT(right.green(), 220);

    QTemporaryDir dir;
    QFile file(dir.filePath("IMG_0001.HEIC"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(heic);
    file.close();
    EXPECT_EQ(readImageFile(file.fileName()).size(), drawn.size());
    auto recognizer = std::make_shared<CountingRecognizer>();
    EXPECT_EQ(textOf(file.fileName(), recognizer), "第1页");
    // The photo arrives at its full size, since it is well below any scaling limit.
    EXPECT_EQ(recognizer->sizes, QList<QSize>{drawn.size()});

    // Cut short, the same photo gives no picture rather than a partial one.
    EXPECT_TRUE(readImageData(heic.left(heic.size() / 2)).isNull());
}
