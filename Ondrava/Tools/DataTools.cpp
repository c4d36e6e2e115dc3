#include "DataTools.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "DateParsing.h"
#include "RecordNumbers.h"
#include "ToolShown.h"
#include "ToolText.h"
#include "Uid.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString dayText(const Day &day)
{
    return QStringLiteral("%1-%2-%3").arg(day.year, 4, 10, QLatin1Char('0')).arg(twoDigits(day.month), twoDigits(day.day));
}

QString minuteText(int minute)
{
    return twoDigits(minute / 60) + QLatin1Char(':') + twoDigits(minute % 60);
}

// A change the model is told about must be in the store; a failed save is said, not hidden.
void saveOrThrow(DataStore &store)
{
    if (!store.save())
        throw ToolError(QStringLiteral("保存失败：数据暂时无法写入，请稍后再试"));
}

FnTool makeTool(const char *name, const char *title, Risk risk, const char *description, JSON parameters,
                std::function<QString(const JSONObject &)> describe, ToolRun run)
{
    FnTool tool;
    tool.name = QString::fromLatin1(name);
    const QString titleKey = QString::fromUtf8(title);
    tool.titleFn = [titleKey] { return toolText(titleKey); };
    tool.risk = risk;
    tool.description = QString::fromUtf8(description);
    tool.parameters = std::move(parameters);
    tool.describeFn = describe ? std::move(describe) : [](const JSONObject &) { return QString(); };
    tool.runFn = std::move(run);
    return tool;
}

QString reminderLine(const Reminder &reminder)
{
    QString line = QStringLiteral("#") + QString::number(reminder.id()) + u' ' + dayText(reminder.day());
    if (const auto time = reminder.time())
        line += u' ' + minuteText(*time);
    line += u' ' + reminder.title();
    if (reminder.repeatKind() == Repeat::Monthly)
        line += QStringLiteral("（每月）");
    else if (reminder.repeatKind() == Repeat::Yearly)
        line += QStringLiteral("（每年）");
    if (!reminder.note().isEmpty())
        line += u' ' + reminder.note();
    return line;
}

const QStringList kDeleteTypes{"document", "person", "reminder", "expense", "mood", "note", "goal", "health_record", "meal", "plan"};

QString deleteLabel(const QString &type)
{
    static const QHash<QString, QString> labels{
        {"document", QStringLiteral("删除档案 #")}, {"person", QStringLiteral("删除亲友 #")},
        {"reminder", QStringLiteral("删除提醒 #")}, {"expense", QStringLiteral("删除账目 #")},
        {"mood", QStringLiteral("删除心情 #")}, {"note", QStringLiteral("删除笔记 #")},
        {"goal", QStringLiteral("删除目标 #")}, {"health_record", QStringLiteral("删除健康记录 #")},
        {"meal", QStringLiteral("删除饮食记录 #")}, {"plan", QStringLiteral("删除还款计划 #")}};
    return labels.value(type, QStringLiteral("删除数据 #"));
}

template<typename T>
std::shared_ptr<T> recordNumbered(DataStore &store, qint64 id)
{
    return store.first<T>(T::q(T::f_id) == id);
}

// Photo names still named by a document or meal that stays.
QSet<QString> namedImages(DataStore &store)
{
    QSet<QString> names;
    for (const auto &document : store.all<Document>()) {
        for (const auto &name : document->imageNames())
            names.insert(name);
    }
    for (const auto &meal : store.all<Meal>(Meal::q(Meal::f_imagePath).isNotNull())) {
        if (meal->imagePath())
            names.insert(*meal->imagePath());
    }
    return names;
}

// Removes the photos of deleted records once the deletion is saved. Only plain file names
// inside the image folder are touched; a stored name can never reach another folder.
void removeUnusedImages(DataStore &store, const QString &folder, const QStringList &candidates)
{
    if (candidates.isEmpty() || folder.isEmpty())
        return;
    const QSet<QString> stillNamed = namedImages(store);
    const QDir dir(folder);
    for (const auto &name : candidates) {
        if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == QLatin1String("..")
            || name == QLatin1String(".") || stillNamed.contains(name))
            continue;
        QFile::remove(dir.filePath(name));
    }
}

} // namespace

