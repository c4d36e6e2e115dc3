/*
 * Turns the open reminders into list rows and holds the state of the form that adds one. The list
 * side runs through the base class: a save that touched reminders calls `loadRecords`, which
 * rebuilds the page of rows, so `complete` and `add` only write and save. The form side is a set
 * of fields sharing one `formChanged` signal, which also refreshes the derived `explanation` and
 * `canSave`. Setters drop or normalise values they can't use, and `add` relies on that when it
 * builds the record.
 */
#include "RemindersScreenModel.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "DayValue.h"
#include "RecordNumbers.h"
#include "Reminder.h"
#include "ReminderTriggers.h"
#include "Uid.h"

#include <QVariantMap>

namespace {

// Pads both parts to two digits: 545 minutes gives 545 / 60 = 9 and 545 % 60 = 5, so "09:05".
// Callers pass 0 to 1439 only.
QString clockText(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// The form starts on tomorrow. `today()` can be called in the initialiser list because the base
// class, which holds the clock, is already built.
RemindersScreenModel::RemindersScreenModel(RecordDeps deps, QObject *parent)
    : RecordScreenModel(std::move(deps), parent), m_date(today().adding(1))
{
    // Comes before the first load so that later saves of reminders are matched. The load is
    // started here and not in the base constructor, where the override of `loadRecords` could not
    // be reached yet.
    watch({Reminder::staticSchema().typeName});
    reload();
}

void RemindersScreenModel::loadRecords()
{
    QVariantList rows;
    if (m_deps.store) {
        const Day day = today();
        const QString language = currentLanguage();
        // Over the index of open reminders by date: the page is read, not every reminder sorted.
        const auto open = m_deps.store->fetch<Reminder>(
            FetchDescriptor{Reminder::q(Reminder::f_done) == false,
                            {Reminder::q(Reminder::f_date).ascending(), Reminder::q(Reminder::f_id).ascending()},
                            shownRows() + 1, 0});
        for (const auto &reminder : open) {
            // The query asked for one reminder more than is shown. With 11 rows shown, a twelfth
            // result ends the loop here without a row, and 12 > 11 below is what tells the view
            // there is more.
            if (rows.size() == shownRows())
                break;
            const Repeat repeat = reminder->repeatKind();
            const Day due = reminder->day();
            const auto next = nextOccurrence(day, due, repeat);
            // With no next occurrence the stored date is shown and the line is marked as past
            // further down. The rows stay in the order of the stored date, not of the date shown.
            const Day shown = next.value_or(due);
            QString datePart = monthDayText(shown.month, shown.day, language);
            // A stored time outside 0 to 1439 is left out, so the row shows the date alone and not
            // something like "24:00".
            if (const auto minutes = reminder->time(); minutes && *minutes >= 0 && *minutes < 24 * 60)
                datePart += QLatin1Char(' ') + clockText(*minutes);
            QStringList parts{datePart};
            if (repeat == Repeat::Monthly)
                parts << recordText("每月");
            else if (repeat == Repeat::Yearly)
                parts << recordText("每年");
            if (!next)
                parts << recordText("已过");
            if (!reminder->note().isEmpty())
                parts << reminder->note().left(200);
            rows.append(QVariantMap{{QStringLiteral("id"), reminder->id()},
                                    {QStringLiteral("title"), reminder->title().left(200)},
                                    {QStringLiteral("subtitle"), parts.join(QStringLiteral(" · "))}});
        }
        setHasMore(open.size() > rows.size());
    }
    // Also reached without a store, where it leaves the list empty.
    m_rows.setRows(rows);
}

void RemindersScreenModel::setAdding(bool adding)
{
    if (m_adding != adding) {
        m_adding = adding;
        emit formChanged();
    }
}

void RemindersScreenModel::setTitle(const QString &title)
{
    if (m_title != title) {
        m_title = title;
        emit formChanged();
    }
}

QVariant RemindersScreenModel::date() const
{
    return DayValue::of(m_date);
}

void RemindersScreenModel::setDate(const QVariant &date)
{
    // A value that gives no day leaves the former date in place, so the form can't lose its date
    // through this setter.
    const auto day = DayValue::from(date);
    if (day && day != m_date) {
        m_date = day;
        emit formChanged();
    }
}

QVariant RemindersScreenModel::time() const
{
    return m_time ? QVariant(*m_time) : QVariant();
}

void RemindersScreenModel::setTime(const QVariant &time)
{
    // Null, text that is no number and numbers outside the day all end as "no set time": 1439 is
    // kept as 23:59, while 1440 clears the time and `explanation` goes back to its sentence for no
    // time.
    std::optional<int> minutes;
    if (time.isValid() && !time.isNull()) {
        bool ok = false;
        const int value = time.toInt(&ok);
        if (ok && value >= 0 && value < 24 * 60)
            minutes = value;
    }
    if (minutes != m_time) {
        m_time = minutes;
        emit formChanged();
    }
}

void RemindersScreenModel::setRule(const QString &rule)
{
    // An unknown rule is ignored without a signal, so `m_rule` holds one of these three strings
    // when `add` stores it.
    if (rule != QLatin1String("NONE") && rule != QLatin1String("MONTHLY") && rule != QLatin1String("YEARLY"))
        return;
    if (m_rule != rule) {
        m_rule = rule;
        emit formChanged();
    }
}

void RemindersScreenModel::setNote(const QString &note)
{
    if (m_note != note) {
        m_note = note;
        emit formChanged();
    }
}

QString RemindersScreenModel::explanation() const
{
    if (!m_time)
        return recordText("到日子会在上午 9 点提醒你。");
    return recordText("会在 %1 准时提醒你。").arg(clockText(*m_time));
}

void RemindersScreenModel::complete(qint64 id)
{
    if (!m_deps.store)
        return;
    if (const auto reminder = m_deps.store->reminder(id)) {
        // The row is not removed by hand: the list is read again after the save, and its query
        // takes only reminders that are not done.
        reminder->setDone(true);
        save();
    }
}

void RemindersScreenModel::add()
{
    if (!m_deps.store || !canSave())
        return;
    // The clock is read once, so the fallback day, the record and its uid all come from the same
    // instant.
    const QDateTime time = now();
    const Day due = m_date.value_or(Day::fromLocal(time));
    auto reminder = std::make_shared<Reminder>(nextRecordNumber<Reminder>(), m_title, m_note, due.dayNumber(), m_rule,
                                               false, m_time, time);
    reminder->setUid(newUid(quint64(time.toMSecsSinceEpoch())));
    m_deps.store->context().insert(reminder);
    if (!save()) {
        // The sheet keeps what was typed; nothing half-written stays in the context.
        m_deps.store->context().remove(reminder);
        return;
    }
    // Reached only after a successful save. The date and the rule are kept for the next reminder,
    // and one signal at the end covers all the fields.
    m_adding = false;
    m_title.clear();
    m_note.clear();
    m_time.reset();
    emit formChanged();
}
