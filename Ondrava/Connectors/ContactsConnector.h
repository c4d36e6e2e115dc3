#pragma once

#include "Connector.h"
#include "NativeTools.h"

#include <QList>
#include <QPair>

#include <optional>

class AddressBook;
struct AddressCard;

// The user's address books (vCard folders, setting "contacts.folder"), read only: people by
// name with their numbers, addresses, company and birthday. Also the device tools' lookup of
// a recipient's number.
class ContactsConnector : public Connector, public ContactsLookup
{
    Q_OBJECT
public:
    struct Match
    {
        QString name;
        QString org;
        QList<QPair<QString, QString>> phones; // (label, value)
        QStringList emails;
        std::optional<QString> birthday;

        // The mobile, else the iPhone, else the main number; else the first; none without phones.
        std::optional<QString> primaryPhone() const;
        friend bool operator==(const Match &a, const Match &b);
    };

    ContactsConnector(std::shared_ptr<AddressBook> book, AppDefaults &defaults, std::shared_ptr<FolderChooser> chooser,
                      QObject *parent = nullptr);
    ~ContactsConnector() override;

    // The setting "contacts.folder", else "contacts" under the data folder.
    static QString folderIn(AppDefaults &defaults);

    QString name() const override;
    QString icon() const override { return QStringLiteral("person.crop.circle"); }
    QString summary() const override;
    QStringList privacyNotes() const override;
    ToolList tools() override;

    // The first `limit` cards whose name, nickname or company contains the query (ignoring
    // case); empty unless the connector works.
    QList<Match> search(const QString &query, int limit) const;
    // "name（org） · 电话：… · 邮箱：… · 生日：…"
    static QString describe(const Match &match);
    static Match matchFromCard(const AddressCard &card);
    // "03-07" or "1990-03-07"; none without month and day.
    static std::optional<QString> birthdayText(int year, int month, int day);
    // The application's own text of a phone label of the address book.
    static QString phoneLabelText(const QString &label);

    // ContactsLookup
    bool usable() override { return enabled(); }
    QList<ContactMatch> search(const QString &query, int limit) override;

protected:
    int systemStatus() const override;

private:
    std::shared_ptr<AddressBook> m_book;
};
