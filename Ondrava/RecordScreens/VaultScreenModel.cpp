/*
 * Lays out the documents page as sections by owner, limited to the number of rows the base class
 * currently shows. `loadRecords` works in two stages: it first plans which owners and document
 * numbers fit, reading only a few columns, then `showPage` fetches the whole records for that plan
 * and builds the rows. When the user's own documents already fill the page, a shorter path plans
 * them type by type and skips the grouping of all owners. Owner 0 stands for the user's section
 * and -1 for documents of no known person, in the plan as well as in the rows.
 */
#include "VaultScreenModel.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "DocCard.h"
#include "DocLevel.h"
#include "DocTypes.h"
#include "Document.h"
#include "Navigator.h"
#include "Person.h"
#include "PersonLabel.h"

#include <algorithm>
#include <vector>

VaultScreenModel::VaultScreenModel(RecordDeps deps, QObject *parent)
    : RecordScreenModel(std::move(deps), parent), m_gate(m_deps.preferences, m_deps.owner, m_deps.ownerVerification)
{
    // People are watched too, because their names give the section titles and the order of the
    // sections.
    watch({Document::staticSchema().typeName, Person::staticSchema().typeName});
    // Has to come before `reload`, which already plans its page by this number.
    setFirstPageRows(firstPageRows);
    reload();
}

namespace {

// A document as the grouping needs it: its place in document order.
struct DocumentKey
{
    qsizetype rank = 0;
    qint64 id = 0;
    // Orders by type rank first and by number within a type, so documents 7 and 3 of the same type
    // come out as 3, 7.
    bool operator<(const DocumentKey &other) const { return rank != other.rank ? rank < other.rank : id < other.id; }
};

// A document's group and owner, in the order of the page's sections (people by number here;
// the page takes them in name order).
struct OwnedDocument
{
    enum Group { Mine, Person, Ownerless };
    Group group = Mine;
    qint64 owner = 0;
    DocumentKey key;
    bool operator<(const OwnedDocument &other) const
    {
        // Group, then owner, then document order: this puts all documents of one section next to
        // each other, which the scan for runs in `loadRecords` depends on.
        if (group != other.group)
            return group < other.group;
        if (owner != other.owner)
            return owner < other.owner;
        return key < other.key;
    }
};

} // namespace

