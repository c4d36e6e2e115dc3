#pragma once

#include "AddressOpener.h"
#include "Clock.h"
#include "Tool.h"

#include <QDateTime>

#include <functional>
#include <memory>

class DataStore;
class SystemPresenter;

// A contact found in the address book, reduced to what the message and call tools need.
struct ContactMatch
{
    QString name;
    std::optional<QString> preferredPhone;
    QString description; // name, organisation, phones, mails, birthday in one line
};

// The contacts connector as the device tools see it.
class ContactsLookup
{
public:
    virtual ~ContactsLookup() = default;
    // Switched on by the user and readable.
    virtual bool usable() = 0;
    virtual QList<ContactMatch> search(const QString &query, int limit) = 0;
};

struct Recipient
{
    QString name;
    QString phone;
};

// The recipient of a message or call: digits in the text make a number, else a stored person
// of that exact name with a phone, else one contact with a number. Throws ToolError otherwise.
Recipient resolveRecipient(const QString &to, DataStore &store, ContactsLookup *contacts);

// Percent-encodes a URL query value: "&", "=", "?" and "+" are encoded too.
QString urlQueryEncode(const QString &text);

// One phone number made only of ASCII digits with an optional leading "+", or nothing.
std::optional<QString> normalizedPhoneNumber(const QString &text);
// One plain mail address ("name@example.org"), or nothing.
bool isSingleMailAddress(const QString &text);

struct NativeToolDeps
{
    std::shared_ptr<AddressOpener> opener = std::make_shared<DesktopAddressOpener>();
    // Builds and opens message, mail, call and map addresses; by default over `opener`.
    std::shared_ptr<SystemPresenter> presenter;
    const Clock *clock = &Clock::system();
    std::function<QString()> calendarFolder;
    // Sets an alarm at the moment: (alarm id, answer for the model); throws ToolError. None:
    // alarms cannot be set.
    std::function<QCoro::Task<std::pair<QString, QString>>(QString label, QDateTime moment)> setAlarm;
};

// The eight device tools, in the order offered to the model.
ToolList nativeTools(DataStore &store, ContactsLookup *contacts, NativeToolDeps deps = {});
