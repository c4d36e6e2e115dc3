/*
 * Declares the form behind the screen for a new goal, whose state lives in memory until create
 * stores it. The can, offers and shows properties are computed on each read from the fields, the
 * steps, the planning flag and the injected dependencies. They therefore depend on formChanged
 * being emitted after any change to those.
 */
#pragma once

#include "Day.h"
#include "RecordScreenModel.h"

#include <QVariant>
#include <QVariantList>

#include <qcoro/qcorotask.h>

// The form of a new goal: title, motivation, target day and steps, planned by the assistant
// or added by hand.
class NewGoalScreenModel : public RecordScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY formChanged)
    Q_PROPERTY(QString why READ why WRITE setWhy NOTIFY formChanged)
    Q_PROPERTY(QVariant target READ target WRITE setTarget NOTIFY formChanged)
    Q_PROPERTY(QString manual READ manual WRITE setManual NOTIFY formChanged)
    // {title, detail, due} per listed step.
    Q_PROPERTY(QVariantList steps READ steps NOTIFY formChanged)
    Q_PROPERTY(bool canPlan READ canPlan NOTIFY formChanged)
    Q_PROPERTY(bool offersPlan READ offersPlan NOTIFY formChanged)
    Q_PROPERTY(bool showsStepsTitle READ showsStepsTitle NOTIFY formChanged)
    Q_PROPERTY(QString planText READ planText NOTIFY formChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY formChanged)

public:
    struct Step
    {
        QString title;
        QString detail;
        // Empty when the step has no day of its own, as for steps added by hand.
        std::optional<Day> due;
    };

    explicit NewGoalScreenModel(RecordDeps deps, QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString why() const { return m_why; }
    void setWhy(const QString &why);
    QVariant target() const;
    void setTarget(const QVariant &target);
    QString manual() const { return m_manual; }
    void setManual(const QString &manual);
    QVariantList steps() const;
    const QList<Step> &stepList() const { return m_steps; }
    bool planning() const { return m_planning; }
    bool offersPlan() const;
    // A title is enough to plan, but not while a plan is running.
    bool canPlan() const { return !m_title.isEmpty() && !m_planning; }
    bool showsStepsTitle() const;
    QString planText() const;
    // Needs at least one step besides the title, and waits for a running plan, whose answer would
    // replace the steps.
    bool canCreate() const { return !m_title.isEmpty() && !m_steps.isEmpty() && !m_planning; }

    Q_INVOKABLE void plan();
    Q_INVOKABLE void addManual();
    Q_INVOKABLE void removeStep(int index);
    Q_INVOKABLE void create();
    // Clears the target day (the date field's clear button).
    Q_INVOKABLE void clearTarget();

signals:
    void formChanged();

protected:
    // The form shows nothing from the store, so a reload has nothing to do and leaves typed text
    // alone.
    void loadRecords() override {}

private:
    QCoro::Task<void> runPlan();

    QString m_title;
    QString m_why;
    std::optional<Day> m_target;
    QString m_manual;
    QList<Step> m_steps;
    // True from plan() until runPlan has handled the answer.
    bool m_planning = false;
};
