/*
 * Shows one goal, found by its id, with its steps and progress, and applies the user's changes to
 * both. loadRecords rebuilds the fields from the store, and ask later composes its prompt from
 * those loaded fields. toggle and remove fetch the records afresh, change them and then save once.
 */
#include "GoalDetailScreenModel.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "Goal.h"
#include "GoalStep.h"
#include "Navigator.h"

#include <QVariantMap>

GoalDetailScreenModel::GoalDetailScreenModel(RecordDeps deps, qint64 id, QObject *parent)
    : RecordScreenModel(std::move(deps), parent), m_id(id)
{
    // Steps are records of their own, so both types are watched: ticking a step changes the
    // progress shown here.
    watch({Goal::staticSchema().typeName, GoalStep::staticSchema().typeName});
    reload();
}

void GoalDetailScreenModel::loadRecords()
{
    // These three are built up in the loop below, so a second load would add to the first if they
    // were not cleared.
    m_steps.clear();
    m_done = 0;
    m_nextStep.reset();
    const auto goal = m_deps.store ? m_deps.store->goal(m_id) : nullptr;
    m_exists = goal != nullptr;
    // Without a goal the texts keep their last values; exists() tells whether they still apply.
    if (!goal) {
        emit changed();
        return;
    }
    const QString language = currentLanguage();
    const Day day = today();
    const auto steps = m_deps.store->goalSteps(m_id);
    for (const auto &step : steps) {
        // The next step is the first open one in the order goalSteps returns; later open steps do
        // not replace it.
        if (step->done())
            ++m_done;
        else if (!m_nextStep)
            m_nextStep = step->title();
        const auto due = step->dueDay();
        m_steps << QVariantMap{
            {QStringLiteral("id"), step->id()},
            {QStringLiteral("title"), step->title().left(500)},
            {QStringLiteral("detail"), step->done() ? QString() : step->detail().left(1000)},
            {QStringLiteral("due"), due ? monthDayText(due->month, due->day, language) + recordText("前") : QString()},
            {QStringLiteral("overdue"), due && !step->done() && due->dayNumber() < day.dayNumber()},
            {QStringLiteral("done"), step->done()},
        };
    }
    m_title = goal->title().left(500);
    m_why = goal->why().left(2000);
    m_finished = goal->status() == QLatin1String("done");
    m_statusLine = m_finished ? recordText("已完成") : recordText("进行中 · %1/%2").arg(m_done).arg(steps.size());
    const auto target = goal->targetDay();
    m_targetLine = target ? recordText("目标日期 ") + target->longText(language) : QString();
    // Two of five steps done gives 0.4; a goal without steps stays at 0 instead of dividing by
    // zero.
    m_progress = steps.isEmpty() ? 0.0 : double(m_done) / double(steps.size());
    emit changed();
}

void GoalDetailScreenModel::setConfirmDelete(bool value)
{
    if (m_confirmDelete != value) {
        m_confirmDelete = value;
        emit confirmDeleteChanged();
    }
}

void GoalDetailScreenModel::toggle(qint64 stepId)
{
    const auto goal = m_deps.store ? m_deps.store->goal(m_id) : nullptr;
    if (!goal)
        return;
    // The open check runs after the flip and goes through all the steps. Ticking the last open one
    // therefore sets the goal to done, and unticking any step makes it active again.
    const auto steps = m_deps.store->goalSteps(m_id);
    bool anyOpen = false;
    for (const auto &step : steps) {
        if (step->id() == stepId)
            step->setDone(!step->done());
        anyOpen = anyOpen || !step->done();
    }
    goal->setStatus(anyOpen ? QStringLiteral("active") : QStringLiteral("done"));
    save();
}

void GoalDetailScreenModel::ask()
{
    if (!m_exists || !m_deps.navigator)
        return;
    QString prompt = recordText("我的目标「%1」进度 %2/%3。")
                         .arg(m_title, QString::number(m_done), QString::number(m_steps.size()));
    if (m_nextStep)
        prompt += recordText("下一步是「%1」。").arg(*m_nextStep);
    prompt += recordText("帮我看看现在该做什么，需要的话帮我安排日程或提醒。");
    m_deps.navigator->openChat(prompt);
}

void GoalDetailScreenModel::remove()
{
    setConfirmDelete(false);
    const auto goal = m_deps.store ? m_deps.store->goal(m_id) : nullptr;
    if (!goal)
        return;
    // Steps are removed along with their goal and under the same save, so none is left pointing to
    // a goal that is gone.
    for (const auto &step : m_deps.store->goalSteps(m_id))
        m_deps.store->context().remove(step);
    m_deps.store->context().remove(goal);
    save();
    if (m_deps.navigator)
        m_deps.navigator->back();
}
