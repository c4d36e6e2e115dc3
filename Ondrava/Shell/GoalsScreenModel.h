#pragma once

#include "GoalRowsModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class DataStore;
class Navigator;

// The goals that are not archived, newest first, with progress over their steps: a page at a
// time, read again only after saves of goals and steps.
class GoalsScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(QVariantList goals READ goals NOTIFY changed)
    // The same rows by id, so a saved goal changes its own card.
    Q_PROPERTY(GoalRowsModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(bool canOpenGoal READ canOpenGoal NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
public:
    // `firstRows`: the rows of the first page; `pageRows`: of each page after it.
    GoalsScreenModel(DataStore *store, Navigator *navigator, QObject *parent = nullptr, int pageRows = rowsPerPage,
                     int firstRows = firstPageRows);

    // Each row as a map: {id, title, finished, progress, fraction, hasNext, next}.
    QVariantList goals() const;
    GoalRowsModel *rowModel() { return &m_rows; }
    // The rows from their first page, for a screen that starts at the top each time it is made.
    Q_INVOKABLE GoalRowsModel *rowModelFromTop();
    bool hasMore() const { return m_hasMore; }
    // The cards that fill the window's column at its first size (eight cards with a next step
    // take 830 points, more than it has): the screen makes them with its page, the others when it
    // is scrolled, or after a frame where shorter cards or a taller window leave room.
    static constexpr int firstPageRows = 8;
    // About three windows of cards, made while scrolling.
    static constexpr int rowsPerPage = 25;
    // Whether the window has the goal screen; until then goals are listed but not opened.
    bool canOpenGoal() const;
    Q_INVOKABLE void refresh();
    // Another page of goals, when there are more.
    Q_INVOKABLE void showMore();
    // Back to the first page, for a view that starts again from the top.
    void showFirstPage();
    // 0 opens the new-goal form.
    Q_INVOKABLE void openGoal(qint64 id);

signals:
    void changed();

private:
    QPointer<DataStore> m_store;
    QPointer<Navigator> m_nav;
    GoalRowsModel m_rows;
    int m_pageRows;
    int m_firstRows;
    int m_shown;
    bool m_hasMore = false;
};
