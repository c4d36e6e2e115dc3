#pragma once

#include "AddressOpener.h"

#include <QString>

#include <memory>

// The one place that builds and opens the addresses of other applications: text messages and
// mails filled in but not sent, calls and map searches. Every part of an address is checked
// and percent-encoded here; an address nothing on the desktop handles is never reported as
// opened. The actions throw ToolError with the text the tools give back to the model.
class SystemPresenter
{
public:
    explicit SystemPresenter(std::shared_ptr<AddressOpener> opener = std::make_shared<DesktopAddressOpener>());


    QString composeSMS(const QString &to, const QString &body);
    QString composeEmail(const QString &to, const QString &subject, const QString &body);
    // Dials a number the user then confirms.
    QString placeCall(const QString &number);
    // Searches the map application for a place.
    QString openMap(const QString &query);

    // "sms:NUMBER?body=…" with every part percent-encoded; empty when the number is no number.
    static QString smsAddress(const QString &to, const QString &body);
    // "mailto:ADDRESS?subject=…&body=…"; empty when the recipient is no single address.
    static QString mailAddress(const QString &to, const QString &subject, const QString &body);
    // "tel://NUMBER"; empty when the number is no number.
    static QString callAddress(const QString &number);
    // The map applications' search addresses, in the order they are tried.
    static QStringList mapAddresses(const QString &query);

private:
    bool openChecked(const QString &address);

    std::shared_ptr<AddressOpener> m_opener;
};
