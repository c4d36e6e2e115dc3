/*
 * Decodes pictures and re-encodes them as smaller JPEGs. Decoding runs through readFrom, encoding
 * through encodeJPEG, after the pixels are painted on an opaque canvas because JPEG has no
 * transparency. On failure downscaledStoreJPEG gives nothing, while thumbnailJPEG hands its input
 * back.
 */
#include "ImageEncoding.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QImage readFrom(QImageReader &reader)
{
    // Both settings must precede the read. A picture over the memory limit fails and comes out
    // null.
    reader.setAllocationLimit(kImageAllocationLimitMB);
    reader.setAutoTransform(true);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

std::optional<QByteArray> encodeJPEG(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

} // namespace

QImage readImageFile(const QString &path)
{
    QImageReader reader(path);
    return readFrom(reader);
}

QImage readImageData(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readFrom(reader);
}

std::optional<QByteArray> downscaledStoreJPEG(const QImage &image, int pixelLimit, double quality)
{
    if (image.isNull())
        return std::nullopt;
    const int longer = std::max(image.width(), image.height());
    const double scale = longer > pixelLimit ? double(pixelLimit) / longer : 1.0;
    // Truncation can bring the short side to 0: 5000 by 1 with a limit of 1000 gives 1000 by 0,
    // refused below.
    const int width = int(image.width() * scale);
    const int height = int(image.height() * scale);
    if (width <= 0 || height <= 0)
        return std::nullopt;

    QImage source = image;
    // The canvas is tagged sRGB, so other colour spaces are converted first; untagged pixels are
    // taken as they are.
    if (source.colorSpace().isValid() && source.colorSpace() != QColorSpace::SRgb)
        source.convertToColorSpace(QColorSpace::SRgb);
    // An opaque bitmap: transparent pixels land on the cleared (black) canvas.
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    canvas.setColorSpace(QColorSpace::SRgb);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, width, height),
                          source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    // A fraction becomes Qt's percentage: 0.8 gives 80.
    return encodeJPEG(canvas, int(std::lround(quality * 100)));
}

QByteArray thumbnailJPEG(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader probe(&buffer);
    // Asks for the size without decoding the pixels, so small pictures return early at little
    // cost.
    const QSize size = probe.size();
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0)
        return data;
    const int side = std::max(size.width(), size.height());
    if (side <= 2048 && data.size() < 1500000)
        return data;

    const QImage image = readImageData(data);
    if (image.isNull())
        return data;
    const int maxPixel = std::min(side, 2048);
    const QImage thumb = std::max(image.width(), image.height()) > maxPixel
                             ? image.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : image;
    QImage opaque(thumb.size(), QImage::Format_RGB32);
    opaque.fill(Qt::black);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, thumb);
    }
    const std::optional<QByteArray> encoded = encodeJPEG(opaque, 85);
    if (!encoded)
        return data;
    // A JPEG that came out no smaller is used only if the source exceeded 2048 pixels; otherwise
    // the input stays.
    return encoded->size() < data.size() || side > 2048 ? *encoded : data;
}

QString imageMimeType(const QByteArray &data)
{
    if (data.startsWith("\x89PNG"))
        return QStringLiteral("image/png");
    if (data.startsWith("GIF"))
        return QStringLiteral("image/gif");
    // RIFF also holds other formats, such as WAV, so bytes 8 to 11 must confirm it.
    if (data.size() >= 12 && data.mid(0, 4) == "RIFF" && data.mid(8, 4) == "WEBP")
        return QStringLiteral("image/webp");
    // Anything unrecognised, empty data included, is reported as JPEG.
    return QStringLiteral("image/jpeg");
}
