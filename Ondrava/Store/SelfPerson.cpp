/*
 * Separates the user's own documents and people from those of others. The document functions share
 * otherPersonId(), so they agree that a document naming nobody or the self person is the user's.
 */
#include "SelfPerson.h"

#include "Document.h"
#include "Person.h"

namespace {

// The person a document names, unless that is nobody or the user.
std::optional<qint64> otherPersonId(const Document &document, std::optional<qint64> selfId)
{
    const auto personId = document.personId();
    // With selfId 7, a document of person 7 gives none and one of person 9 gives 9; without a
    // selfId, person 7 counts as someone else.
    if (!personId || (selfId && *selfId == *personId))
        return std::nullopt;
    return personId;
}

} // namespace

QList<std::shared_ptr<Person>> peopleExcludingSelf(const QList<std::shared_ptr<Person>> &people,
                                                   std::optional<qint64> selfId)
{
    if (!selfId)
        return people;
    QList<std::shared_ptr<Person>> out;
    out.reserve(people.size());
    for (const auto &person : people) {
        if (person->id() != *selfId)
            out << person;
    }
    return out;
}

std::shared_ptr<Person> documentOwner(const Document &document, const QHash<qint64, std::shared_ptr<Person>> &people,
                                      std::optional<qint64> selfId)
{
    const auto personId = otherPersonId(document, selfId);
    // Null covers both the user's own document and a person missing from the hash;
    // belongsToUnlistedPerson() tells the two apart.
    return personId ? people.value(*personId) : nullptr;
}

bool belongsToUnlistedPerson(const Document &document, const QHash<qint64, std::shared_ptr<Person>> &people,
                             std::optional<qint64> selfId)
{
    const auto personId = otherPersonId(document, selfId);
    return personId && !people.contains(*personId);
}

bool isDocumentForPerson(const Document &document, std::optional<qint64> selfId)
{
    return !otherPersonId(document, selfId).has_value();
}
