// Statement files read as CSV text, with a recorded expense for the duplicate test.
#include "FuzzInput.h"
#include "StatementFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QList<ExistingExpense> existing = {{*Day::make(2024, 1, 15), 30, QStringLiteral("美团")}};
    StatementFile::read(FuzzInput::bytes(data, size), QStringLiteral("statement.csv"), std::nullopt, existing);
    return 0;
}
