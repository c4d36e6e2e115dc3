#pragma once

#include <QByteArrayView>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// JSON as a service sends it, read the way a browser reads it: bytes that are no UTF-8
// (a stray 0xFF, an overlong form, a cut sequence) and escapes of unpaired surrogates
// ("\ud800" with no low half) become U+FFFD, and everything around them is kept. A strict
// parse refused the whole text, and with it every word of a delta for one bad byte.

// The text with every ill-formed UTF-8 sequence replaced as the WHATWG decoder does (one
// U+FFFD per maximal subpart) and every escape of an unpaired surrogate inside a string
// replaced by "\ufffd"; none when there was nothing to replace.
std::optional<std::string> repairedJsonText(QByteArrayView text);

// The parsed value; a text that does not parse as it is gets one more try repaired. A
// discarded value when neither parses.
nlohmann::json parseReceivedJson(QByteArrayView text);

// The value of the four hex digits of a \u escape at `at`; -1 where there are not four.
int jsonHexQuad(const char *at, const char *end);
