#pragma once

#include "AddressOpener.h"

#include <QString>

#include <memory>

// Opens prepared text messages and mails, filled in but not sent, in the desktop's own
// applications. Throws ToolError when nothing can take the address.
class SystemPresenter
{
public:
    explicit SystemPresenter(std::shared_ptr<AddressOpener> opener = std::make_shared<DesktopAddressOpener>());

    static SystemPresenter &shared();

    QString composeSMS(const QString &to, const QString &body);
    QString composeEmail(const QString &to, const QString &subject, const QString &body);

    // "sms:NUMBER?body=…" with every part percent-encoded; empty when the number is no number.
    static QString smsAddress(const QString &to, const QString &body);
    // "mailto:ADDRESS?subject=…&body=…"; empty when the recipient is no single address.
    static QString mailAddress(const QString &to, const QString &subject, const QString &body);

private:
    bool openChecked(const QString &address);

    std::shared_ptr<AddressOpener> m_opener;
};
