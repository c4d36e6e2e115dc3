#pragma once

#include "RecordDeps.h"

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

    Q_INVOKABLE QObject *notes();
    Q_INVOKABLE QObject *note(qint64 id);
    Q_INVOKABLE QObject *mood();
    Q_INVOKABLE QObject *finance();
    Q_INVOKABLE QObject *vault();
    Q_INVOKABLE QObject *reminders();
    Q_INVOKABLE QObject *health();
    Q_INVOKABLE QObject *diet();
    Q_INVOKABLE QObject *people();
    // 0 opens the form of a new person; `family` puts a new person into the family.
    Q_INVOKABLE QObject *person(qint64 id, bool family = false);
    // A document (0: a new one); `ownerId` presets the owner of a new one.
    Q_INVOKABLE QObject *document(qint64 id, qint64 ownerId = 0);
    Q_INVOKABLE QObject *newGoal();
    Q_INVOKABLE QObject *goal(qint64 id);
    // A records-lock gate for another role's screens (the digital assets).
    Q_INVOKABLE QObject *gate();

private:
    QObject *handOver(QObject *model) const;
    RecordDeps m_deps;
};
