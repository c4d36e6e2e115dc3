#include "TextDecoding.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace TextDecoding {

std::optional<QString> utf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> gb18030(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open("GB18030", &status), &ucnv_close);
    if (U_FAILURE(status))
        return std::nullopt;
    // Stop at the first byte sequence GB18030 does not define, instead of substituting.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Every GB18030 byte gives at most one UTF-16 unit, four bytes at most two.
    if (bytes.size() > qsizetype(std::numeric_limits<int>::max() / 2))
        return std::nullopt;
    QString text(bytes.size() + 1, Qt::Uninitialized);
    UChar *target = reinterpret_cast<UChar *>(text.data());
    UChar *const targetStart = target;
    const char *source = bytes.data();
    ucnv_toUnicode(converter.get(), &target, targetStart + text.size(), &source, bytes.data() + bytes.size(), nullptr,
                   true, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    text.truncate(target - targetStart);
    return text;
}

std::optional<QString> utf8OrGb18030(QByteArrayView bytes)
{
    if (auto text = utf8(bytes))
        return text;
    return gb18030(bytes);
}

} // namespace TextDecoding
