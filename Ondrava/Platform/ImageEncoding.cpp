#include "ImageEncoding.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kThumbnailMaxSide = 2048;
constexpr qsizetype kThumbnailSmallBytes = 1'500'000;

QImage readFrom(QImageReader &reader)
{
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
    if (!writer.write(image) || bytes.isEmpty())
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

std::optional<QByteArray> shrunkJPEG(const QImage &image, double maxSide, double quality)
{
    if (image.isNull() || !std::isfinite(maxSide) || maxSide <= 0 || !std::isfinite(quality))
        return std::nullopt;
    const double longer = std::max(image.width(), image.height());
    const double scale = longer > maxSide ? maxSide / longer : 1.0;
    const double width = std::trunc(image.width() * scale);
    const double height = std::trunc(image.height() * scale);
    if (width < 1 || height < 1)
        return std::nullopt;

    // Scaled before the colour conversion, which then touches only the small bitmap.
    const QSize size{int(width), int(height)};
    QImage scaled = size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.colorSpace().isValid() && scaled.colorSpace() != QColorSpace::SRgb)
        scaled.convertToColorSpace(QColorSpace::SRgb);
    // JPEG has no alpha: transparent parts land on white, where dark strokes stay visible.
    QImage canvas(size, QImage::Format_RGB32);
    if (canvas.isNull())
        return std::nullopt;
    canvas.fill(Qt::white);
    canvas.setColorSpace(QColorSpace::SRgb);
    {
        QPainter painter(&canvas);
        painter.drawImage(0, 0, scaled);
    }
    return encodeJPEG(canvas, int(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
}

QByteArray thumbnailJPEG(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader probe(&buffer);
    const QSize size = probe.size();
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0)
        return data;
    const int side = std::max(size.width(), size.height());
    if (side <= kThumbnailMaxSide && data.size() < kThumbnailSmallBytes)
        return data;

    const std::optional<QByteArray> encoded = shrunkJPEG(readImageData(data), std::min(side, kThumbnailMaxSide), 0.85);
    if (!encoded)
        return data;
    return encoded->size() < data.size() || side > kThumbnailMaxSide ? *encoded : data;
}

QString imageMimeType(const QByteArray &data)
{
    if (data.startsWith("\x89PNG"))
        return QStringLiteral("image/png");
    if (data.startsWith("GIF"))
        return QStringLiteral("image/gif");
    if (data.size() >= 12 && data.mid(0, 4) == "RIFF" && data.mid(8, 4) == "WEBP")
        return QStringLiteral("image/webp");
    return QStringLiteral("image/jpeg");
}
