#include "DocCard.h"

#include "AppLanguage.h"
#include "DocTypes.h"
#include "Document.h"
#include "PersonLabel.h"

#include <QHash>

#include <algorithm>

qsizetype documentTypeRank(const QString &type)
{
    static const QHash<QString, qsizetype> ranks = [] {
        QHash<QString, qsizetype> out;
        const QStringList order = DocTypes::keys();
        for (qsizetype i = 0; i < order.size(); ++i)
            out.insert(order.at(i), out.value(order.at(i), i));
        return out;
    }();
    return ranks.value(type, ranks.size());
}

void sortInDocumentOrder(QList<std::shared_ptr<Document>> &documents)
{
    std::stable_sort(documents.begin(), documents.end(), [](const auto &a, const auto &b) {
        const auto pa = documentTypeRank(a->type());
        const auto pb = documentTypeRank(b->type());
        return pa != pb ? pa < pb : a->id() < b->id();
    });
}

DocCard DocCard::make(const Document &document, const Day &today)
{
    DocCard card;
    card.id = document.id();
    card.type = document.type();
    card.title = DocTypes::title(document.type(), document.name());
    const auto known = DocTypes::byKey().constFind(document.type());
    const bool carriesNumber = known == DocTypes::byKey().constEnd() || known->hasNumber;
    if (carriesNumber) {
        if (const QString tail = numberTail(document.number(), currentLanguage()); !tail.isEmpty())
            card.tail = tail;
    }
    const auto level = docLevel(today, document.type(), document.expiryDay());
    card.level = level ? level->first : DocLevel::none;
    card.status = level ? expiryCountdownText(level->second) : localizedText(QStringLiteral("长期"));
    return card;
}

QList<DocCard> DocCard::cards(qint64 owner, const QList<std::shared_ptr<Document>> &documents,
                              std::optional<qint64> selfPersonId, const Day &today)
{
    QList<std::shared_ptr<Document>> own;
    for (const auto &document : documents) {
        const auto person = document->personId();
        const bool mine = owner == 0 ? (!person || person == selfPersonId) : person == owner;
        if (mine)
            own << document;
    }
    sortInDocumentOrder(own);
    QList<DocCard> out;
    for (const auto &document : own)
        out << make(*document, today);
    return out;
}
