/*
 * Holds the state of the create-family form and starts the creation. Saves in the store rebuild
 * the rows of people, while the ticks live apart in a set of ids; peer changes rebuild the old
 * device rows, which block creating. create() gathers the ticked people and passes them to the
 * run() coroutine, which awaits the engine and then either shows the error or moves on to the
 * invite route. Whatever feeds canCreate() compares its value before and after the change, so its
 * signal fires just when the answer flips.
 */
#include "CreateFamilyModel.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "FamilyScreenEngine.h"
#include "FamilyHomeScreens.h"
#include "FamilyTexts.h"
#include "IconSystem.h"
#include "PersonRef.h"

using FamilyTexts::text;

CreateFamilyModel::CreateFamilyModel(FamilyHomeScreens *services, QObject *parent)
    : QObject(parent), m_services(services), m_engine(services ? services->deps().engine : nullptr)
{
    if (m_engine)
        connect(m_engine, &FamilyScreenEngine::peersChanged, this, &CreateFamilyModel::refreshOldDevices);
    if (services && services->deps().store)
        connect(services->deps().store, &DataStore::didSave, this, &CreateFamilyModel::reload);
    // The connections report later changes only, so the first rows are filled by hand.
    reload();
    refreshOldDevices();
}

void CreateFamilyModel::reload()
{
    DataStore *store = m_services ? m_services->deps().store : nullptr;
    // This list keeps family people too; they are skipped when the rows are built below.
    m_people = store ? store->all<Person>({}, {SortDescriptor{QStringLiteral("name"), true}})
                     : QList<std::shared_ptr<Person>>();
    const QString language = currentLanguage();
    // Rows are built afresh and take their ticks from m_picked, so a save elsewhere does not lose
    // the user's choice.
    m_picks.clear();
    for (const auto &person : std::as_const(m_people)) {
        if (person->inFamily())
            continue;
        const QString relation = localizedRelation(person->relation(), language);
        m_picks << QVariantMap{
            {QStringLiteral("id"), person->id()},
            {QStringLiteral("title"), person->displayName(language)},
            {QStringLiteral("subtitle"), relation.isEmpty() ? QVariant() : QVariant(relation)},
            {QStringLiteral("tile"), FamilyTexts::tile(IconSpec::forPerson(person->relation(), person->gender(), false))},
            {QStringLiteral("checked"), m_picked.contains(person->id())},
        };
    }
    emit picksChanged();
}

void CreateFamilyModel::refreshOldDevices()
{
    // Taken before the rows change. With a name set and nothing running, going from one old device
    // to none turns false into true and signals; going from two to one signals nothing.
    const bool could = canCreate();
    m_oldDevices = FamilyHomeScreens::oldDeviceRows(m_engine ? m_engine->peers() : QList<SyncPeer>());
    emit oldDevicesChanged();
    if (could != canCreate())
        emit canCreateChanged();
}

void CreateFamilyModel::setName(const QString &name)
{
    const QString clamped = FamilyTexts::clampName(name);
    // Has to be read before m_name is replaced, or the comparison below would see the new name on
    // both sides.
    const bool could = canCreate();
    // A cut name is told back even when it equals the stored one, so the field shows the cut.
    const bool cut = clamped != name;
    if (clamped == m_name && !cut)
        return;
    m_name = clamped;
    emit nameChanged();
    if (could != canCreate())
        emit canCreateChanged();
}

QString CreateFamilyModel::selfTitle() const
{
    DataStore *store = m_services ? m_services->deps().store : nullptr;
    const QHash<QString, QString> profile = store ? store->profileValues() : QHash<QString, QString>();
    // A profile with neither nickname nor real name, or no store at all, yields an empty label and
    // so the fallback word.
    const QString label = personLabel(profile.value(QStringLiteral("self_nickname")),
                                      profile.value(QStringLiteral("self_real_name")), currentLanguage());
    return label.isEmpty() ? text("我") : label;
}

