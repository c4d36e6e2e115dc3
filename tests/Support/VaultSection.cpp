/*
 * Groups documents by owner in one pass, then walks the people to lay the groups out. Within the
 * filled and the empty sections the order of people is kept, because each list is appended to in
 * that order. A section's docs are sorted just before it joins the result.
 */
#include "VaultSection.h"

#include "DocCard.h"
#include "Document.h"
#include "Person.h"

#include <QSet>

QList<VaultSection> VaultSection::build(const QList<std::shared_ptr<Document>> &documents,
                                        const QList<std::shared_ptr<Person>> &people,
                                        std::optional<qint64> selfPersonId,
                                        const std::optional<QList<std::shared_ptr<Person>>> &everyone)
{
    QSet<qint64> known;
    // With everyone given, a person outside people still counts as known: their documents go to
    // byOwner, not to ownerless, and get no section here.
    for (const auto &person : everyone.value_or(people))
        known.insert(person->id());
    if (selfPersonId)
        known.insert(*selfPersonId);

    VaultSection mine{0, nullptr, {}};
    QHash<qint64, QList<std::shared_ptr<Document>>> byOwner;
    VaultSection ownerless{-1, nullptr, {}};
    for (const auto &document : documents) {
        const auto person = document->personId();
        if (!person || person == selfPersonId)
            mine.docs << document;
        else if (known.contains(*person))
            byOwner[*person] << document;
        else
            ownerless.docs << document;
    }

    QList<VaultSection> out;
    sortInDocumentOrder(mine.docs);
    out << mine;
    QList<VaultSection> empty;
    for (const auto &person : people) {
        if (selfPersonId && person->id() == *selfPersonId)
            continue;
        // value() gives an empty list for a person without documents, so they still get a section.
        VaultSection section{person->id(), person, byOwner.value(person->id())};
        sortInDocumentOrder(section.docs);
        (section.docs.isEmpty() ? empty : out) << section;
    }
    out << empty;
    if (!ownerless.docs.isEmpty()) {
        sortInDocumentOrder(ownerless.docs);
        out << ownerless;
    }
    return out;
}
