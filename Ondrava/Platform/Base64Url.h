#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Base64 with "-" and "_" in place of "+" and "/", written without "=" padding.
namespace Base64Url {

QString encode(const QByteArray &bytes);
// Also takes the standard alphabet and "=" padding; none for anything else that is not base64.
std::optional<QByteArray> decode(const QString &text);

} // namespace Base64Url
