#pragma once

#include <QHash>
#include <QList>

#include <memory>
#include <optional>

class Document;
class Person;

// Which Person record stands for the user, when one does. Asked afresh each time: the user
// binds and unbinds it. The features hold this; the container's reads the family's binding.
class SelfPerson
{
public:
    virtual ~SelfPerson() = default;
    virtual std::optional<qint64> id() const = 0;

    // No person stands for the user: what a feature holds until it is given the container's.
    static const SelfPerson &none();
};

// Nobody is bound (tests, previews, a feature built without a container).
class NoSelfPerson final : public SelfPerson
{
public:
    std::optional<qint64> id() const override { return std::nullopt; }
};

inline const SelfPerson &SelfPerson::none()
{
    static const NoSelfPerson nobody;
    return nobody;
}

// The self person is the Person record that stands for the user in the family. A document
// without a person is the user's own; these let every list of people and documents treat
// the self person as the user. `selfId` is the self person's record number, none without one.

// The people other than the self person, in input order.
QList<std::shared_ptr<Person>> peopleExcludingSelf(const QList<std::shared_ptr<Person>> &people,
                                                   std::optional<qint64> selfId);
// The person a document belongs to; none for the user's own documents and for a person not
// in `people`.
std::shared_ptr<Person> documentOwner(const Document &document, const QHash<qint64, std::shared_ptr<Person>> &people,
                                      std::optional<qint64> selfId);
// Whether a document names a person who is not in `people` (and is not the user).
bool belongsToUnlistedPerson(const Document &document, const QHash<qint64, std::shared_ptr<Person>> &people,
                             std::optional<qint64> selfId);
// Whether a document is the user's own: no person, or the self person.
bool isDocumentForPerson(const Document &document, std::optional<qint64> selfId);
