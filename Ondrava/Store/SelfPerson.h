#pragma once

#include <QHash>
#include <QList>

#include <memory>
#include <optional>

class Document;
class Person;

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
