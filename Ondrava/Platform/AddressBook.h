#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

template<typename Parsed>
class VdirFileCache;

// One contact card as the address book holds it.
struct AddressCard
{
    struct Phone
    {
        // "cell", "iphone", "main", "home", "work", "fax", "pager", "other", a label the card
        // carries itself (X-ABLabel), or empty.
        QString label;
        QString value;
    };
    QString fullName; // FN
    QString familyName;
    QString givenName;
    QStringList nicknames;
    QString org;
    QList<Phone> phones;
    QStringList emails;
    // 0 when missing; a birthday without a year keeps month and day.
    int birthYear = 0;
    int birthMonth = 0;
    int birthDay = 0;
};

// The user's address books, read only.
class AddressBook
{
public:
    virtual ~AddressBook() = default;
    // 3 readable, 2 there but not readable, 0 not there (FolderAccess).
    virtual int status() const = 0;
    // Every card, in a stable order (by file path).
    virtual QList<AddressCard> cards() const = 0;
};

class NullAddressBook : public AddressBook
{
public:
    int status() const override { return 0; }
    QList<AddressCard> cards() const override { return {}; }
};

// vCard 3 and 4 files (.vcf, one or more cards each) below a folder, one address book per
// subfolder, read with libebook-contacts, each file parsed once and kept current with a file
// watcher. Large files, symbolic links and cards that are not
// UTF-8 are skipped one by one.
class VcardAddressBook : public AddressBook
{
public:
    explicit VcardAddressBook(std::function<QString()> folder);
    ~VcardAddressBook() override;
    int status() const override;
    QList<AddressCard> cards() const override;

    // The cards of one vCard text.
    static QList<AddressCard> parse(const QByteArray &text);

    static constexpr qint64 maxFileSize = 4 * 1024 * 1024;
    static constexpr int maxFiles = 20000;

private:
    std::function<QString()> m_folder;
    // Each file parsed once and read again when the watcher says it changed.
    std::unique_ptr<VdirFileCache<QList<AddressCard>>> m_files;
    mutable QList<AddressCard> m_cards;
    mutable quint64 m_cardsGeneration = 0;
};
