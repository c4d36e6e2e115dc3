/*
 * Gives the model three tools over the user's task lists: reading open tasks, adding one and
 * completing one. A tool's handler checks that the connector still exists and is switched on,
 * reads its arguments and calls open, add or complete. These work on m_lists and turn its
 * TaskItems into Items, from which the reply is worded. No method here stores the tasks it reads,
 * so a call asks m_lists afresh. What can't be done is reported as a ToolError or as plain text in
 * the result.
 */
#include "RemindersConnector.h"

#include "AppDefaults.h"
#include "AppLanguage.h"
#include "Day.h"
#include "DateParsing.h"
#include "FolderAccess.h"
#include "TaskLists.h"
#include "ToolText.h"

#include <QPointer>

namespace {

// Returned as an ordinary result and not thrown, so the model can point the user to the setting.
const QString kRemindersOff = QStringLiteral("用户没有开启提醒事项连接器，可以引导去 我的 → 分身 → 连接器 开启");
// In its own context: one reminder's label has the same Chinese, but the connector holds many.
const char *const kNameContext = "RemindersConnector";
// QT_TRANSLATE_NOOP only marks the text for extraction; the lookup happens in name(), which must
// pass the same context.
const char *const kName = QT_TRANSLATE_NOOP("RemindersConnector", "提醒事项");
// Titles and notes from the model are cut to these before they are written.
constexpr qsizetype kMaxTitle = 500;
constexpr qsizetype kMaxNotes = 4000;

} // namespace

QString RemindersConnector::Item::line() const
{
    // The id in brackets is what complete() takes back, so the model can refer to a task it was
    // shown. Absent parts are left out, and notes are cut to 100 characters here, however long the
    // stored text is.
    QStringList parts{u'[' + id + QStringLiteral("] ") + title};
    if (due)
        parts << QStringLiteral("截止 ") + *due;
    if (list)
        parts << QStringLiteral("列表「") + *list + u'」';
    if (notes && !notes->isEmpty())
        parts << QStringLiteral("备注：") + notes->left(100);
    return parts.join(QStringLiteral(" · "));
}

// A null `lists` is replaced by NullTaskLists, so the methods below use m_lists without a check.
RemindersConnector::RemindersConnector(std::shared_ptr<TaskLists> lists, AppDefaults &defaults,
                                       std::shared_ptr<FolderChooser> chooser, QObject *parent)
    : Connector(QStringLiteral("reminders"), QStringLiteral("reminders.folder"), QStringLiteral("reminders"), defaults,
                std::move(chooser), parent)
    , m_lists(lists ? std::move(lists) : std::make_shared<NullTaskLists>())
{
    load();
}

RemindersConnector::~RemindersConnector() = default;

QString RemindersConnector::folderIn(AppDefaults &defaults)
{
    // The key and the folder name are the ones the constructor hands to Connector; they have to
    // change together.
    return connectorFolder(defaults, QStringLiteral("reminders.folder"), QStringLiteral("reminders"));
}

int RemindersConnector::systemStatus() const
{
    return m_lists->status();
}

QString RemindersConnector::name() const
{
    return localizedText(QString::fromUtf8(kName), kNameContext);
}

QString RemindersConnector::summary() const
{
    return localizedText(QStringLiteral("查看、新建和完成任务列表里的提醒事项"));
}

QStringList RemindersConnector::privacyNotes() const
{
    return {localizedText(QStringLiteral("读取你选的任务列表文件夹里未完成的提醒")),
            localizedText(QStringLiteral("经你确认后新建提醒、把提醒标记为完成")),
            localizedText(QStringLiteral("只在你提问用到时读取，不保存、不同步")),
            localizedText(QStringLiteral("读到的提醒会发给你选择的模型服务"))};
}

RemindersConnector::Item RemindersConnector::itemOf(const TaskItem &task)
{
    Item item;
    item.id = task.uid;
    item.title = task.title;
    if (task.dueDay) {
        const QDate d = *task.dueDay;
        QString text = Day{d.year(), d.month(), d.day()}.description();
        if (task.dueTime)
            text += QStringLiteral(" %1:%2")
                        .arg(task.dueTime->hour(), 2, 10, QLatin1Char('0'))
                        .arg(task.dueTime->minute(), 2, 10, QLatin1Char('0'));
        item.due = text;
        // A task with a day but no time counts as due at 00:00, so it sorts ahead of the later
        // ones of that day, while its text shows the day alone.
        item.dueDate = QDateTime(d, task.dueTime.value_or(QTime(0, 0)));
    }
    // Empty text becomes an absent value, which line() leaves out.
    if (!task.list.isEmpty())
        item.list = task.list;
    if (!task.notes.isEmpty())
        item.notes = task.notes;
    return item;
}

