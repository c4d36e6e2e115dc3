// Links of the program's scheme as the desktop, a scanned code or a paste hands them in:
// pairing links, device links and family invites.
#include "FamilyInvite.h"
#include "FuzzInput.h"
#include "LinkPairing.h"
#include "SyncKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzInput::text(data, size);
    parsePairingURL(text);
    LinkRequest::parse(text);
    FamilyInviteRoute::fromLink(text);
    FamilyScan::recognise(text);
    return 0;
}
