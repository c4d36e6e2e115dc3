// Statement workbooks: the ZIP package, its XML parts and the statement parser behind them.
#include "FuzzInput.h"
#include "StatementFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StatementFile::read(FuzzInput::bytes(data, size), QStringLiteral("statement.xlsx"), std::nullopt, {});
    return 0;
}
