#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Decoders of untrusted image files stop above this many megabytes of pixels.
inline constexpr int kImageAllocationLimitMB = 256;

// Reads an image file with orientation applied and a bounded allocation (HEIF included);
// null on failure.
QImage readImageFile(const QString &path);
QImage readImageData(const QByteArray &data);

// The primary picture of HEIC/HEIF data (Qt reads no HEIF here), decoded only when its pixels fit the image
// allocation limit; null otherwise.
QImage readHeifData(const QByteArray &data);
// Whether `header` (the first 12 bytes or more) starts an HEIF container.
bool isHeifHeader(const QByteArray &header);

// JPEG of the image with its longer side at most `maxSide` pixels (never enlarged; sides
// truncated), drawn in sRGB onto white since JPEG has no alpha; `quality` from 0 to 1.
// Nothing for a null image, a side that truncates to 0 or a failed encoding.
std::optional<QByteArray> shrunkJPEG(const QImage &image, double maxSide, double quality);

// Image data sized for a model request: unchanged up to 2048 pixels and 1,500,000 bytes,
// else a JPEG thumbnail of at most 2048 pixels when that helps. Any failure gives `data`.
QByteArray thumbnailJPEG(const QByteArray &data);

// "image/png", "image/gif", "image/webp" or "image/jpeg", from the first 12 bytes.
QString imageMimeType(const QByteArray &data);
