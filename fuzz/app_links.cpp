// Links of the program's scheme as the desktop, a scanned code or a paste hands them in:
// device links and family invites.
#include "FamilyInvite.h"
#include "FuzzInput.h"
#include "LinkPairing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzInput::text(data, size);
    LinkRequest::parse(text);
    FamilyInviteRoute::fromLink(text);
    FamilyScan::recognise(text);
    return 0;
}