ToolList dataTools(DataToolServices services)
{
    if (!services.today)
        services.today = [] { return Day::fromLocal(QDateTime::currentDateTime()); };
    if (!services.imageFolder)
        services.imageFolder = [] { return QString(); };
    auto s = std::make_shared<DataToolServices>(std::move(services));
    ToolList tools;

    tools.push_back(makeTool(
        "list_reminders", "查看提醒", Risk::Read, "列出未完成的提醒事项。", objectSchema(), {},
        [s](JSONObject, ToolContext) -> QCoro::Task<QString> {
            QStringList lines;
            for (const auto &reminder : s->store->openReminders())
                lines << reminderLine(*reminder);
            co_return lines.isEmpty() ? QStringLiteral("没有待办提醒") : lines.join(u'\n');
        }));

    tools.push_back(makeTool(
        "create_reminder", "创建提醒", Risk::Write,
        "在岚朵内创建提醒并按时推送通知。给了 time 就在该时刻准时提醒，否则当天 9 点提醒。需要进系统日历用 add_calendar_event。",
        objectSchema(stringParam("note", "备注", false,
            enumParam("repeat", "重复", {"NONE", "MONTHLY", "YEARLY"}, false,
            stringParam("time", "时间 HH:mm（可选）", false,
            stringParam("date", "日期 yyyy-MM-dd", true,
            stringParam("title", "提醒内容", true)))))),
        [](const JSONObject &args) {
            auto text = [&](const char *key) { return argString(args, QString::fromLatin1(key)).value_or(QString()); };
            return toolText(QStringLiteral("提醒：%@ %@ %@"), {text("date"), text("time"), text("title")});
        },
        [s](JSONObject args, ToolContext context) -> QCoro::Task<QString> {
            const QString dateText = requireArg(args, QStringLiteral("date"));
            const auto day = Day::parse(dateText, s->today());
            if (!day)
                throw ToolError(QStringLiteral("日期无法识别"));
            std::optional<int> time;
            if (const auto timeText = argString(args, QStringLiteral("time"))) {
                const auto clock = parseClockTime(*timeText);
                if (!clock)
                    throw ToolError(QStringLiteral("时间无法识别"));
                time = clock->hour * 60 + clock->minute;
            }
            // The title is checked before a number is drawn, so a refused call uses none up.
            const QString title = requireArg(args, QStringLiteral("title"));
            const qint64 id = nextRecordNumber<Reminder>();
            const QString note = argString(args, QStringLiteral("note")).value_or(QString());
            const QString repeat = argString(args, QStringLiteral("repeat")).value_or(QString());
            const QString rule = repeat == QLatin1String("MONTHLY") || repeat == QLatin1String("YEARLY") ? repeat : QStringLiteral("NONE");
            auto reminder = std::make_shared<Reminder>(id, title, note, day->dayNumber(), rule, false, time,
                                                       QDateTime::currentDateTime());
            reminder->setUid(newUid(quint64(QDateTime::currentMSecsSinceEpoch())));
            s->store->context().insert(reminder);
            if (!s->store->save()) {
                s->store->context().remove(reminder);
                throw ToolError(QStringLiteral("保存失败：数据暂时无法写入，请稍后再试"));
            }
            s->remindersChanged();

            const int minute = time.value_or(540);
            ChatCard card;
            card.type = QStringLiteral("reminder");
            card.id = id;
            card.title = title;
            card.date = dayText(*day);
            card.time = minuteText(minute);
            context.sink->card = card;
            co_return QStringLiteral("已创建提醒 #%1：%2 %3 %4，到时会推送通知")
                .arg(id)
                .arg(dayText(*day), time ? minuteText(*time) : QStringLiteral("9:00"), title);
        }));

    tools.push_back(makeTool(
        "complete_reminder", "完成提醒", Risk::Write, "把提醒标记为已完成。",
        objectSchema(integerParam("id", "提醒编号", true)),
        [](const JSONObject &args) { return idCallLine(args, QStringLiteral("完成提醒 #")); },
        [s](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            const auto id = argInt(args, QStringLiteral("id"));
            const auto reminder = id ? recordNumbered<Reminder>(*s->store, *id) : nullptr;
            if (!reminder)
                throw ToolError(QStringLiteral("提醒不存在"));
            reminder->setDone(true);
            saveOrThrow(*s->store);
            s->remindersChanged();
            co_return QStringLiteral("已完成");
        }));

    FnTool deleteTool = makeTool(
        "delete_item", "删除数据", Risk::Delete,
        "删除一条数据。type：document/person/reminder/expense/mood/note/goal/health_record/meal/plan（还款计划，连同它的记录一起删）。",
        objectSchema(integerParam("id", "编号", true, enumParam("type", "数据类型", kDeleteTypes, true))),
        [s](const JSONObject &args) {
            const QString type = argString(args, QStringLiteral("type")).value_or(QString());
            const auto id = argInt(args, QStringLiteral("id"));
            if (type == QLatin1String("person") && id) {
                if (const auto person = recordNumbered<Person>(*s->store, *id); person && person->scope() == QLatin1String("family"))
                    return deletePersonPrompt(person->name(), currentLanguage());
            }
            return toolText(deleteLabel(type) + QStringLiteral("%@"), {id ? QString::number(*id) : QStringLiteral("?")});
        },
        [s](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            const auto id = argInt(args, QStringLiteral("id"));
            if (!id)
                throw ToolError(QStringLiteral("缺少 id"));
            const auto type = argString(args, QStringLiteral("type"));
            if (!type)
                throw ToolError(QStringLiteral("缺少参数 type"));
            if (!kDeleteTypes.contains(*type))
                throw ToolError(QStringLiteral("未知类型"));
            DataStore &store = *s->store;
            const QString missing = QStringLiteral("记录不存在（可能已经删除），没有删除任何内容");
            QStringList images;

            auto removeSimple = [&](auto record) {
                if (!record)
                    throw ToolError(missing);
                store.context().remove(record);
            };
            if (*type == QLatin1String("document")) {
                const auto document = recordNumbered<Document>(store, *id);
                if (document)
                    images = document->imageNames();
                removeSimple(document);
            } else if (*type == QLatin1String("meal")) {
                const auto meal = recordNumbered<Meal>(store, *id);
                if (meal && meal->imagePath())
                    images << *meal->imagePath();
                removeSimple(meal);
            } else if (*type == QLatin1String("reminder")) {
                removeSimple(recordNumbered<Reminder>(store, *id));
            } else if (*type == QLatin1String("expense")) {
                removeSimple(recordNumbered<ExpenseRecord>(store, *id));
            } else if (*type == QLatin1String("mood")) {
                removeSimple(recordNumbered<MoodRecord>(store, *id));
            } else if (*type == QLatin1String("note")) {
                removeSimple(recordNumbered<Note>(store, *id));
            } else if (*type == QLatin1String("health_record")) {
                removeSimple(recordNumbered<HealthRecord>(store, *id));
            } else if (*type == QLatin1String("person")) {
                const auto person = recordNumbered<Person>(store, *id);
                if (!person)
                    throw ToolError(missing);
                // The user's own record carries the user's documents; it is never removed here.
                if (s->selfPersonId() == *id)
                    throw ToolError(QStringLiteral("这是用户本人的档案，不能删除"));
                if (const auto owner = s->familyOwnerName(*person)) {
                    const auto zh = bundleForLanguage(QStringLiteral("zh"));
                    const QString format = QStringLiteral("这是%@本人的档案，只有他自己能移回或删除。");
                    throw ToolError(fillPlaceholders(zh ? zh->text(format) : format, {*owner}));
                }
                for (const auto &document : store.all<Document>(Document::q(Document::f_personId) == *id)) {
                    images << document->imageNames();
                    store.context().remove(document);
                }
                store.context().remove(person);
            } else if (*type == QLatin1String("goal")) {
                const auto goal = recordNumbered<Goal>(store, *id);
                const auto steps = store.goalSteps(*id);
                if (!goal && steps.isEmpty())
                    throw ToolError(missing);
                for (const auto &step : steps)
                    store.context().remove(step);
                if (goal)
                    store.context().remove(goal);
            } else if (*type == QLatin1String("plan")) {
                if (!recordNumbered<PlanRecord>(store, *id))
                    throw ToolError(missing);
                if (!s->deletePlan)
                    throw ToolError(QStringLiteral("还款计划暂时无法删除"));
                s->deletePlan(*id);
            }
            saveOrThrow(store);
            removeUnusedImages(store, s->imageFolder(), images);
            s->remindersChanged();
            co_return QStringLiteral("已删除");
        });
    tools.push_back(std::move(deleteTool));
    return tools;
}