void VaultScreenModel::loadRecords()
{
    if (!m_deps.store) {
        m_sections.setRows({});
        setEmpty(true);
        return;
    }
    ModelContext &context = m_deps.store->context();
    const auto self = selfPersonId();
    // A document without owner is the user's, also while a person is bound as the user: each
    // owner read apart, over the index of owner, type and number.
    QList<Predicate> mine{Document::q(Document::f_personId).isNull()};
    if (self)
        mine << (Document::q(Document::f_personId) == *self);
    // Counts only as far as the page needs. With 11 rows shown and 8 documents without owner, the
    // second query is limited to 3, so the count stops at 11 however many there are.
    qsizetype mineCount = 0;
    for (const Predicate &owner : std::as_const(mine)) {
        if (mineCount < shownRows())
            context.visit<Document>({Document::f_id}, FetchDescriptor{owner, {}, int(shownRows() - mineCount), 0},
                                    [&](const QVariantList &) { ++mineCount; });
    }
    // The user's section comes first: when it holds more than the page, the page is its first
    // documents in document order, asked for type by type, and nobody else's are read.
    if (mineCount >= shownRows()) {
        // The section heading takes one of the rows, which is why `take` below fills up to
        // `shownRows() - 1`: 10 documents for 11 rows.
        PlannedSection section{0, false, {}};
        const auto take = [&](const Predicate &which) {
            const int left = shownRows() - 1 - int(section.documents.size());
            if (left <= 0)
                return;
            QList<qint64> ids;
            for (const Predicate &owner : std::as_const(mine)) {
                context.visit<Document>({Document::f_id},
                                        FetchDescriptor{owner && which, {Document::q(Document::f_id).ascending()}, left, 0},
                                        [&](const QVariantList &row) { ids << row.at(0).toLongLong(); });
            }
            // Each owner's query gives its own lowest numbers, up to `left`, so the first `left`
            // of both together are certain to be among them. With `left` 3, the lists 2, 9, 12 and
            // 4, 5, 8 merge to 2, 4, 5.
            std::sort(ids.begin(), ids.end());
            section.documents << ids.mid(0, left);
        };
        QStringList types;
        for (const QString &type : DocTypes::keys()) {
            // A type is taken once even if the keys repeat it, otherwise its documents would be
            // listed twice. The collected list also serves to exclude the known types in the last
            // step.
            if (!types.contains(type)) {
                types << type;
                take(Document::q(Document::f_type) == type);
            }
        }
        // Types this program does not know come after every known one.
        take(!Document::q(Document::f_type).in(QVariantList(types.cbegin(), types.cend()))
             || Document::q(Document::f_type).isNull());
        showPage({section}, false);
        // Certain without another query: at least `shownRows()` documents were counted and one
        // fewer fits beside the heading.
        setHasMore(true);
        return;
    }

    // Else the grouping needs the numbers, types and owners of every document and the order of
    // the people; whole records are read only for the rows shown.
    QList<qint64> personOrder;
    context.visit<Person>({Person::f_id},
                          FetchDescriptor{std::nullopt, {Person::q(Person::f_name).ascending()}, std::nullopt, 0},
                          [&](const QVariantList &row) { personOrder << row.at(0).toLongLong(); });
    QSet<qint64> known(personOrder.cbegin(), personOrder.cend());
    if (self)
        known.insert(*self);
    // One flat list sorted once into its groups: a list per owner costs an allocation per person.
    std::vector<OwnedDocument> owned;
    context.visit<Document>({Document::f_id, Document::f_type, Document::f_personId}, {}, [&](const QVariantList &row) {
        OwnedDocument document{OwnedDocument::Mine, 0, {documentTypeRank(row.at(1).toString()), row.at(0).toLongLong()}};
        const QVariant &owner = row.at(2);
        // Documents without owner and those of the bound person both stay in `Mine` with owner 0,
        // so they sort into one run. While no person is bound, `self` is empty and differs from
        // every number.
        if (!owner.isNull() && owner.toLongLong() != self) {
            document.owner = owner.toLongLong();
            document.group = known.contains(document.owner) ? OwnedDocument::Person : OwnedDocument::Ownerless;
            // Unknown owners lose their number so that they share one section: documents of the
            // unknown persons 77 and 91 would otherwise form two runs, and the second would
            // replace the first in `ownerlessRun`.
            if (document.group == OwnedDocument::Ownerless)
                document.owner = 0;
        }
        owned.push_back(document);
    });
    std::sort(owned.begin(), owned.end());
    const bool empty = owned.empty();
    // Each owner's run of documents in `owned`: the user's first, the ownerless last.
    using Run = std::pair<qsizetype, qsizetype>;
    Run mineRun{0, 0};
    Run ownerlessRun{0, 0};
    QHash<qint64, Run> personRuns;
    // Runs are half-open. Three documents of the user followed by two of person 5 give {0, 3} for
    // the user and {3, 5} for that person, and the next scan starts at 5.
    for (qsizetype i = 0; i < qsizetype(owned.size());) {
        qsizetype end = i + 1;
        while (end < qsizetype(owned.size()) && owned[end].group == owned[i].group && owned[end].owner == owned[i].owner)
            ++end;
        switch (owned[i].group) {
        case OwnedDocument::Mine: mineRun = {i, end}; break;
        case OwnedDocument::Person: personRuns.insert(owned[i].owner, {i, end}); break;
        case OwnedDocument::Ownerless: ownerlessRun = {i, end}; break;
        }
        i = end;
    }

    // Sections and their rows count together against the rows shown: the user's section
    // first, then the people with documents, the people without, and last the documents whose
    // owner is no known person.
    QList<PlannedSection> planned;
    int shown = 0;
    bool more = false;
    // Adds a section as far as the rows allow. With 11 rows, 4 documents of the user use 5, a
    // person with 3 brings it to 9, and the next person gets a heading and one document; a further
    // document sets `more`, after which nothing else is planned.
    auto plan = [&](qint64 ownerId, bool person, Run run) {
        if (more)
            return;
        // A section that would start on a full page is not begun, but it shows that there is more
        // to load.
        if (shown >= shownRows()) {
            more = true;
            return;
        }
        ++shown;
        PlannedSection section{ownerId, person, {}};
        for (qsizetype i = run.first; i < run.second; ++i) {
            if (shown >= shownRows()) {
                more = true;
                break;
            }
            ++shown;
            section.documents << owned[i].key.id;
        }
        planned << section;
    };
    // Planned even with an empty run, so the user's section is there when it holds no documents.
    // The ownerless section below appears only when it has some.
    plan(0, false, mineRun);
    // Two passes over the same name order: first the people who have a run, then those who have
    // none, who get a heading only.
    for (const bool withDocuments : {true, false}) {
        for (const qint64 id : std::as_const(personOrder)) {
            if (more)
                break;
            // The bound person's documents are already in the user's section, so a section of
            // their own would be a second, empty one.
            if (self && id == *self)
                continue;
            const auto run = personRuns.constFind(id);
            if ((run != personRuns.constEnd()) == withDocuments)
                plan(id, true, run != personRuns.constEnd() ? *run : Run{0, 0});
        }
    }
    if (ownerlessRun.first != ownerlessRun.second)
        plan(-1, false, ownerlessRun);
    // `empty` speaks of all documents, not of the page: headings without documents can be shown
    // while it is true.
    showPage(planned, empty);
    setHasMore(more);
}

