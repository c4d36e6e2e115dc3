#pragma once

#include <QString>

#include <optional>
#include <utility>

// AT-SPI's headers pull in GLib, whose "signals" member names clash with Qt's keywords.
#ifdef signals
#undef signals
#include <atspi/atspi.h>
#define signals Q_SIGNALS
#else
#include <atspi/atspi.h>
#endif

// The one table from AT-SPI roles to the AX role and subrole names the callers compare
// against ("AXTextField", "AXSecureTextField", ...); "AXUnknown" for a role it lacks.
std::pair<QString, std::optional<QString>> axRole(AtspiAccessible *accessible, AtspiRole role);
// The same from the role and the "multi-line" state read beforehand.
std::pair<QString, std::optional<QString>> axRole(AtspiRole role, bool multiLine);
// Whether the accessible's state set holds `state`; false when it does not answer.
bool hasState(AtspiAccessible *accessible, AtspiStateType state);
// The accessible's AT-SPI role, ATSPI_ROLE_INVALID when it does not answer.
AtspiRole atspiRoleOf(AtspiAccessible *accessible);
