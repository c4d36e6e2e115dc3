/*
 * Drives the sheet that puts private people into an existing family. Store saves rebuild the
 * sorted candidate rows from the loaded people and the set of ticked ids, and peer changes rebuild
 * the old device rows, which block confirming. confirm() turns the ticks back into people, shares
 * them through the engine in one plain call, announces the change and asks the sheet to close.
 */
#include "FamilyAddModel.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "FamilyScreenEngine.h"
#include "FamilyHomeScreens.h"
#include "FamilyTexts.h"
#include "IconSystem.h"
#include "PersonRef.h"

#include <algorithm>

using FamilyTexts::text;

FamilyAddModel::FamilyAddModel(FamilyHomeScreens *services, QObject *parent)
    : QObject(parent), m_services(services), m_engine(services ? services->deps().engine : nullptr)
{
    if (m_engine)
        connect(m_engine, &FamilyScreenEngine::peersChanged, this, &FamilyAddModel::refreshOldDevices);
    if (services && services->deps().store)
        connect(services->deps().store, &DataStore::didSave, this, &FamilyAddModel::reload);
    reload();
    refreshOldDevices();
}

void FamilyAddModel::reload()
{
    DataStore *store = m_services ? m_services->deps().store : nullptr;
    m_people = store ? store->all<Person>({}, {SortDescriptor{QStringLiteral("name"), true}})
                     : QList<std::shared_ptr<Person>>();
    const QString language = currentLanguage();
    // Keeps the title next to its person, so the display name is worked out once and not in every
    // comparison of the sort.
    struct Candidate
    {
        std::shared_ptr<Person> person;
        QString title;
    };
    QList<Candidate> candidates;
    for (const auto &person : std::as_const(m_people))
        if (!person->inFamily())
            candidates << Candidate{person, person->displayName(language)};
    // UTF-16 code units one by one, a prefix first; equal names keep the order by name.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        // Compares by code value, not by the rules of a language: "Z" (90) comes before "a" (97),
        // and "An" before "Ana".
        return QStringView(a.title).compare(QStringView(b.title), Qt::CaseSensitive) < 0;
    });
    // Ticks are read from m_picked again, so a rebuild keeps the user's choice.
    m_candidates.clear();
    for (const Candidate &candidate : std::as_const(candidates)) {
        const Person &person = *candidate.person;
        const QString relation = localizedRelation(person.relation(), language);
        m_candidates << QVariantMap{
            {QStringLiteral("id"), person.id()},
            {QStringLiteral("title"), candidate.title},
            {QStringLiteral("subtitle"), relation.isEmpty() ? QVariant() : QVariant(relation)},
            {QStringLiteral("tile"), FamilyTexts::tile(IconSpec::forPerson(person.relation(), person.gender(), false))},
            {QStringLiteral("checked"), m_picked.contains(person.id())},
        };
    }
    emit candidatesChanged();
}

void FamilyAddModel::refreshOldDevices()
{
    m_oldDevices = FamilyHomeScreens::oldDeviceRows(m_engine ? m_engine->peers() : QList<SyncPeer>());
    emit oldDevicesChanged();
    // canConfirm depends on the old devices but is announced through candidatesChanged; without
    // this line the button would keep its former state when a device is upgraded or removed.
    emit candidatesChanged();
}

QString FamilyAddModel::confirmText() const
{
    // Counts the ticked ids, so three ticks put 3 in the brackets; toggle() refreshes it through
    // candidatesChanged.
    return FamilyTexts::fill("放进家庭（%lld）", {QString::number(m_picked.size())});
}

void FamilyAddModel::pick()
{
    // One way only: nothing here goes back to the first page, and a repeated call sends no second
    // signal.
    if (m_picking)
        return;
    m_picking = true;
    emit pickingChanged();
}

void FamilyAddModel::newPerson()
{
    // The sheet is asked to close first, then the route for a new person opens.
    emit dismissRequested();
    if (m_services && m_services->deps().go)
        m_services->deps().go(QStringLiteral("familyNewPerson"), 0, {});
}

void FamilyAddModel::toggle(qint64 id)
{
    // A ticked id is removed and an unticked one inserted, so two taps on the same row cancel out.
    if (!m_picked.remove(id))
        m_picked.insert(id);
    for (QVariant &value : m_candidates) {
        // The map is a copy; without writing it back the row would keep its old tick.
        QVariantMap row = value.toMap();
        if (row.value(QStringLiteral("id")).toLongLong() == id) {
            row[QStringLiteral("checked")] = m_picked.contains(id);
            value = row;
        }
    }
    emit candidatesChanged();
}

void FamilyAddModel::confirm()
{
    if (!canConfirm() || !m_engine)
        return;
    QList<std::shared_ptr<Person>> people;
    // Walks the loaded people and not the ids, which yields the objects the engine needs, in name
    // order.
    for (const auto &person : std::as_const(m_people))
        if (m_picked.contains(person->id()))
            people << person;
    // Read before sharing, so the message names the family as it was when the user confirmed.
    const QString familyName = m_engine->name();
    m_engine->shareExisting(people);
    // Follows the sharing, so that whatever reacts to the change already finds the people shared.
    m_engine->familyChanged();
    if (m_services)
        m_services->deps().toasts->show(FamilyTexts::fill("已放进家庭『%@』", {familyName}));
    emit dismissRequested();
}