// The lists whose title equals the trimmed name in any letter case, spelled as m_lists has them;
// there can be several. A missing, blank or unknown name gives an empty result, and the caller
// decides what that means: open() finds nothing, add() takes the default list.
QStringList RemindersConnector::calendars(const std::optional<QString> &name) const
{
    QStringList out;
    if (!name)
        return out;
    const QString trimmed = name->trimmed();
    if (trimmed.isEmpty())
        return out;
    for (const QString &title : m_lists->lists())
        if (title.compare(trimmed, Qt::CaseInsensitive) == 0)
            out << title;
    return out;
}

QList<RemindersConnector::Item> RemindersConnector::open(int days, const std::optional<QString> &list, int limit,
                                                         const QDateTime &now) const
{
    QStringList names;
    if (list) {
        names = calendars(list);
        // An empty `names` is also what openItems gets when no list was asked for, so an unmatched
        // name must stop here and not be passed on as if there were no filter.
        if (names.isEmpty())
            return {};
    }
    // Counted from the start of today, and the end itself is excluded: on 10 March at 15:00, 7
    // days end at 00:00 on 17 March, so a task due on the 16th at 23:00 is in and one due on the
    // 17th is not.
    const QDateTime end = QDateTime(now.date(), QTime(0, 0)).addDays(days);
    QList<Item> items;
    for (const TaskItem &task : m_lists->openItems(names)) {
        Item item = itemOf(task);
        // There is no lower bound, so overdue tasks are kept, and so are those without a due date.
        if (!item.dueDate || *item.dueDate < end)
            items << item;
    }
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        // Tasks without a due date go last. Two of them compare as equal, and the stable sort
        // leaves them in the order m_lists gave.
        if (!a.dueDate || !b.dueDate)
            return a.dueDate.has_value() && !b.dueDate.has_value();
        return *a.dueDate < *b.dueDate;
    });
    // Cut only after sorting, so the tasks dropped are the latest or undated ones. A negative
    // limit counts as 0.
    if (items.size() > limit)
        items.resize(std::max(0, limit));
    return items;
}

// The list chosen in the settings as long as it still exists under exactly that title, otherwise
// the first list; none when there are no lists.
std::optional<QString> RemindersConnector::defaultList() const
{
    const QStringList titles = m_lists->lists();
    const QString chosen = defaults().string(QStringLiteral("reminders.defaultList")).trimmed();
    if (!chosen.isEmpty() && titles.contains(chosen))
        return chosen;
    if (titles.isEmpty())
        return std::nullopt;
    return titles.first();
}

RemindersConnector::Item RemindersConnector::add(const QString &title, const std::optional<QString> &due,
                                                 const std::optional<QString> &notes, const std::optional<QString> &list,
                                                 const QDateTime &now)
{
    TaskDraft draft;
    draft.title = title.left(kMaxTitle);
    draft.notes = notes.value_or(QString()).left(kMaxNotes);
    const QStringList named = calendars(list);
    // A missing or unmatched name goes to the default list. If several titles differ only in case,
    // the first is taken.
    const std::optional<QString> target = named.isEmpty() ? defaultList() : std::optional<QString>(named.first());
    if (!target)
        throw ToolError(QStringLiteral("没有可以写入的提醒事项列表"));
    // Blank text means no due date. A day with a time is tried first and fills dueAt; a day alone
    // fills dueDate, so the draft shows whether a time was given. Text that is neither is refused
    // before anything is written.
    if (due && !due->trimmed().isEmpty()) {
        const Day today = Day::fromLocal(now);
        if (const auto moment = parseDayAndTime(due, today)) {
            draft.dueAt = moment->day.localDate(moment->minuteOfDay);
        } else if (const auto day = Day::parse(due, today)) {
            draft.dueDate = QDate(int(day->year), day->month, day->day);
        } else {
            throw ToolError(QStringLiteral("截止时间无法识别"));
        }
    }
    QString error;
    const auto saved = m_lists->add(draft, *target, &error);
    if (!saved)
        throw ToolError(error.isEmpty() ? QStringLiteral("没有可以写入的提醒事项列表") : error);
    // Built from what m_lists returned and not from the draft, so the reply describes the task as
    // saved and carries its id.
    return itemOf(*saved);
}

RemindersConnector::Item RemindersConnector::complete(const QString &id)
{
    QString error;
    const auto done = m_lists->complete(id, &error);
    // The message from m_lists is preferred; the general one covers a failure that gave no reason.
    if (!done)
        throw ToolError(error.isEmpty() ? QStringLiteral("没有找到这条提醒，可能已经被删除") : error);
    return itemOf(*done);
}

