// Recognised text of tickets and bookings.
#include "FuzzInput.h"
#include "ItineraryParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzInput::text(data, size);
    ItineraryParser::looksLikeItinerary(text);
    ItineraryParser::parse(text);
    return 0;
}
