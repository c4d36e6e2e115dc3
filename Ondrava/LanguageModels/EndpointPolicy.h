#pragma once

#include "LLMError.h"

#include <QString>
#include <QUrl>

#include <optional>

// Whether a host is this machine or on a private network (loopback, private and link-local
// ranges, "localhost" and mDNS ".local" names).
bool isLocalNetworkHost(const QString &host);

// Whether a host is this machine: loopback, "localhost", this machine's name or one of its
// own addresses. Nothing is looked up.
bool isThisMachine(const QString &host);

// The URL of a request address that carries a service key, or the LLMError why it may not
// be used: no http(s) URL with a host ("invalid base url"), or plain http to a host that is
// not local, where the key would cross the internet unencrypted.
QUrl checkedEndpoint(const QString &address, const QString &provider);
