#pragma once

#include <QStringView>

// Whether the text is an optional sign and ASCII digits, one final line end allowed: what the
// pattern "^[+-]?[0-9]+$" accepts. Checked by hand, as the check runs at start and a pattern
// there costs the expression compiler's code in memory.
bool isSignedDigits(QStringView text);
