// Statement archives, plain and with a password (tried again with one when it asks).
#include "FuzzInput.h"
#include "StatementFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzInput::bytes(data, size);
    const auto outcome = StatementFile::read(bytes, QStringLiteral("statement.zip"), std::nullopt, {});
    if (outcome.kind == StatementFile::Outcome::Case::needsPassword)
        StatementFile::read(bytes, QStringLiteral("statement.zip"), QStringLiteral("123456"), {});
    return 0;
}
