/*
 * Hands model text to the JSON helpers and returns their results.
 */
#include "SSEAccumulator.h"

std::optional<JSONObject> extractJSONObject(const QString &text)
{
    return JSON::extractObject(text);
}

JSONObject parseArguments(const QString &text)
{
    return JSON::parseArguments(text);
}
