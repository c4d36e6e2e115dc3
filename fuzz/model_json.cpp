// JSON in a model's replies: a tool call's arguments as the model wrote them (wrapped in prose
// or code fences), and whole values read and written back.
#include "FuzzInput.h"
#include "JSON.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzInput::text(data, size);
    const JSONObject arguments = JSON::parseArguments(text);
    for (const auto &[key, value] : arguments) {
        argString(arguments, key);
        argInt(arguments, key);
    }
    if (const auto value = JSON::parse(FuzzInput::bytes(data, size))) {
        const auto again = JSON::parse(value->encodedUtf8());
        if (!again)
            std::abort();
    }
    return 0;
}
