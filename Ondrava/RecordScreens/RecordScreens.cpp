#include "RecordScreens.h"

#include "JavaScriptOwned.h"

RecordScreens::RecordScreens(RecordEnvironment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment))
{
}

NotesScreenModel *RecordScreens::notes()
{
    return javaScriptOwned(new NotesScreenModel(m_env));
}

NoteEditScreenModel *RecordScreens::note(qint64 id)
{
    return javaScriptOwned(new NoteEditScreenModel(m_env, id));
}

MoodScreenModel *RecordScreens::mood()
{
    return javaScriptOwned(new MoodScreenModel(m_env));
}

FinanceScreenModel *RecordScreens::finance()
{
    return javaScriptOwned(new FinanceScreenModel(m_env));
}

VaultScreenModel *RecordScreens::vault()
{
    return javaScriptOwned(new VaultScreenModel(m_env));
}

VaultGateModel *RecordScreens::gate()
{
    return javaScriptOwned(new VaultGateModel(m_env.preferences, m_env.owner, m_env.ownerVerification));
}

RemindersScreenModel *RecordScreens::reminders()
{
    return javaScriptOwned(new RemindersScreenModel(m_env));
}

HealthScreenModel *RecordScreens::health()
{
    return javaScriptOwned(new HealthScreenModel(m_env));
}

DietScreenModel *RecordScreens::diet()
{
    return javaScriptOwned(new DietScreenModel(m_env));
}

PeopleScreenModel *RecordScreens::people()
{
    return javaScriptOwned(new PeopleScreenModel(m_env));
}

PersonScreenModel *RecordScreens::person(qint64 id, bool family)
{
    return javaScriptOwned(new PersonScreenModel(m_env, id, family));
}

DocumentScreenModel *RecordScreens::document(qint64 id, qint64 ownerId)
{
    return javaScriptOwned(new DocumentScreenModel(m_env, id, ownerId));
}

NewGoalScreenModel *RecordScreens::newGoal()
{
    return javaScriptOwned(new NewGoalScreenModel(m_env));
}

GoalDetailScreenModel *RecordScreens::goal(qint64 id)
{
    return javaScriptOwned(new GoalDetailScreenModel(m_env, id));
}
