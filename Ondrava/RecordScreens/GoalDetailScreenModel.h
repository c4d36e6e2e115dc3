/*
 * Holds the state of a goal's detail view as plain values that views read through properties. One
 * signal, changed, covers everything loaded from the store, while the delete confirmation has its
 * own, since it changes without a load.
 */
#pragma once

#include "RecordScreenModel.h"

#include <QVariantList>

// One goal with its progress and steps: ticking steps keeps the goal's status current.
class GoalDetailScreenModel : public RecordScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString why READ why NOTIFY changed)
    Q_PROPERTY(bool finished READ finished NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(QString targetLine READ targetLine NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    // {id, title, detail, due, overdue, done} in position order.
    Q_PROPERTY(QVariantList steps READ steps NOTIFY changed)
    Q_PROPERTY(bool confirmDelete READ confirmDelete WRITE setConfirmDelete NOTIFY confirmDeleteChanged)

public:
    GoalDetailScreenModel(RecordDeps deps, qint64 id, QObject *parent = nullptr);

    // False when the store or the goal is absent; views should check it before they use the other
    // values.
    bool exists() const { return m_exists; }
    QString title() const { return m_title; }
    QString why() const { return m_why; }
    bool finished() const { return m_finished; }
    QString statusLine() const { return m_statusLine; }
    QString targetLine() const { return m_targetLine; }
    double progress() const { return m_progress; }
    QVariantList steps() const { return m_steps; }
    bool confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool value);

    Q_INVOKABLE void toggle(qint64 stepId);
    // "让岚朵帮我推进"
    Q_INVOKABLE void ask();
    Q_INVOKABLE void remove();

signals:
    void changed();
    void confirmDeleteChanged();

protected:
    void loadRecords() override;

private:
    // Fixed at construction: a model serves a single goal for its whole life, and the records are
    // looked up by this id when needed.
    qint64 m_id;
    bool m_exists = false;
    QString m_title;
    QString m_why;
    bool m_finished = false;
    QString m_statusLine;
    QString m_targetLine;
    // Share of steps done, from 0 to 1.
    double m_progress = 0;
    QVariantList m_steps;
    // Kept with m_nextStep from the last load, so ask() can describe the progress without another
    // query.
    int m_done = 0;
    std::optional<QString> m_nextStep;
    bool m_confirmDelete = false;
};
