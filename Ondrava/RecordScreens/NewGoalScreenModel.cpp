/*
 * Collects the fields and steps of a new goal and writes them to the store together. Steps come
 * from addManual or from plan, which starts runPlan, a coroutine that asks the assistant and
 * replaces the list when the answer arrives. m_planning is set for that time and blocks both a
 * second plan and create. Every change to the form is announced by the one signal formChanged,
 * from which the derived properties are read again.
 */
#include "NewGoalScreenModel.h"

#include "AppLanguage.h"
#include "DayValue.h"
#include "ServiceSettings.h"
#include "UserPreferences.h"
#include "Assistants.h"
#include "ContextLoader.h"
#include "DataStore.h"
#include "Goal.h"
#include "GoalStep.h"
#include "LLMError.h"
#include "Navigator.h"
#include "RecordNumbers.h"
#include "Uid.h"

#include <QPointer>
#include <QVariantMap>

NewGoalScreenModel::NewGoalScreenModel(RecordDeps deps, QObject *parent)
    : RecordScreenModel(std::move(deps), parent)
{
    // The key and the consent live outside this model, so their changes are passed on; otherwise
    // offersPlan and showsStepsTitle would stay stale on screen.
    if (m_deps.settings)
        connect(m_deps.settings, &ServiceSettings::hasApiKeyChanged, this, &NewGoalScreenModel::formChanged);
    if (m_deps.preferences)
        connect(m_deps.preferences, &UserPreferences::aiConsentChanged, this, &NewGoalScreenModel::formChanged);
}

void NewGoalScreenModel::setTitle(const QString &title)
{
    if (m_title != title) {
        m_title = title;
        emit formChanged();
    }
}

void NewGoalScreenModel::setWhy(const QString &why)
{
    if (m_why != why) {
        m_why = why;
        emit formChanged();
    }
}

QVariant NewGoalScreenModel::target() const
{
    return DayValue::of(m_target);
}

void NewGoalScreenModel::setTarget(const QVariant &target)
{
    const std::optional<Day> day = DayValue::from(target);
    if (day != m_target) {
        m_target = day;
        emit formChanged();
    }
}

void NewGoalScreenModel::clearTarget()
{
    setTarget({});
}

void NewGoalScreenModel::setManual(const QString &manual)
{
    if (m_manual != manual) {
        m_manual = manual;
        emit formChanged();
    }
}

QVariantList NewGoalScreenModel::steps() const
{
    const QString language = currentLanguage();
    QVariantList out;
    for (const Step &step : m_steps) {
        // The due text is a finished phrase, or an empty string for a step without a day.
        out << QVariantMap{{QStringLiteral("title"), step.title},
                           {QStringLiteral("detail"), step.detail},
                           {QStringLiteral("due"), step.due ? monthDayText(step.due->month, step.due->day, language)
                                                                  + recordText("前")
                                                            : QString()}};
    }
    return out;
}

bool NewGoalScreenModel::offersPlan() const
{
    // Each callback is tested before it is called, because an empty std::function throws when
    // invoked.
    return m_deps.assistants && m_deps.hasApiKey && m_deps.hasApiKey() && m_deps.aiConsent && m_deps.aiConsent();
}

bool NewGoalScreenModel::showsStepsTitle() const
{
    // Without a key the title shows even over an empty list, since steps can then only be added by
    // hand.
    return !m_steps.isEmpty() || !(m_deps.hasApiKey && m_deps.hasApiKey());
}

QString NewGoalScreenModel::planText() const
{
    if (m_planning)
        return recordText("正在拆解…");
    return m_steps.isEmpty() ? recordText("让岚朵帮我拆解") : recordText("重新拆解");
}

void NewGoalScreenModel::plan()
{
    // Checked here as well as in the properties, because an invokable can be called whatever the
    // button shows.
    if (!canPlan() || !offersPlan())
        return;
    // Set before the coroutine starts, so a second call is turned away by canPlan. The task
    // returned by runPlan is dropped: a QCoro task starts at once and runs on without its handle.
    m_planning = true;
    emit formChanged();
    runPlan();
}

