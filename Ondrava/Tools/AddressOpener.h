#pragma once

#include "DesktopApps.h"

#include <QString>
#include <QUrl>

#include <memory>

// Hands addresses (sms:, mailto:, tel:, maps, web) to other applications.
class AddressOpener
{
public:
    virtual ~AddressOpener() = default;
    // Whether an installed application takes addresses of this scheme.
    virtual bool handlesScheme(const QString &scheme) = 0;
    virtual bool open(const QUrl &url) = 0;
};

// The desktop's applications say whether a handler exists, since QDesktopServices reports
// success even when xdg-open finds nothing; the address then goes to the desktop.
class DesktopAddressOpener : public AddressOpener
{
public:
    explicit DesktopAddressOpener(std::shared_ptr<DesktopApps> apps = nullptr);
    bool handlesScheme(const QString &scheme) override;
    bool open(const QUrl &url) override;

private:
    std::shared_ptr<DesktopApps> m_apps;
};