ToolList RemindersConnector::tools()
{
    ToolList tools;
    // The handlers can be called after the connector is gone. QPointer turns null when the object
    // is destroyed, which a captured `this` would not show.
    QPointer<RemindersConnector> self(this);
    tools.push_back(makeTool(
        "list_apple_reminders", "查看提醒事项", Risk::Read,
        "读取用户任务列表（提醒事项文件夹）里未完成的提醒（不是岚朵自己的提醒，那个用 list_reminders）。返回编号、标题、截止时间、所在列表。"
        "days：只看截止在多少天内的（另含已过期和没有截止日期的），默认 7；list：只看某个列表。",
        objectSchema(integerParam("days", "截止在多少天内（1–365）", false, stringParam("list", "列表名（可选）", false))),
        [](const JSONObject &args) {
            const auto list = argString(args, QStringLiteral("list"));
            return toolText(QStringLiteral("查看提醒事项")) + (list ? QStringLiteral("：") + *list : QString());
        },
        [self](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            // Checked on each call, since the connector may have been switched off after the tools
            // were handed out. Nothing is awaited between this check and the last use of `self`; a
            // co_await added in between would need the check again.
            if (!self || !self->enabled())
                co_return kRemindersOff;
            const auto list = argString(args, QStringLiteral("list"));
            // An unknown list is answered with the existing titles, so the model can try again
            // with a right one; open() alone would only say that there is nothing.
            if (list && self->calendars(list).isEmpty())
                co_return QStringLiteral("没有叫「") + *list + QStringLiteral("」的列表。现有列表：")
                    + self->m_lists->lists().join(u'、');
            const auto asked = argInt(args, QStringLiteral("days"));
            // Clamped while still 64 bits wide, so a huge number can't wrap when narrowed to int:
            // 0 becomes 1 and 1000 becomes 365. A missing value means 7.
            const int days = asked ? int(std::clamp<qint64>(*asked, 1, 365)) : 7;
            const auto items = self->open(days, list, 60, QDateTime::currentDateTime());
            if (items.isEmpty())
                co_return QStringLiteral("没有未完成的提醒");
            QStringList lines;
            for (const Item &item : items)
                lines << item.line();
            co_return lines.join(u'\n');
        }));
    tools.push_back(makeTool(
        "add_apple_reminder", "新建提醒事项", Risk::External,
        "在用户的任务列表（提醒事项文件夹）里新建一条提醒，同步这个文件夹的其他设备和应用也会看到。用户明确说要放进「提醒事项」、"
        "或者已开启这个连接器且想在其他设备上看到时用；否则用岚朵自己的 create_reminder。due 为 yyyy-MM-dd 或 yyyy-MM-dd HH:mm（带时间会准时提醒）。",
        objectSchema(stringParam(
            "title", "标题", true,
            stringParam("due", "截止时间", false,
                        stringParam("notes", "备注", false, stringParam("list", "列表名，默认用默认列表", false))))),
        [](const JSONObject &args) {
            // This label shows the arguments as the model gave them, before add() cuts the title
            // or parses the due text.
            return toolText(QStringLiteral("新建提醒事项：")) + argString(args, QStringLiteral("title")).value_or(QString())
                   + u' ' + argString(args, QStringLiteral("due")).value_or(QString());
        },
        [self](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            if (!self || !self->enabled())
                co_return kRemindersOff;
            const auto title = argString(args, QStringLiteral("title"));
            // Only a missing title is refused here; the other arguments are passed on as optionals
            // for add() to settle.
            if (!title)
                throw ToolError(QStringLiteral("缺少参数 title"));
            const Item item = self->add(*title, argString(args, QStringLiteral("due")), argString(args, QStringLiteral("notes")),
                                         argString(args, QStringLiteral("list")), QDateTime::currentDateTime());
            co_return QStringLiteral("已在提醒事项里新建：") + item.line();
        }));
    tools.push_back(makeTool(
        "complete_apple_reminder", "完成提醒事项", Risk::External,
        "把用户任务列表里的一条提醒标记为完成。id 是 list_apple_reminders 返回的方括号里的编号。",
        objectSchema(stringParam("id", "提醒编号", true, stringParam("title", "提醒标题（给用户确认用）", false))),
        [](const JSONObject &args) {
            // The title serves this label only, with the id in its place when it is missing. The
            // handler picks the task by id and replies with the title m_lists returns.
            return toolText(QStringLiteral("完成提醒事项："))
                   + argString(args, QStringLiteral("title")).value_or(argString(args, QStringLiteral("id")).value_or(QString()));
        },
        [self](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            if (!self || !self->enabled())
                co_return kRemindersOff;
            const auto id = argString(args, QStringLiteral("id"));
            if (!id)
                throw ToolError(QStringLiteral("缺少参数 id"));
            const Item item = self->complete(*id);
            co_return QStringLiteral("已完成：") + item.title;
        }));
    return tools;
}
