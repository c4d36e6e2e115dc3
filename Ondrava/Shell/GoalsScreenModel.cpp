/*
 * Reads a growing window of unarchived goals from the store, works out each goal's step progress
 * and puts the result into the row model. refresh() does all the reading; paging just changes
 * m_shown and calls it again, so a save re-reads the same number of rows the user has already
 * opened up. The navigator decides whether a goal can be opened, not whether it is listed.
 */
#include "GoalsScreenModel.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "Navigator.h"

#include <QQmlEngine>

GoalsScreenModel::GoalsScreenModel(DataStore *store, Navigator *navigator, QObject *parent, int pageRows, int firstRows)
    : QObject(parent), m_store(store), m_nav(navigator), m_pageRows(pageRows), m_firstRows(firstRows), m_shown(firstRows)
{
    if (m_store) {
        connect(m_store, &DataStore::didSave, this, [this](const QSet<QString> &models) {
            if (models.contains(Goal::staticSchema().typeName) || models.contains(GoalStep::staticSchema().typeName))
                refresh();
        });
    }
    // Routes affect canOpenGoal() and not the rows, so this announces the change without reading
    // the store.
    if (m_nav)
        connect(m_nav, &Navigator::availableRoutesChanged, this, &GoalsScreenModel::changed);
    refresh();
}

QVariantList GoalsScreenModel::goals() const
{
    QVariantList out;
    out.reserve(m_rows.rows().size());
    for (const GoalRowsModel::Row &row : m_rows.rows())
        out << row.toMap();
    return out;
}

GoalRowsModel *GoalsScreenModel::rowModelFromTop()
{
    // Returned by a call, which would hand it to the script engine to own.
    QQmlEngine::setObjectOwnership(&m_rows, QQmlEngine::CppOwnership);
    // Shrinks the window before the pointer is handed over, so the view does not first build cards
    // for the longer list.
    showFirstPage();
    return &m_rows;
}

bool GoalsScreenModel::canOpenGoal() const
{
    return m_nav && m_nav->canShow(Route::Case::goal);
}

void GoalsScreenModel::refresh()
{
    QList<GoalRowsModel::Row> rows;
    bool more = false;
    if (m_store) {
        // The goals shown, one more to know of more, and only their steps.
        const auto goals = m_store->fetch<Goal>(FetchDescriptor{
            Goal::q(Goal::f_status) != QStringLiteral("archived"),
            {SortDescriptor{QStringLiteral("createdAt"), false}, Goal::q(Goal::f_id).descending()}, m_shown + 1, 0});
        // One goal beyond the window was asked for: with m_shown at 8, nine results mean there is
        // more, and the loops below leave the ninth out.
        more = goals.size() > m_shown;
        QVariantList ids;
        for (qsizetype i = 0; i < goals.size() && i < m_shown; ++i)
            ids << goals.at(i)->id();
        // One query brings the steps of all shown goals, sorted by position. Grouping keeps that
        // order within each goal, which is what makes the first step not done the next one.
        QHash<qint64, QList<std::shared_ptr<GoalStep>>> stepsOf;
        if (!ids.isEmpty()) {
            for (const auto &step : m_store->all<GoalStep>(GoalStep::q(GoalStep::f_goalId).in(ids),
                                                           {SortDescriptor{QStringLiteral("position"), true}}))
                stepsOf[step->goalId()] << step;
        }
        for (qsizetype i = 0; i < goals.size() && i < m_shown; ++i) {
            const auto &goal = goals.at(i);
            int total = 0;
            int done = 0;
            std::optional<QString> next;
            for (const auto &step : stepsOf.value(goal->id())) {
                ++total;
                if (step->done())
                    ++done;
                else if (!next)
                    next = step->title(); // the first open step, even when its title is empty
            }
            // Finished comes from the goal's status and not from its steps. An open goal with 2 of
            // 5 steps done gives "2/5" and 0.4; marked done, it shows the finished text but the
            // fraction stays 0.4. Without steps the fraction is 0, avoiding a division by zero.
            const bool finished = goal->status() == QLatin1String("done");
            rows << GoalRowsModel::Row{goal->id(),
                                       goal->title(),
                                       finished,
                                       finished ? localizedText(QStringLiteral("已完成")) : QStringLiteral("%1/%2").arg(done).arg(total),
                                       total == 0 ? 0.0 : double(done) / double(total),
                                       next.has_value(),
                                       next.value_or(QString())};
        }
    }
    m_rows.setRows(rows);
    m_hasMore = more;
    emit changed();
}

void GoalsScreenModel::showMore()
{
    if (!m_hasMore)
        return;
    // With the default sizes the window grows from 8 to 33, then 58, and is read again from its
    // start.
    m_shown += m_pageRows;
    refresh();
}

void GoalsScreenModel::showFirstPage()
{
    if (m_shown == m_firstRows)
        return;
    m_shown = m_firstRows;
    refresh();
}

void GoalsScreenModel::openGoal(qint64 id)
{
    if (canOpenGoal())
        m_nav->go(Route::numbered(Route::Case::goal, id));
}
