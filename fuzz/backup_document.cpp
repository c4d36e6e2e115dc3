// The backup document: the records of every kind as JSON.
#include "BackupData.h"
#include "FuzzInput.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const BackupData decoded = BackupData::decode(FuzzInput::bytes(data, size));
        BackupData::encode(decoded);
    } catch (const BackupError &) {
    }
    return 0;
}
