// The calculator's expressions, in both angle units.
#include "CalcEngine.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzInput::text(data, size);
    CalcEngine::compute(text, false, true);
    CalcEngine::compute(text, true, false);
    return 0;
}
