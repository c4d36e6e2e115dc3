#pragma once

#include <QList>

#include <memory>
#include <optional>

class Document;
class Person;

// One group of the documents vault: the user's (owner 0), a person's, or the documents whose
// owner is unknown (owner -1).
struct VaultSection
{
    qint64 ownerId = 0;
    std::shared_ptr<Person> person;
    QList<std::shared_ptr<Document>> docs;

    // The user's section first (always), then the people with documents, the people without,
    // and last the documents whose owner is no known person. A document without owner is always
    // the user's, also while a person is bound as the user.
    static QList<VaultSection> build(const QList<std::shared_ptr<Document>> &documents,
                                     const QList<std::shared_ptr<Person>> &people, std::optional<qint64> selfPersonId,
                                     const std::optional<QList<std::shared_ptr<Person>>> &everyone = std::nullopt);
};
