#pragma once

#include "DietScreenModel.h"
#include "DocumentScreenModel.h"
#include "FinanceScreenModel.h"
#include "GoalDetailScreenModel.h"
#include "HealthScreenModel.h"
#include "MoodScreenModel.h"
#include "NewGoalScreenModel.h"
#include "NoteEditScreenModel.h"
#include "NotesScreenModel.h"
#include "PeopleScreenModel.h"
#include "PersonScreenModel.h"
#include "RecordDeps.h"
#include "RemindersScreenModel.h"
#include "VaultGateModel.h"
#include "VaultScreenModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Makes the view model of each record screen for the window's route builders; each model lives
// as long as the page that asked for it.
class RecordScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")

public:
    explicit RecordScreens(RecordDeps deps, QObject *parent = nullptr);

    const RecordDeps &deps() const { return m_deps; }

    Q_INVOKABLE NotesScreenModel *notes();
    Q_INVOKABLE NoteEditScreenModel *note(qint64 id);
    Q_INVOKABLE MoodScreenModel *mood();
    Q_INVOKABLE FinanceScreenModel *finance();
    Q_INVOKABLE VaultScreenModel *vault();
    Q_INVOKABLE RemindersScreenModel *reminders();
    Q_INVOKABLE HealthScreenModel *health();
    Q_INVOKABLE DietScreenModel *diet();
    Q_INVOKABLE PeopleScreenModel *people();
    // 0 opens the form of a new person; `family` puts a new person into the family.
    Q_INVOKABLE PersonScreenModel *person(qint64 id, bool family = false);
    // A document (0: a new one); `ownerId` presets the owner of a new one.
    Q_INVOKABLE DocumentScreenModel *document(qint64 id, qint64 ownerId = 0);
    Q_INVOKABLE NewGoalScreenModel *newGoal();
    Q_INVOKABLE GoalDetailScreenModel *goal(qint64 id);
    // A records-lock gate for another role's screens (the digital assets).
    Q_INVOKABLE VaultGateModel *gate();

private:
    RecordDeps m_deps;
};
