#pragma once

#include <QString>

// What the system calls this computer.
namespace HostName {

// The name the user gave the computer (systemd-hostnamed's pretty host name), empty when none
// is set or the service does not answer within half a second.
QString pretty();
// The network host name, empty when none is set.
QString plain();

} // namespace HostName
