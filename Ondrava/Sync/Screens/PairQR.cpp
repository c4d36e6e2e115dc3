#include "PairQR.h"

#include <QBuffer>
#include <QImageReader>

#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <exception>

namespace {

constexpr int modulePixels = 10;
// A picture larger than this is refused before decoding: the reader would need its pixels.
constexpr qint64 maxPixels = 40'000'000;

} // namespace

namespace PairQR {

QImage makeImage(const QString &text)
{
    ZXing::BitMatrix matrix;
    try {
        // Level 4 of ZXing's 0…8 scale is the QR code's M.
        matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                     .setEncoding(ZXing::CharacterSet::UTF8)
                     .setEccLevel(4)
                     .setMargin(0)
                     .encode(text.toStdString(), 0, 0);
    } catch (const std::exception &) {
        return {};
    }
    if (matrix.width() <= 0 || matrix.height() <= 0)
        return {};
    QImage image(matrix.width() * modulePixels, matrix.height() * modulePixels, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            line[x] = matrix.get(x / modulePixels, y / modulePixels) ? 0 : 255;
    }
    return image;
}

std::optional<QString> readText(const QByteArray &fileBytes)
{
    QBuffer buffer;
    buffer.setData(fileBytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    image = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::Results results = ZXing::ReadBarcodes(
        ZXing::ImageView(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                         int(image.bytesPerLine())),
        hints);
    for (const ZXing::Result &result : results) {
        if (!result.isValid())
            continue;
        const std::string text = result.text();
        if (!text.empty())
            return QString::fromStdString(text);
    }
    return std::nullopt;
}

} // namespace PairQR
