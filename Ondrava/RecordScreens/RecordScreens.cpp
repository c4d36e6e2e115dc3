#include "RecordScreens.h"

#include "DietScreenModel.h"
#include "DocumentScreenModel.h"
#include "FinanceScreenModel.h"
#include "GoalDetailScreenModel.h"
#include "HealthScreenModel.h"
#include "NewGoalScreenModel.h"
#include "MoodScreenModel.h"
#include "NoteEditScreenModel.h"
#include "NotesScreenModel.h"
#include "PeopleScreenModel.h"
#include "PersonScreenModel.h"
#include "RemindersScreenModel.h"
#include "VaultGateModel.h"
#include "VaultScreenModel.h"

#include <QQmlEngine>

RecordScreens::RecordScreens(RecordDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
}

QObject *RecordScreens::handOver(QObject *model) const
{
    // The page that asked keeps it; it goes with the page.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

QObject *RecordScreens::notes()
{
    return handOver(new NotesScreenModel(m_deps));
}

QObject *RecordScreens::note(qint64 id)
{
    return handOver(new NoteEditScreenModel(m_deps, id));
}

QObject *RecordScreens::mood()
{
    return handOver(new MoodScreenModel(m_deps));
}

QObject *RecordScreens::finance()
{
    return handOver(new FinanceScreenModel(m_deps));
}

QObject *RecordScreens::vault()
{
    return handOver(new VaultScreenModel(m_deps));
}

QObject *RecordScreens::gate()
{
    return handOver(new VaultGateModel(m_deps.preferences, m_deps.owner, m_deps.ownerVerification));
}

QObject *RecordScreens::reminders()
{
    return handOver(new RemindersScreenModel(m_deps));
}

QObject *RecordScreens::health()
{
    return handOver(new HealthScreenModel(m_deps));
}

QObject *RecordScreens::diet()
{
    return handOver(new DietScreenModel(m_deps));
}

QObject *RecordScreens::people()
{
    return handOver(new PeopleScreenModel(m_deps));
}

QObject *RecordScreens::person(qint64 id, bool family)
{
    return handOver(new PersonScreenModel(m_deps, id, family));
}

QObject *RecordScreens::document(qint64 id, qint64 ownerId)
{
    return handOver(new DocumentScreenModel(m_deps, id, ownerId));
}

QObject *RecordScreens::newGoal()
{
    return handOver(new NewGoalScreenModel(m_deps));
}

QObject *RecordScreens::goal(qint64 id)
{
    return handOver(new GoalDetailScreenModel(m_deps, id));
}
