#include "GoalsScreenModel.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "Navigator.h"

GoalsScreenModel::GoalsScreenModel(DataStore *store, Navigator *navigator, QObject *parent)
    : QObject(parent), m_store(store), m_nav(navigator)
{
    if (m_store)
        connect(m_store, &DataStore::didSave, this, &GoalsScreenModel::refresh);
    if (m_nav)
        connect(m_nav, &Navigator::availableRoutesChanged, this, &GoalsScreenModel::refresh);
}

bool GoalsScreenModel::canOpenGoal() const
{
    return m_nav && m_nav->canShow(Route::Case::goal);
}

QVariantList GoalsScreenModel::goals() const
{
    QVariantList rows;
    if (!m_store)
        return rows;
    const auto steps = m_store->all<GoalStep>({}, {SortDescriptor{QStringLiteral("position"), true}});
    for (const auto &goal : m_store->all<Goal>({}, {SortDescriptor{QStringLiteral("createdAt"), false}})) {
        if (goal->status() == QLatin1String("archived"))
            continue;
        int total = 0;
        int done = 0;
        std::optional<QString> next;
        for (const auto &step : steps) {
            if (step->goalId() != goal->id())
                continue;
            ++total;
            if (step->done())
                ++done;
            else if (!next)
                next = step->title(); // the first open step, even when its title is empty
        }
        const bool finished = goal->status() == QLatin1String("done");
        rows << QVariantMap{{"id", goal->id()}, {"title", goal->title()}, {"finished", finished},
                            {"progress", finished ? localizedText(QStringLiteral("已完成"))
                                                  : QStringLiteral("%1/%2").arg(done).arg(total)},
                            {"fraction", total == 0 ? 0.0 : double(done) / double(total)},
                            {"hasNext", next.has_value()}, {"next", next.value_or(QString())}};
    }
    return rows;
}

void GoalsScreenModel::openGoal(qint64 id)
{
    if (canOpenGoal())
        m_nav->go(Route::numbered(Route::Case::goal, id));
}
