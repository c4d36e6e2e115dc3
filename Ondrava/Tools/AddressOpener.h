#pragma once

#include <QString>
#include <QUrl>

// Hands addresses (sms:, mailto:, tel:, maps, web) to other applications.
class AddressOpener
{
public:
    virtual ~AddressOpener() = default;
    // Whether an installed application takes addresses of this scheme.
    virtual bool handlesScheme(const QString &scheme) = 0;
    virtual bool open(const QUrl &url) = 0;
};

// GIO says whether a handler exists, since QDesktopServices reports success even when
// xdg-open finds nothing; the address then goes to the desktop.
class DesktopAddressOpener : public AddressOpener
{
public:
    bool handlesScheme(const QString &scheme) override;
    bool open(const QUrl &url) override;
};
