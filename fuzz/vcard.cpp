// Address book files (vCard).
#include "AddressBook.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VcardAddressBook::parse(FuzzInput::bytes(data, size));
    return 0;
}
