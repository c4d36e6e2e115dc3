#pragma once

#include <QtGlobal>

// The process id the tests give another application. Linux hands out ids below 4,194,304, so it
// is never the test's own: code that leaves its own windows alone would otherwise see itself
// whenever a test happened to run under the id.
inline constexpr qint64 OtherProcessId = 4'194'304;