void VaultScreenModel::showPage(const QList<PlannedSection> &planned, bool empty)
{
    // The numbers of the whole page are gathered first, so documents and people take one query
    // each and not one per section or row.
    QVariantList shownDocuments;
    QVariantList shownPeople;
    for (const PlannedSection &section : std::as_const(planned)) {
        if (section.person)
            shownPeople << section.ownerId;
        for (qint64 id : section.documents)
            shownDocuments << id;
    }
    // The fetch asks for no order. The records are looked up by number, and the plan alone decides
    // the order on the page.
    QHash<qint64, std::shared_ptr<Document>> documents;
    if (!shownDocuments.isEmpty()) {
        for (auto &document : m_deps.store->fetch<Document>(
                 FetchDescriptor{Document::q(Document::f_id).in(shownDocuments), {}, std::nullopt, 0}))
            documents.insert(document->id(), std::move(document));
    }
    QHash<qint64, std::shared_ptr<Person>> people;
    if (!shownPeople.isEmpty()) {
        for (auto &person : m_deps.store->fetch<Person>(
                 FetchDescriptor{Person::q(Person::f_id).in(shownPeople), {}, std::nullopt, 0}))
            people.insert(person->id(), std::move(person));
    }

    const Day day = today();
    const QString language = currentLanguage();
    QVariantList sections;
    for (const PlannedSection &section : std::as_const(planned)) {
        QString title;
        QString shortName;
        // Tested before any person is looked up, since 0 is the mark of the user's section and not
        // a person's number.
        if (section.ownerId == 0) {
            title = shortName = localizedText(QStringLiteral("我"));
        } else if (const auto person = section.person ? people.value(section.ownerId) : nullptr) {
            title = person->displayLabel();
            shortName = personDisplayName(person->name(), person->relation());
        } else {
            title = localizedText(QStringLiteral("没有归属的证件"));
        }
        QVariantList rows;
        for (qint64 id : section.documents) {
            // A planned number whose record did not come back is skipped and gives no row.
            const auto document = documents.value(id);
            if (!document)
                continue;
            const DocCard card = DocCard::make(*document, day);
            QStringList parts;
            const QString typeName = DocTypes::name(document->type(), language);
            // The type is named in the subtitle only when the card's title doesn't already say it.
            if (typeName != card.title)
                parts << typeName;
            if (const QString tail = numberTail(document->number(), language); !tail.isEmpty())
                parts << tail;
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
        // `ownerId` goes out with the section, with 0 and -1 kept as marks; `unassigned` spares
        // the view from testing for -1.
        sections.append(QVariantMap{
            {QStringLiteral("ownerId"), section.ownerId},
            {QStringLiteral("title"), title},
            {QStringLiteral("shortName"), shortName},
            {QStringLiteral("unassigned"), section.ownerId == -1},
            {QStringLiteral("rows"), rows},
        });
    }
    m_sections.setRows(sections);
    setEmpty(empty);
}

void VaultScreenModel::setEmpty(bool empty)
{
    // Reloads happen after every matching save, so the signal is sent only when the state really
    // changes.
    if (m_empty == empty)
        return;
    m_empty = empty;
    emit emptyChanged();
}

void VaultScreenModel::openDocument(qint64 id)
{
    if (m_deps.navigator)
        m_deps.navigator->go(Route::numbered(Route::Case::doc, id));
}

void VaultScreenModel::addDocument(qint64 ownerId)
{
    if (!m_deps.navigator)
        return;
    // 0 is the user's section and opens the plain new-document route, as number 0 means a new
    // document. Another owner's number goes along in `docFor`.
    m_deps.navigator->go(ownerId == 0 ? Route::numbered(Route::Case::doc, 0)
                                     : Route::numbered(Route::Case::docFor, ownerId));
}

void VaultScreenModel::dismiss()
{
    if (m_deps.navigator)
        m_deps.navigator->back();
}
