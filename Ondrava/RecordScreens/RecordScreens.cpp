/*
 * Gives out a new view model on every call: each method builds one from the single stored set of
 * dependencies, names no QObject parent for it and passes it through `javaScriptOwned` on the way
 * out. Nothing is cached, so two calls for the same record give two separate models that meet only
 * in what the dependencies share, such as the store.
 */
#include "RecordScreens.h"

#include "JavaScriptOwned.h"

RecordScreens::RecordScreens(RecordDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
}

NotesScreenModel *RecordScreens::notes()
{
    return javaScriptOwned(new NotesScreenModel(m_deps));
}

NoteEditScreenModel *RecordScreens::note(qint64 id)
{
    return javaScriptOwned(new NoteEditScreenModel(m_deps, id));
}

MoodScreenModel *RecordScreens::mood()
{
    return javaScriptOwned(new MoodScreenModel(m_deps));
}

FinanceScreenModel *RecordScreens::finance()
{
    return javaScriptOwned(new FinanceScreenModel(m_deps));
}

VaultScreenModel *RecordScreens::vault()
{
    return javaScriptOwned(new VaultScreenModel(m_deps));
}

VaultGateModel *RecordScreens::gate()
{
    // Takes the same `ownerVerification` as the vault screen's own gate, so proof given at one
    // opens gates made later for the other. `Guards::assets` changes only the wording; the
    // `nullptr` is the parent.
    return javaScriptOwned(new VaultGateModel(m_deps.preferences, m_deps.owner, m_deps.ownerVerification, nullptr,
                                              VaultGateModel::Guards::assets));
}

RemindersScreenModel *RecordScreens::reminders()
{
    return javaScriptOwned(new RemindersScreenModel(m_deps));
}

HealthScreenModel *RecordScreens::health()
{
    return javaScriptOwned(new HealthScreenModel(m_deps));
}

DietScreenModel *RecordScreens::diet()
{
    return javaScriptOwned(new DietScreenModel(m_deps));
}

PeopleScreenModel *RecordScreens::people()
{
    return javaScriptOwned(new PeopleScreenModel(m_deps));
}

PersonScreenModel *RecordScreens::person(qint64 id, bool family)
{
    return javaScriptOwned(new PersonScreenModel(m_deps, id, family));
}

DocumentScreenModel *RecordScreens::document(qint64 id, qint64 ownerId)
{
    return javaScriptOwned(new DocumentScreenModel(m_deps, id, ownerId));
}

NewGoalScreenModel *RecordScreens::newGoal()
{
    return javaScriptOwned(new NewGoalScreenModel(m_deps));
}

GoalDetailScreenModel *RecordScreens::goal(qint64 id)
{
    return javaScriptOwned(new GoalDetailScreenModel(m_deps, id));
}
