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
#include "VaultSection.h"

VaultScreenModel::VaultScreenModel(RecordEnvironment environment, QObject *parent)
    : RecordScreenModel(std::move(environment), parent), m_gate(m_env.settings)
{
    watch({Document::staticSchema().typeName, Person::staticSchema().typeName});
    reload();
}

void VaultScreenModel::loadRecords()
{
    m_sections.clear();
    if (!m_env.store) {
        m_empty = true;
        emit sectionsChanged();
        return;
    }
    const auto docs = m_env.store->fetch<Document>(
        FetchDescriptor{std::nullopt, {Document::q(Document::f_expiry).ascending()}, std::nullopt, 0});
    const auto everyone = m_env.store->fetch<Person>(
        FetchDescriptor{std::nullopt, {Person::q(Person::f_name).ascending()}, std::nullopt, 0});
    m_empty = docs.isEmpty();
    const auto self = selfPersonId();
    QList<std::shared_ptr<Person>> others;
    for (const auto &person : everyone) {
        if (!self || person->id() != *self)
            others << person;
    }
    const Day day = today();
    const QString language = currentLanguage();
    // Sections and their rows count together against the rows shown.
    int shown = 0;
    bool more = false;
    for (const VaultSection &section : VaultSection::build(docs, others, self, everyone)) {
        if (shown >= shownRows()) {
            more = true;
            break;
        }
        ++shown;
        QString title;
        QString shortName;
        if (section.ownerId == 0) {
            title = shortName = localizedText(QStringLiteral("我"));
        } else if (section.person) {
            title = section.person->displayLabel();
            shortName = ShellDates::personDisplayName(section.person->name(), section.person->relation());
        } else {
            title = localizedText(QStringLiteral("没有归属的证件"));
        }
        QVariantList rows;
        for (const auto &document : section.docs) {
            if (shown >= shownRows()) {
                more = true;
                break;
            }
            ++shown;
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
