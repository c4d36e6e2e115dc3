// Address book files (vCard).
#include "AddressBook.h"
#include "FuzzInput.h"

// The vCard library loses a few bytes on a grouped property whose name breaks the grammar
// ("item1.a b:…"), inside its own parser, reading the card's attributes. Only that leak is left
// out: one whose stack holds e_vcard_get_attributes.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:e_vcard_get_attributes\n";
}

// The library keeps no frame pointers, so the fast unwinder's stack of an allocation in it ends
// in GLib's realloc. Allocations are unwound from the unwind tables instead: whole stacks, at a
// third of the inputs a second.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    VcardAddressBook::parse(FuzzInput::bytes(data, size));
    return 0;
}
