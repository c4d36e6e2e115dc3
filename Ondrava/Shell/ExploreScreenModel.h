#pragma once

#include "GoalsScreenModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class DataStore;
class Navigator;

// The explore tab: the open goals with their progress, the card library from which the
// home cards are picked, and starter questions that open a new chat.
class ExploreScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(QVariantList goals READ goals NOTIFY changed)
    // The same rows as a list model, for a view that makes them as they come on screen.
    Q_PROPERTY(GoalRowsModel *goalRows READ goalRows CONSTANT)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QStringList prompts READ prompts NOTIFY changed)
    Q_PROPERTY(bool canOpenGoal READ canOpenGoal NOTIFY changed)
public:
    ExploreScreenModel(DataStore *store, Navigator *navigator, QObject *parent = nullptr);

    // The starter questions in the interface language, in their order.
    static QStringList starterPrompts();

    QVariantList goals() const { return m_goals.goals(); }
    GoalRowsModel *goalRows() { return m_goals.rowModel(); }
    // The goal rows from their first page: the tab starts at the top each time it is made, and
    // makes only the goals of a page, more as it is scrolled to their end.
    Q_INVOKABLE GoalRowsModel *goalRowsFromTop();
    bool hasMore() const { return m_goals.hasMore(); }
    Q_INVOKABLE void showMore() { m_goals.showMore(); }
    static constexpr int goalsPerPage = 20;
    // The goal cards that fill the window under the tab's title at its first size, made with the
    // tab; later pages as it is scrolled.
    static constexpr int firstGoals = 7;
    bool canOpenGoal() const { return m_goals.canOpenGoal(); }
    // {key, title, desc, added} for every card of the catalogue whose screen the window has, in
    // catalogue order.
    QVariantList cards() const;
    QStringList prompts() const { return starterPrompts(); }

    Q_INVOKABLE void refresh() { emit changed(); }
    Q_INVOKABLE void newGoal();
    Q_INVOKABLE void openGoal(qint64 id);
    Q_INVOKABLE void openCard(const QString &key);
    // Adds the card at the end of the home cards, or removes it when it is there.
    Q_INVOKABLE void toggleCard(const QString &key);
    Q_INVOKABLE void askPrompt(const QString &prompt);

signals:
    void changed();

private:
    QPointer<DataStore> m_store;
    QPointer<Navigator> m_nav;
    GoalsScreenModel m_goals;
};
