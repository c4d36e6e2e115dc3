#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// QR codes of the pairing views, through ZXing-C++.
namespace PairQR {

// The text's UTF-8 as a QR code at level M, ten pixels a module, no margin; null when it
// cannot be encoded.
QImage makeImage(const QString &text);
// The text of the first QR code found in a picture file's bytes; none when the bytes are no
// picture or hold no readable code.
std::optional<QString> readText(const QByteArray &fileBytes);

} // namespace PairQR
