#include "VaultScreenModel.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "DocCard.h"
#include "DocLevel.h"
#include "DocTypes.h"
#include "Document.h"
#include "Navigator.h"
#include "Person.h"
#include "ShellDates.h"

#include <algorithm>

VaultScreenModel::VaultScreenModel(RecordEnvironment environment, QObject *parent)
    : RecordScreenModel(std::move(environment), parent), m_gate(m_env.settings)
{
    watch({Document::staticSchema().typeName, Person::staticSchema().typeName});
    reload();
}

namespace {

// A document as the grouping needs it: its place in document order.
struct DocumentKey
{
    qsizetype rank = 0;
    qint64 id = 0;
    bool operator<(const DocumentKey &other) const { return rank != other.rank ? rank < other.rank : id < other.id; }
};

// One section of the page: its owner and the documents of it that are shown.
struct PlannedSection
{
    qint64 ownerId = 0;
    bool person = false;
    QList<qint64> documents;
};

} // namespace

void VaultScreenModel::loadRecords()
{
    m_sections.clear();
    if (!m_env.store) {
        m_empty = true;
        emit sectionsChanged();
        return;
    }
    // The grouping needs only the numbers, types and owners of every document and the order of
    // the people; whole records are read only for the rows shown.
    ModelContext &context = m_env.store->context();
    QList<qint64> personOrder;
    context.visit<Person>({Person::f_id},
                          FetchDescriptor{std::nullopt, {Person::q(Person::f_name).ascending()}, std::nullopt, 0},
                          [&](const QVariantList &row) { personOrder << row.at(0).toLongLong(); });
    const auto self = selfPersonId();
    QSet<qint64> known(personOrder.cbegin(), personOrder.cend());
    if (self)
        known.insert(*self);
    // A document without owner is the user's, also while a person is bound as the user.
    QList<DocumentKey> mine;
    QList<DocumentKey> ownerless;
    QHash<qint64, QList<DocumentKey>> byOwner;
    context.visit<Document>({Document::f_id, Document::f_type, Document::f_personId}, {}, [&](const QVariantList &row) {
        const DocumentKey key{documentTypeRank(row.at(1).toString()), row.at(0).toLongLong()};
        const QVariant &owner = row.at(2);
        if (owner.isNull() || owner.toLongLong() == self)
            mine << key;
        else if (known.contains(owner.toLongLong()))
            byOwner[owner.toLongLong()] << key;
        else
            ownerless << key;
    });
    m_empty = mine.isEmpty() && ownerless.isEmpty() && byOwner.isEmpty();

    // Sections and their rows count together against the rows shown: the user's section
    // first, then the people with documents, the people without, and last the documents whose
    // owner is no known person.
    QList<PlannedSection> planned;
    int shown = 0;
    bool more = false;
    auto plan = [&](qint64 ownerId, bool person, QList<DocumentKey> documents) {
        if (more)
            return;
        if (shown >= shownRows()) {
            more = true;
            return;
        }
        ++shown;
        std::sort(documents.begin(), documents.end());
        PlannedSection section{ownerId, person, {}};
        for (const DocumentKey &document : std::as_const(documents)) {
            if (shown >= shownRows()) {
                more = true;
                break;
            }
            ++shown;
            section.documents << document.id;
        }
        planned << section;
    };
    plan(0, false, mine);
    for (const bool withDocuments : {true, false}) {
        for (const qint64 id : std::as_const(personOrder)) {
            if (more)
                break;
            if (self && id == *self)
                continue;
            const auto owned = byOwner.constFind(id);
            if ((owned != byOwner.constEnd()) == withDocuments)
                plan(id, true, owned != byOwner.constEnd() ? *owned : QList<DocumentKey>());
        }
    }
    if (!ownerless.isEmpty())
        plan(-1, false, ownerless);

    QVariantList shownDocuments;
    QVariantList shownPeople;
    for (const PlannedSection &section : std::as_const(planned)) {
        if (section.person)
            shownPeople << section.ownerId;
        for (qint64 id : section.documents)
            shownDocuments << id;
    }
    QHash<qint64, std::shared_ptr<Document>> documents;
    if (!shownDocuments.isEmpty()) {
        for (auto &document : m_env.store->fetch<Document>(
                 FetchDescriptor{Document::q(Document::f_id).in(shownDocuments), {}, std::nullopt, 0}))
            documents.insert(document->id(), std::move(document));
    }
    QHash<qint64, std::shared_ptr<Person>> people;
    if (!shownPeople.isEmpty()) {
        for (auto &person : m_env.store->fetch<Person>(
                 FetchDescriptor{Person::q(Person::f_id).in(shownPeople), {}, std::nullopt, 0}))
            people.insert(person->id(), std::move(person));
    }

    const Day day = today();
    const QString language = currentLanguage();
    for (const PlannedSection &section : std::as_const(planned)) {
        QString title;
        QString shortName;
        if (section.ownerId == 0) {
            title = shortName = localizedText(QStringLiteral("我"));
        } else if (const auto person = section.person ? people.value(section.ownerId) : nullptr) {
            title = person->displayLabel();
            shortName = ShellDates::personDisplayName(person->name(), person->relation());
        } else {
            title = localizedText(QStringLiteral("没有归属的证件"));
        }
        QVariantList rows;
        for (qint64 id : section.documents) {
            const auto document = documents.value(id);
            if (!document)
                continue;
            const DocCard card = DocCard::make(*document, day);
            QStringList parts;
            const QString typeName = DocTypes::name(document->type(), language);
            if (typeName != card.title)
                parts << typeName;
            if (const auto tail = ShellDates::numberTail(document->number()))
                parts << *tail;
            if (!document->holder().isEmpty())
                parts << document->holder().left(100);
            rows.append(QVariantMap{
                {QStringLiteral("id"), document->id()},
                {QStringLiteral("title"), card.title.left(200)},
                {QStringLiteral("subtitle"), parts.join(QStringLiteral(" · "))},
                {QStringLiteral("trailing"), card.status},
                {QStringLiteral("level"), docLevelName(card.level)},
                {QStringLiteral("type"), document->type()},
            });
        }
        m_sections.append(QVariantMap{
            {QStringLiteral("ownerId"), section.ownerId},
            {QStringLiteral("title"), title},
            {QStringLiteral("shortName"), shortName},
            {QStringLiteral("unassigned"), section.ownerId == -1},
            {QStringLiteral("rows"), rows},
        });
    }
    setHasMore(more);
    emit sectionsChanged();
}

void VaultScreenModel::openDocument(qint64 id)
{
    if (m_env.navigator)
        m_env.navigator->go(Route::numbered(Route::Case::doc, id));
}

void VaultScreenModel::addDocument(qint64 ownerId)
{
    if (!m_env.navigator)
        return;
    m_env.navigator->go(ownerId == 0 ? Route::numbered(Route::Case::doc, 0)
                                     : Route::numbered(Route::Case::docFor, ownerId));
}

void VaultScreenModel::dismiss()
{
    if (m_env.navigator)
        m_env.navigator->back();
}
