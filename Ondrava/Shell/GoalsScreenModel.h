#pragma once

#include "KeyedRowsModel.h"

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
    // Role "row": the same rows, keyed by id, so a saved goal changes its own row.
    Q_PROPERTY(KeyedRowsModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(bool canOpenGoal READ canOpenGoal NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
public:
    // `pageRows`: the rows of a page, more than the view shows at once.
    GoalsScreenModel(DataStore *store, Navigator *navigator, QObject *parent = nullptr, int pageRows = rowsPerPage);

    QVariantList goals() const { return m_rows.rows(); }
    KeyedRowsModel *rowModel() { return &m_rows; }
    bool hasMore() const { return m_hasMore; }
    // About three windows of cards: opening the screen makes few.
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
    KeyedRowsModel m_rows{QStringLiteral("id")};
    int m_pageRows;
    int m_shown;
    bool m_hasMore = false;
};
