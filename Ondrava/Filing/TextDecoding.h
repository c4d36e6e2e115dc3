#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Strict decoders for text from outside: a byte sequence that is not valid in the encoding
// gives no text instead of replacement characters, so that callers can try the next encoding.
namespace TextDecoding {

std::optional<QString> utf8(QByteArrayView bytes);
// GB18030 (the 2005 mapping ICU ships, a superset of the 2000 edition and of GBK).
std::optional<QString> gb18030(QByteArrayView bytes);
// UTF-8, then GB18030; none when neither reads.
std::optional<QString> utf8OrGb18030(QByteArrayView bytes);

} // namespace TextDecoding
