#pragma once

#include "Day.h"
#include "DocLevel.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Document;

// One document as a small card: title, the masked tail of its number and how long it is valid.
struct DocCard
{
    qint64 id = 0;
    QString type;
    QString title;
    std::optional<QString> tail;
    QString status;
    DocLevel level = DocLevel::none;

    friend bool operator==(const DocCard &, const DocCard &) = default;

    static DocCard make(const Document &document, const Day &today);
    // The owner's cards in document order; owner 0 is the user (the documents without owner,
    // and those of the user's own person when one is bound).
    static QList<DocCard> cards(qint64 owner, const QList<std::shared_ptr<Document>> &documents,
                                std::optional<qint64> selfPersonId, const Day &today);
};

// Catalogue order of the types (unknown types last), then record number.
void sortInDocumentOrder(QList<std::shared_ptr<Document>> &documents);
// A type's place in that order: unknown types after every known one.
qsizetype documentTypeRank(const QString &type);
