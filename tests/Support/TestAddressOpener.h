#pragma once

#include "AddressOpener.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

// Notes every address it was asked to open, and opens it.
class TestAddressOpener : public AddressOpener
{
public:
    bool handlesScheme(const QString &scheme) override { return !schemes || schemes->contains(scheme); }
    bool open(const QUrl &url) override
    {
        opened << url;
        return true;
    }

    // The schemes it has a handler for; none: every one.
    std::optional<QStringList> schemes;
    QList<QUrl> opened;
};
