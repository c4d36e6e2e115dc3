// Record fields as the relay hands them over: read, and written back.
#include "FuzzInput.h"
#include "SyncValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const SyncFields fields = fieldsFromJSON(FuzzInput::bytes(data, size));
    if (const auto written = fieldsToJSON(fields))
        fieldsFromJSON(*written);
    return 0;
}
