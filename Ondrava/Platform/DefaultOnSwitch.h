#pragma once

#include <QString>

class AppDefaults;

// A switch of the user defaults that is on until it is turned off: only a stored false (a
// Boolean, or its text as an INI file gives it back) reads as off.
bool defaultOnSwitch(const AppDefaults &defaults, const QString &key);
