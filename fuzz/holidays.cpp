// The holiday table as the holiday service hands it over: decoded, and indexed by day.
#include "FuzzInput.h"
#include "HolidayStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto table = Holidays::decode(FuzzInput::bytes(data, size));
    if (!table)
        return 0;
    const Holidays::CNIndex index = Holidays::CNIndex::build(*table);
    index.entry(*Day::make(2025, 10, 1));
    return 0;
}