QCoro::Task<void> NewGoalScreenModel::runPlan()
{
    // The screen may be closed while the assistant works; the pointer then becomes null, and the
    // check after the await ends the coroutine.
    QPointer<NewGoalScreenModel> self(this);
    Assistants *assistants = m_deps.assistants;
    const Day day = today();
    QStringList background;
    if (m_deps.context) {
        const Snapshot snapshot = m_deps.context->snapshot(day);
        background << snapshot.profile << snapshot.goals;
        if (snapshot.finance)
            background << *snapshot.finance;
        if (snapshot.mood)
            background << *snapshot.mood;
    }
    std::optional<QList<Assistants::Step>> result;
    // A failure is only noted inside the handlers and shown after the check of self, since the
    // model may be gone by then.
    QString failure;
    try {
        auto request = assistants->planSteps(m_title, m_why, m_target, background.join(QLatin1Char('\n')));
        result = co_await request;
    } catch (const LLMError &error) {
        failure = error.errorDescription();
    } catch (const std::exception &error) {
        failure = recordText("拆解失败：%1").arg(QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    if (result) {
        // A successful answer replaces the whole list, steps added by hand included, even when it
        // brings none. A failed request leaves the list as it was.
        m_steps.clear();
        // The assistant gives at most ten; titles are cut so a runaway reply cannot fill the form.
        for (const auto &step : result->mid(0, 10))
            m_steps.append(Step{step.title.left(200), step.detail.left(1000), step.due});
        if (m_steps.isEmpty())
            toast(recordText("没有生成步骤，换个说法试试"));
    } else {
        toast(failure);
    }
    // Reached after success and after a reported failure alike; left set, it would keep canPlan
    // and canCreate false.
    m_planning = false;
    emit formChanged();
}

void NewGoalScreenModel::addManual()
{
    if (m_manual.isEmpty())
        return;
    m_steps.append(Step{m_manual, QString(), std::nullopt});
    m_manual.clear();
    emit formChanged();
}

void NewGoalScreenModel::removeStep(int index)
{
    // removeAt needs a valid index, so -1 or one past the end is ignored.
    if (index < 0 || index >= m_steps.size())
        return;
    m_steps.removeAt(index);
    emit formChanged();
}

void NewGoalScreenModel::create()
{
    if (!canCreate() || !m_deps.store)
        return;
    const QDateTime time = now();
    const quint64 milliseconds = quint64(time.toMSecsSinceEpoch());
    auto goal = std::make_shared<Goal>(nextRecordNumber<Goal>(), m_title, m_why, QStringLiteral("active"), m_target, time);
    goal->setUid(newUid(milliseconds));
    // Remembers each inserted record, so that a failed save can take all of them out of the
    // context again.
    QList<std::shared_ptr<PersistentRecord>> inserted{goal};
    m_deps.store->context().insert(goal);
    for (int i = 0; i < m_steps.size(); ++i) {
        const Step &step = m_steps.at(i);
        // The goal has its number from construction, so steps can refer to it before anything is
        // saved. The loop index is stored as well and keeps the listed order, starting at 0.
        auto record = std::make_shared<GoalStep>(nextRecordNumber<GoalStep>(), goal->id(), i, step.title, step.detail,
                                                 step.due, false);
        record->setUid(newUid(milliseconds));
        m_deps.store->context().insert(record);
        inserted << record;
    }
    // One save for the goal and its steps: a failure leaves no goal without its steps behind.
    if (!save()) {
        // The fields and steps stay in the form, so create can be called again.
        for (const auto &record : inserted)
            m_deps.store->context().remove(record);
        return;
    }
    toast(recordText("目标已创建"));
    if (m_deps.navigator)
        m_deps.navigator->back();
}
