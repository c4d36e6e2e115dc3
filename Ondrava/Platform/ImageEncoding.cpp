/*
 * Decodes images from files or memory and re-encodes them as bounded JPEGs. Both readers try Qt
 * first and hand the bytes to libheif only when Qt returns nothing and the header names a HEIF
 * brand. thumbnailJPEG probes the size, then runs readImageData and shrunkJPEG, and falls back to
 * its input when a step fails. Failure travels as a null image or an empty optional, and no state
 * outlives a call.
 */
#include "ImageEncoding.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kThumbnailMaxSide = 2048;
constexpr qsizetype kThumbnailSmallBytes = 1'500'000;

// Both settings must precede read: they bound the pixel memory and apply the stored orientation. A
// failed read gives a null image, which is what makes the callers try HEIF.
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
    QImage image = readFrom(reader);
    if (image.isNull()) {
        // Qt has no HEIF reader here; libheif reads the photos phones take.
        QFile file(path);
        // peek leaves the position at the start, so readAll still delivers the header bytes
        // libheif needs.
        if (file.open(QIODevice::ReadOnly) && isHeifHeader(file.peek(12)))
            image = readHeifData(file.readAll());
    }
    return image;
}

QImage readImageData(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = readFrom(reader);
    if (image.isNull() && isHeifHeader(data))
        image = readHeifData(data);
    return image;
}

std::optional<QByteArray> shrunkJPEG(const QImage &image, double maxSide, double quality)
{
    if (image.isNull() || !std::isfinite(maxSide) || maxSide <= 0 || !std::isfinite(quality))
        return std::nullopt;
    // With maxSide 2048, 4096x3001 scales by 0.5 to 2048x1500; 4096x1 truncates to height 0 and
    // yields nothing.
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
    // Data whose size Qt cannot tell is returned unchanged here, before any decoding.
    const QSize size = probe.size();
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0)
        return data;
    const int side = std::max(size.width(), size.height());
    if (side <= kThumbnailMaxSide && data.size() < kThumbnailSmallBytes)
        return data;

    // An image within 2048 pixels but too heavy keeps its size and is only recompressed.
    const std::optional<QByteArray> encoded = shrunkJPEG(readImageData(data), std::min(side, kThumbnailMaxSide), 0.85);
    if (!encoded)
        return data;
    // Above 2048 pixels the JPEG wins even when it is larger in bytes; otherwise it must be
    // smaller, so 1000x1000 data of 1,600,000 bytes stays as it is if the JPEG takes 1,700,000.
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

bool isHeifHeader(const QByteArray &header)
{
    // Bytes 0 to 3 hold the box length and are skipped; only the major brand at 8 to 11 counts,
    // not the compatible brands after it.
    if (header.size() < 12 || header.mid(4, 4) != "ftyp")
        return false;
    const QByteArray brand = header.mid(8, 4);
    return brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" || brand == "hevc"
           || brand == "hevx" || brand == "mif1" || brand == "msf1" || brand == "avif";
}

QImage readHeifData(const QByteArray &data)
{
    heif_context *context = heif_context_alloc();
    if (!context)
        return {};
    const auto freeContext = qScopeGuard([context] { heif_context_free(context); });
    heif_context_set_maximum_image_size_limit(context, 32768);
    // libheif keeps reading from `data`, which must therefore outlive the context; the guard frees
    // the context on return.
    if (heif_context_read_from_memory_without_copy(context, data.constData(), size_t(data.size()), nullptr).code
        != heif_error_Ok)
        return {};
    heif_image_handle *handle = nullptr;
    if (heif_context_get_primary_image_handle(context, &handle).code != heif_error_Ok || !handle)
        return {};
    const auto freeHandle = qScopeGuard([handle] { heif_image_handle_release(handle); });
    // 64 bits keep the product below from overflowing: 32768x32768x4 is 2^32. 8192x8192 comes to
    // exactly 256 MB and passes, one more row does not.
    const qint64 width = heif_image_handle_get_width(handle);
    const qint64 height = heif_image_handle_get_height(handle);
    // Checked before decoding: the declared size alone decides whether pixels are allocated.
    if (width < 1 || height < 1 || width * height * 4 > qint64(kImageAllocationLimitMB) * 1024 * 1024)
        return {};
    heif_image *decoded = nullptr;
    if (heif_decode_image(handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
            != heif_error_Ok
        || !decoded)
        return {};
    const auto freeImage = qScopeGuard([decoded] { heif_image_release(decoded); });
    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(decoded, heif_channel_interleaved);
    const int h = heif_image_get_height(decoded, heif_channel_interleaved);
    // The limit was checked on the declared size, so a picture decoded to another size is refused.
    if (!pixels || w != width || h != height)
        return {};
    // The QImage only borrows libheif's pixels; copy gives the result its own before the guards
    // release the image, then the handle, then the context.
    return QImage(pixels, w, h, stride, QImage::Format_RGBA8888).copy();
}