bool CreateFamilyModel::selfTagged() const
{
    DataStore *store = m_services ? m_services->deps().store : nullptr;
    const QHash<QString, QString> profile = store ? store->profileValues() : QHash<QString, QString>();
    // True just when selfTitle() shows a label from the profile and not its fallback, so both must
    // build the label from the same two values.
    return !personLabel(profile.value(QStringLiteral("self_nickname")), profile.value(QStringLiteral("self_real_name")),
                        currentLanguage())
                .isEmpty();
}

bool CreateFamilyModel::canCreate() const
{
    // A name of blanks counts as empty, in line with create(), which passes on the trimmed name.
    return !m_busy && !m_name.trimmed().isEmpty() && m_oldDevices.isEmpty();
}

void CreateFamilyModel::appear()
{
    if (m_named)
        return;
    // Set before anything else, so showing the screen again does not overwrite what the user
    // typed. The default goes through setName() and is thus clamped and announced like typed text.
    m_named = true;
    DataStore *store = m_services ? m_services->deps().store : nullptr;
    const QString realName = store ? store->profileValues().value(QStringLiteral("self_real_name")) : QString();
    setName(FamilyTexts::defaultName(realName, currentLanguage()));
}

void CreateFamilyModel::toggleSelf()
{
    m_includeSelf = !m_includeSelf;
    // includeSelf has no signal of its own; it is announced through picksChanged.
    emit picksChanged();
}

void CreateFamilyModel::toggle(qint64 id)
{
    // remove() returns whether the id was there: the first tap on 7 finds nothing and inserts it,
    // the second removes it.
    if (!m_picked.remove(id))
        m_picked.insert(id);
    for (QVariant &value : m_picks) {
        // toMap() gives a copy, so the changed row has to be written back into the list.
        QVariantMap row = value.toMap();
        if (row.value(QStringLiteral("id")).toLongLong() == id) {
            row[QStringLiteral("checked")] = m_picked.contains(id);
            value = row;
        }
    }
    emit picksChanged();
}

void CreateFamilyModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    // Being busy is part of canCreate(), so starting and ending a run can each flip it.
    const bool could = canCreate();
    m_busy = busy;
    emit busyChanged();
    if (could != canCreate())
        emit canCreateChanged();
}

void CreateFamilyModel::create()
{
    if (!canCreate() || !m_engine)
        return;
    // From here canCreate() is false, so a second tap ends at the check above while the first run
    // is under way.
    setBusy(true);
    QList<std::shared_ptr<Person>> people;
    // Goes by the last loaded list, so people are handed over in name order and a ticked id that
    // is no longer loaded is left out.
    for (const auto &person : std::as_const(m_people))
        if (m_picked.contains(person->id()))
            people << person;
    // run() is static and takes its arguments by value, so name, flag and people live in the
    // coroutine itself and outlast this model.
    run(this, m_name.trimmed(), m_includeSelf, people);
}

QCoro::Task<void> CreateFamilyModel::run(QPointer<CreateFamilyModel> self, QString name, bool includeSelf,
                                         QList<std::shared_ptr<Person>> people)
{
    QPointer<FamilyScreenEngine> engine = self->m_engine;
    // Carries the exception out of the catch block, so that both endings pass the same check for
    // destroyed objects before anything is reported.
    std::exception_ptr failure;
    // The engine draws the circle's keys and takes the family lock itself: holding the lock
    // here too would make the create wait for itself.
    try {
        auto creating = engine->create(name, includeSelf, people);
        co_await creating;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !engine)
        co_return;
    const FamilyHomeScreens::Deps *config = self->m_services ? &self->m_services->deps() : nullptr;
    if (failure) {
        // An engine text that is empty is replaced by the general failure message.
        const QString message = engine->errorText(failure);
        if (config)
            config->toasts->show(message.isEmpty() ? text("创建失败") : message);
    } else {
        engine->reload();
        engine->familyChanged();
        // Leaving comes before opening the invite route; the other way round, back() would act on
        // the route just opened.
        if (config && config->back)
            config->back();
        if (config && config->go)
            config->go(QStringLiteral("familyInvite"), 0, {});
    }
    // Checked again because leaving the screen can delete this model, which QML owns.
    if (self)
        self->setBusy(false);
}
