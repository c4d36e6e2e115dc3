/*
 * Builds two groups of tools that a language model can call: wellbeingTools for moods, health,
 * meals and notes, and goalTools for goals with their steps. A tool joins a schema for its
 * arguments, an optional function that words the call for the user, and a coroutine that reads the
 * arguments, works on the store and answers in Chinese. The lambdas that need the services hold
 * their own copy of the handle, so they stay usable after the building function has returned. The
 * tools that add records keep one order: check the arguments, draw a record number, build the
 * record, set its uid, insert it, then save through saveInsertedOrThrow. The helpers in the
 * unnamed namespace read measurements and step texts and turn records into lines.
 */
#include "DataToolsSupport.h"
#include "SourceContext.h"
#include "TextMatch.h"

#include "HealthKinds.h"
#include "ProfileFields.h"
#include "RecordLabels.h"
#include "RecordNumbers.h"
#include "Uid.h"

#include "AppLanguage.h"
#include "HorizontalSpace.h"
#include "TextCut.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace DataToolsSupport {

namespace {

// Passes the wall clock in milliseconds to newUid, not the services' clock, which the tools below
// ask only for the current day. Qt returns a signed count, hence the cast.
QString uidNow()
{
    return newUid(quint64(QDateTime::currentMSecsSinceEpoch()));
}

// A measurement as the model sends it: a number, or a text with thousands separators.
std::optional<double> readMeasurement(const JSONObject &args, const QString &key)
{
    // An absent key, a value of another JSON type and an unreadable text all end as nullopt, so
    // callers handle a single kind of missing value. add_health_record refuses the call when that
    // happens to value, and stores no second number when it happens to value2.
    const auto found = args.find(key);
    if (found == args.end())
        return std::nullopt;
    // A text loses its commas before it is parsed, so "1,200.5" is read as 1200.5. A JSON boolean
    // or null matches neither branch and leaves this unset.
    std::optional<double> value;
    if (found->second.isNumber())
        value = found->second.numberValue();
    else if (found->second.isString())
        value = parseFloatText(found->second.stringValue().remove(u','));
    // "inf" and "nan" read as numbers but measure nothing.
    if (value && !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// The parts are joined by single spaces and the unit follows the number directly, so a meal of 牛肉面
// with 650 ends in "牛肉面 650kcal".
QString mealText(const Meal &meal)
{
    return mealTypeLabel(meal.mealType()) + u' ' + meal.desc() + u' ' + QString::number(meal.calories()) + QStringLiteral("kcal");
}

// Filters by the calendar day of the meal but sorts by its time, oldest first. There is a lower
// bound only, so meals dated after the given day are included as well. Both callers pass today.
QList<std::shared_ptr<Meal>> mealsSince(DataStore &store, const Day &day)
{
    return store.all<Meal>(Meal::q(Meal::f_date) >= day.dayNumber(), {Meal::q(Meal::f_at).ascending()});
}

// A second value follows a slash, as in the usual way to write a blood pressure, and a record
// without one shows a single number. The unit is left out because the health summary writes it
// once, after all entries of a kind.
QString healthEntryText(const HealthRecord &record)
{
    QString text = dayText(Day::fromLocal(record.at())) + u' ' + decimalText(record.value());
    if (const auto second = record.value2())
        text += u'/' + decimalText(*second);
    return text;
}

// Gives a header and one line for each step. Goal 3 with four steps, one of them done, starts with
// "#3 ", then its title and "（1/4）". The title is appended and never goes through arg(), so a
// title that contains "%1" is shown as it is.
QString goalBlock(DataStore &store, const Goal &goal)
{
    const auto steps = store.goalSteps(goal.id());
    const auto done = std::count_if(steps.begin(), steps.end(), [](const auto &step) { return step->done(); });
    QString header = QStringLiteral("#%1 ").arg(goal.id()) + goal.title() + QStringLiteral("（%1/%2）").arg(done).arg(steps.size());
    if (const auto target = goal.targetDay())
        header += QStringLiteral(" 目标日期 ") + dayText(*target);
    QStringList lines;
    for (const auto &step : steps) {
        // The step's own number is printed, not its position, because update_goal_step takes that
        // number.
        QString line = QStringLiteral("  ") + (step->done() ? QStringLiteral("✓") : QStringLiteral("○"))
            + QStringLiteral(" [步骤#%1] ").arg(step->id()) + step->title();
        if (const auto due = step->dueDay())
            line += QStringLiteral(" 截止 ") + dayText(*due);
        lines << line;
    }
    return header + u'\n' + lines.join(u'\n');
}

// One step as create_goal reads it from the model's text, before any record exists. No due date
// means that the text named none or that readDay returned none.
struct StepText
{
    QString title;
    std::optional<Day> due;
};

// "背单词|2025-03-01": the title, and after the first "|" that ends it, the due date.
std::optional<StepText> splitStep(const QString &text, const Day &today)
{
    // Bars at the front do not end a title, so they are skipped first. In "||跑步|2025-03-01" start
    // becomes 2, the ending bar is found at 4, the title is 跑步 and the rest is the date.
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == u'|')
        ++start;
    if (start >= text.size())
        return std::nullopt;
    // The search begins at start, as otherwise a skipped bar would be found again and the title
    // would come out empty. Without an ending bar the whole remainder is the title.
    const qsizetype bar = text.indexOf(u'|', start);
    StepText step;
    step.title = trimmedHorizontalSpace(bar < 0 ? text.mid(start) : text.mid(start, bar - start));
    if (bar >= 0) {
        // Only the first ending bar splits the text; whatever follows it goes to readDay whole. A
        // bar with nothing after it, as in "跑步|", counts as no date, and readDay is not asked.
        const QString rest = text.mid(bar + 1);
        if (!rest.isEmpty())
            step.due = readDay(rest, today);
    }
    return step;
}

} // namespace

// The schema helpers nest: each takes the remaining parameters as its last argument, and the flag
// before that tells whether the parameter is required. The order of the tools in this list does
// not reach the model, since dataTools sorts the merged list by name.
ToolList wellbeingTools(const Services &s)
{
    ToolList tools;

    tools.push_back(makeTool(
        "log_mood", "记录心情", Risk::Write, "记录用户今天的心情（1 很低落 … 5 很好）和一句话日记。",
        objectSchema(stringParam("date", "日期 yyyy-MM-dd，默认今天", false,
            stringParam("note", "日记/原因", false, integerParam("score", "心情 1-5", true)))),
        [](const JSONObject &args) {
            // This line is only shown to the user, so a missing score falls back to 3 here, while
            // the call itself is refused for it. The range test on the next line has to come
            // before the cast, because a qint64 outside int would turn into some other score.
            const qint64 score = argInt(args, QStringLiteral("score")).value_or(3);
            const int shown = score < std::numeric_limits<int>::min() || score > std::numeric_limits<int>::max() ? 3 : int(score);
            return toolText(QStringLiteral("记录心情：%@ %@"),
                            {toolText(moodLabel(shown)), argString(args, QStringLiteral("note")).value_or(QString())});
        },
        [s](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            const auto score = argInt(args, QStringLiteral("score"));
            if (!score)
                throw ToolError(QStringLiteral("缺少 score"));
            const Day today = s->clock->today();
            // The score is clamped while it is still 64 bits wide and narrowed afterwards, so 9
            // becomes 5, -2 becomes 1, and a huge number cannot wrap into the range.
            const int clamped = int(std::clamp<qint64>(*score, 1, 5));
            // Without a date, or when readDay returns none, the mood belongs to today.
            const Day day = readDay(argString(args, QStringLiteral("date")), today).value_or(today);
            const QString note = argString(args, QStringLiteral("note")).value_or(QString());
            // The record keeps two times: the day the mood belongs to, which the user may set, and
            // the moment it was written down. A mood entered for yesterday therefore still carries
            // the current time.
            auto mood = std::make_shared<MoodRecord>(nextRecordNumber<MoodRecord>(), clamped, note, day, QDateTime::currentDateTime());
            mood->setUid(uidNow());
            s->store->context().insert(mood);
            saveInsertedOrThrow(*s->store, {mood});
            co_return QStringLiteral("已记录心情：") + moodLabel(clamped);
        }));

    tools.push_back(makeTool(
        "get_mood_trend", "查看心情趋势", Risk::Read, "查看最近 N 天（默认 14）的心情记录与平均值。",
        objectSchema(integerParam("days", "天数", false)), {},
        [s](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            // A missing count means 14 days, and a given one is held between 1 and 365.
            const auto asked = argInt(args, QStringLiteral("days"));
            const qint64 days = asked ? std::clamp<qint64>(*asked, 1, 365) : 14;
            // Today is one of the days, hence 1 - days: for 14 the range starts 13 days ago, and
            // for 1 it starts today.
            const auto moods = s->store->moodsSince(s->clock->today().adding(1 - days));
            // This return also keeps the average below from dividing by zero.
            if (moods.isEmpty())
                co_return QStringLiteral("最近 %1 天没有心情记录").arg(days);
            double sum = 0;
            QStringList lines;
            for (const auto &mood : moods) {
                sum += mood->score();
                QString line = dayText(mood->day()) + u' ' + moodLabel(mood->score());
                if (!mood->note().isEmpty())
                    line += QStringLiteral("：") + mood->note();
                lines << line;
            }
            // The average has one decimal: scores of 4, 5 and 4 add up to 13, and 13 / 3 is shown
            // as 4.3.
            co_return QStringLiteral("最近 %1 天 %2 条，平均 ").arg(days).arg(moods.size())
                + QString::asprintf("%.1f", sum / double(moods.size())) + QStringLiteral("/5\n") + lines.join(u'\n');
        }));

    // The schema and the description are both filled from HealthKinds::all(), so a kind added
    // there appears in both without a change here.
    QStringList kindKeys;
    QStringList kindTexts;
    for (const auto &kind : HealthKinds::all()) {
        kindKeys << kind.key;
        kindTexts << kind.key + u'(' + kind.label + u' ' + kind.unit + u')';
    }
    // The description stays empty at first because it lists the kinds, which are known only at run
    // time. It is set below, before the tool is moved into the list.
    Tool addHealth = makeTool(
        "add_health_record", "记录健康指标", Risk::Write, "",
        objectSchema(stringParam("note", "备注", false, numberParam("value2", "第二数值（舒张压）", false,
            numberParam("value", "数值", true, enumParam("kind", "指标类型", kindKeys, true))))),
        [](const JSONObject &args) {
            // The call line reads its numbers through readMeasurement just as the write does, so
            // the user sees the value that would be stored. One that cannot be read appears as
            // "?".
            const QString kind = argString(args, QStringLiteral("kind")).value_or(QString());
            const QString label = HealthKinds::label(kind);
            const QString unit = HealthKinds::unit(kind);
            const auto value = readMeasurement(args, QStringLiteral("value"));
            const auto second = readMeasurement(args, QStringLiteral("value2"));
            return toolText(QStringLiteral("记录%@：%@%@ %@"),
                            {label.isEmpty() ? label : toolText(label), value ? decimalText(*value) : QStringLiteral("?"),
                             second ? u'/' + decimalText(*second) : QString(), unit.isEmpty() ? unit : toolText(unit)});
        },
        [s](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            const QString kind = requireArg(args, QStringLiteral("kind"));
            const auto value = readMeasurement(args, QStringLiteral("value"));
            if (!value)
                throw ToolError(QStringLiteral("数值无效"));
            // Only the main number is required; a second one that is missing or unreadable is
            // stored as none. The unit is copied from the kind into the record at this moment.
            auto record = std::make_shared<HealthRecord>(nextRecordNumber<HealthRecord>(), kind, *value,
                                                         readMeasurement(args, QStringLiteral("value2")), HealthKinds::unit(kind),
                                                         argString(args, QStringLiteral("note")).value_or(QString()),
                                                         QDateTime::currentDateTime());
            record->setUid(uidNow());
            s->store->context().insert(record);
            saveInsertedOrThrow(*s->store, {record});
            co_return QStringLiteral("已记录") + HealthKinds::label(kind);
        });
    // The enum in the schema carries bare keys, so this text gives the model the label and unit
    // that belong to each. It also says which of the two blood pressure numbers goes into which
    // argument.
    addHealth.description = QStringLiteral("记录健康指标。kind：") + kindTexts.join(u'、') + QStringLiteral("。血压用 value=收缩压、value2=舒张压。");
    tools.push_back(std::move(addHealth));

    tools.push_back(makeTool(
        "get_health_summary", "查看健康概况", Risk::Read,
        "获取健康概况：个人档案中的健康字段、BMI、近 7 天汇总、各项指标最近 14 条记录（含从 Apple 健康 / Health Connect 导入的每日汇总）、今日饮食热量。",
        objectSchema(), {},
        [s](JSONObject, ToolContext) -> QCoro::Task<QString> {
            DataStore &store = *s->store;
            const Day today = s->clock->today();
            const auto profile = store.profileValues();
            // One fetch of up to 300 records serves the weight for the BMI, the recent summary and
            // the lists by kind. The code below takes the first records of a kind as its latest,
            // so it depends on this list being newest first.
            const auto records = store.recentHealth(300);
            const auto meals = mealsSince(store, today);
            QString out;
            // The order of the keys here is the order of the lines in the answer. Fields without a
            // value are left out.
            for (const char *key : {"sex", "birth_year", "height_cm", "blood_type", "allergies", "medications", "conditions", "eyesight"}) {
                const QString value = profile.value(QString::fromLatin1(key));
                if (!value.isEmpty())
                    out += ProfileFields::label(QString::fromLatin1(key)) + QStringLiteral("：") + value + u'\n';
            }
            const auto height = parseFloatText(profile.value(QStringLiteral("height_cm")));
            const auto weight = std::find_if(records.begin(), records.end(), [](const auto &r) { return r->kind() == QLatin1String("weight"); });
            // The order of the tests matters: the weight may be read only after the comparison
            // with end(). Height must be finite and above zero because its square is the divisor.
            if (height && std::isfinite(*height) && *height > 0 && weight != records.end() && (*weight)->value() > 0) {
                // Height is kept in centimetres and the formula needs metres: 65 kg at 170 cm
                // gives 65 / 1.7², which is 22.5 and 正常. The category is taken from the unrounded
                // number and each limit belongs to the higher group, so exactly 24 is 超重 while
                // 23.96 is printed as 24.0 and is still 正常.
                const double bmi = (*weight)->value() / std::pow(*height / 100, 2);
                const QString category = bmi < 18.5 ? QStringLiteral("偏瘦") : bmi < 24 ? QStringLiteral("正常") : bmi < 28 ? QStringLiteral("超重") : QStringLiteral("肥胖");
                out += QStringLiteral("BMI ") + QString::asprintf("%.1f", bmi) + QStringLiteral("（") + category + QStringLiteral("）\n");
            }
            // healthSummary takes plain points instead of records, so the four values it needs are
            // copied out.
            QList<SourceContext::HealthPoint> points;
            for (const auto &record : records)
                points.append({record->kind(), record->at(), record->value(), record->value2()});
            const QStringList summary = SourceContext::healthSummary(points, today);
            if (!summary.isEmpty()) {
                QStringList prefixed;
                for (const auto &line : summary)
                    prefixed << QStringLiteral("- ") + line;
                out += QStringLiteral("近期汇总：\n") + prefixed.join(u'\n') + u'\n';
            }
            // Grouping keeps the order of the records within a kind, which the cut to 14 below
            // relies on.
            QHash<QString, QList<std::shared_ptr<HealthRecord>>> byKind;
            QStringList order;
            for (const auto &kind : HealthKinds::all())
                order << kind.key;
            // Kinds that the table does not know are still reported. They follow the known ones
            // and are sorted by key, so the same data gives the same text each time.
            QStringList extra;
            for (const auto &record : records) {
                byKind[record->kind()] << record;
                if (!order.contains(record->kind()) && !extra.contains(record->kind()))
                    extra << record->kind();
            }
            extra.sort();
            order << extra;
            // For imported records the note holds the name of the source. Only a note that equals
            // one of these keys counts, so a note written by the user is not taken for an import.
            static const QMap<QString, QString> sources{{"apple_health", "Apple 健康"}, {"health_connect", "Health Connect"}};
            for (const QString &kind : order) {
                // Takes the first 14 records of the kind, or all of them when there are fewer. A
                // known kind without records gives an empty list and no line.
                const auto list = byKind.value(kind).mid(0, 14);
                if (list.isEmpty())
                    continue;
                QStringList entries;
                // A set, because many records of one kind may share a source that should be named
                // once.
                QSet<QString> named;
                for (const auto &record : list) {
                    entries << healthEntryText(*record);
                    if (sources.contains(record->note()))
                        named.insert(sources.value(record->note()));
                }
                QString sourcePart;
                if (!named.isEmpty()) {
                    // A QSet has no fixed order, so the names are sorted to keep the text the same
                    // from call to call.
                    QStringList names(named.begin(), named.end());
                    names.sort();
                    sourcePart = QStringLiteral("（含") + names.join(u'、') + QStringLiteral("导入的每日汇总）");
                }
                out += HealthKinds::label(kind) + QStringLiteral("最近：") + entries.join(QStringLiteral("，")) + u' '
                    + HealthKinds::unit(kind) + sourcePart + u'\n';
            }
            if (!meals.isEmpty()) {
                // The sum is 64 bits wide, so adding up 32-bit counts does not overflow.
                qint64 calories = 0;
                QStringList texts;
                for (const auto &meal : meals) {
                    calories += meal->calories();
                    texts << mealText(*meal);
                }
                out += QStringLiteral("今日饮食 %1 kcal：").arg(calories) + texts.join(QStringLiteral("，"));
            }
            // Takes off the line break that the last section may leave. If nothing remains, no
            // section had data, and the answer says so.
            out = out.trimmed();
            co_return out.isEmpty() ? QStringLiteral("还没有健康数据") : out;
        }));

    tools.push_back(makeTool(
        "log_meal", "记录饮食", Risk::Write, "记录一餐及估算热量（kcal）。",
        objectSchema(enumParam("meal_type", "餐次", {"breakfast", "lunch", "dinner", "snack"}, false,
            integerParam("calories", "估算热量 kcal", true, stringParam("description", "吃了什么", true)))),
        [](const JSONObject &args) {
            const auto calories = argInt(args, QStringLiteral("calories"));
            return toolText(QStringLiteral("记录饮食：%@ %@kcal"), {argString(args, QStringLiteral("description")).value_or(QString()),
                                                                    calories ? QString::number(*calories) : QStringLiteral("?")});
        },
        [s](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            const auto calories = argInt(args, QStringLiteral("calories"));
            if (!calories)
                throw ToolError(QStringLiteral("缺少热量"));
            // The stored count is a 32-bit number; a larger one would be cut to a wrong value.
            if (*calories < std::numeric_limits<int>::min() || *calories > std::numeric_limits<int>::max())
                throw ToolError(QStringLiteral("热量无效"));
            const QString description = requireArg(args, QStringLiteral("description"));
            const QDateTime now = QDateTime::currentDateTime();
            QString type = argString(args, QStringLiteral("meal_type")).value_or(QString());
            // Without a meal type the local hour decides: 5 to 9 is breakfast, 10 to 14 lunch, 17
            // to 20 dinner, and the rest a snack. Only the hour counts, so 14:59 is still lunch
            // and 15:00 is a snack.
            if (type.isEmpty()) {
                const int hour = now.time().hour();
                type = hour >= 5 && hour <= 9 ? QStringLiteral("breakfast")
                     : hour >= 10 && hour <= 14 ? QStringLiteral("lunch")
                     : hour >= 17 && hour <= 20 ? QStringLiteral("dinner")
                                                : QStringLiteral("snack");
            }
            const Day today = s->clock->today();
            auto meal = std::make_shared<Meal>(nextRecordNumber<Meal>(), description, int(*calories), type, std::nullopt, today, now);
            meal->setUid(uidNow());
            s->store->context().insert(meal);
            saveInsertedOrThrow(*s->store, {meal});
            // The total is read back after the save, so it includes the new meal together with
            // those already stored for today.
            qint64 total = 0;
            for (const auto &stored : mealsSince(*s->store, today))
                total += stored->calories();
            co_return QStringLiteral("已记录，今天累计 %1 kcal").arg(total);
        }));

    tools.push_back(makeTool(
        "add_note", "记笔记", Risk::Write, "保存一条笔记。",
        objectSchema(arrayParam("tags", "标签", false, stringParam("content", "内容", true, stringParam("title", "标题", true)))),
        [](const JSONObject &args) { return textCallLine(args, QStringLiteral("记笔记："), QStringLiteral("title")); },
        [s](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            const QString title = requireArg(args, QStringLiteral("title"));
            const QString content = requireArg(args, QStringLiteral("content"));
            // Tags are kept as one text joined by commas, and search_notes searches them in that
            // form.
            const QString tags = argStrings(args, QStringLiteral("tags")).join(u',');
            const qint64 id = nextRecordNumber<Note>();
            const QDateTime created = QDateTime::currentDateTime();
            auto note = std::make_shared<Note>(id, title, content, tags, false, created, QDateTime::currentDateTime());
            note->setUid(uidNow());
            s->store->context().insert(note);
            saveInsertedOrThrow(*s->store, {note});
            co_return QStringLiteral("已保存笔记 #%1").arg(id);
        }));

    tools.push_back(makeTool(
        "search_notes", "搜索笔记", Risk::Read, "按关键词搜索笔记，返回标题与内容摘要。",
        objectSchema(stringParam("query", "关键词", true)),
        [](const JSONObject &args) { return textCallLine(args, QStringLiteral("搜索笔记："), QStringLiteral("query")); },
        [s](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            // Every note is loaded and ranked in memory, so the cost of a search grows with the
            // number of notes.
            const auto notes = s->store->all<Note>();
            const QString query = requireArg(args, QStringLiteral("query"));
            QList<TextMatch::Doc> docs;
            QHash<qint64, std::shared_ptr<Note>> byId;
            for (const auto &note : notes) {
                // Title, content and tags form one text, so a word can match in any of them. The
                // spaces keep the last word of one part from running into the first word of the
                // next.
                docs.append({note->id(), note->title() + u' ' + note->content() + u' ' + note->tags(), 3, note->updatedAt()});
                // If two notes share a number, the first one is kept for the lookup below.
                if (!byId.contains(note->id()))
                    byId.insert(note->id(), note);
            }
            QStringList blocks;
            // The ranking gives back numbers only, and byId turns them into notes again. It was
            // filled in the same loop as docs, so a number taken from docs has its note there.
            for (const qint64 id : TextMatch::rank(query, docs, QDateTime::currentDateTime(), 8)) {
                const auto note = byId.value(id);
                blocks << QStringLiteral("#%1 ").arg(id) + note->title() + u'\n' + leadingCharacters(note->content(), 400);
            }
            co_return blocks.isEmpty() ? QStringLiteral("没有找到相关笔记") : blocks.join(QStringLiteral("\n\n"));
        }));
    return tools;
}

// The three tools depend on one another: create_goal writes a goal and its steps, list_goals
// prints the step numbers, and update_goal_step takes such a number and also moves the goal
// between active and done.
ToolList goalTools(const Services &s)
{
    ToolList tools;
    tools.push_back(makeTool(
        "list_goals", "查看目标", Risk::Read, "列出进行中的目标及步骤完成情况。", objectSchema(), {},
        [s](JSONObject, ToolContext) -> QCoro::Task<QString> {
            QStringList blocks;
            for (const auto &goal : s->store->activeGoals())
                blocks << goalBlock(*s->store, *goal);
            co_return blocks.isEmpty() ? QStringLiteral("没有进行中的目标") : blocks.join(QStringLiteral("\n\n"));
        }));

    tools.push_back(makeTool(
        "create_goal", "创建目标", Risk::Write, "创建一个目标并附带分解好的步骤（3-8 步，每步具体可执行，可带截止日期）。",
        objectSchema(arrayParam("steps", "步骤列表，每项格式“步骤内容|yyyy-MM-dd”，日期可省略", true,
            stringParam("target_date", "目标日期 yyyy-MM-dd", false,
            stringParam("why", "动机", false, stringParam("title", "目标", true))))),
        [](const JSONObject &args) {
            // The count is filled in first and the title afterwards, so a title is never searched
            // for the count's placeholder.
            return fillPlaceholders(
                localizedCount(QStringLiteral("创建目标：%@（%n 步）"), argStrings(args, QStringLiteral("steps")).size()),
                {argString(args, QStringLiteral("title")).value_or(QString())});
        },
        [s](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            const Day today = s->clock->today();
            const QString title = requireArg(args, QStringLiteral("title"));
            const auto target = readDay(argString(args, QStringLiteral("target_date")), today);
            const QStringList texts = argStrings(args, QStringLiteral("steps"));
            // Every step is read before anything is written, so a refused date leaves no half goal.
            QList<std::optional<StepText>> steps;
            // A text that names no step still adds an empty entry, which keeps each index equal to
            // the position in the model's list.
            for (const QString &text : texts)
                steps << splitStep(text, today);
            DataStore &store = *s->store;
            // The goal's number is drawn before the steps are built, because each step stores it
            // as its link to the goal.
            const qint64 id = nextRecordNumber<Goal>();
            auto goal = std::make_shared<Goal>(id, title, argString(args, QStringLiteral("why")).value_or(QString()),
                                               QStringLiteral("active"), target, QDateTime::currentDateTime());
            goal->setUid(uidNow());
            store.context().insert(goal);
            // Collects the goal and all its steps, so that one save covers them and
            // saveInsertedOrThrow knows everything this call inserted.
            QList<std::shared_ptr<PersistentRecord>> inserted{goal};
            for (qsizetype i = 0; i < steps.size(); ++i) {
                // A text of bars or nothing names no step; it is left out.
                if (!steps[i])
                    continue;
                // The position comes from the list as it was sent. With the texts "a", "|" and "b"
                // the stored positions are 0 and 2: there is a gap, but the order holds.
                auto step = std::make_shared<GoalStep>(nextRecordNumber<GoalStep>(), id, int(i), steps[i]->title, QString(),
                                                       steps[i]->due, false);
                step->setUid(uidNow());
                store.context().insert(step);
                inserted << step;
            }
            saveInsertedOrThrow(store, inserted);
            co_return QStringLiteral("已创建目标 #%1，共 %2 步").arg(id).arg(texts.size());
        }));

    tools.push_back(makeTool(
        "update_goal_step", "更新目标步骤", Risk::Write, "把目标步骤标记为完成/未完成。",
        objectSchema(booleanParam("done", "是否完成", true, integerParam("step_id", "步骤编号", true))),
        [](const JSONObject &args) {
            const auto id = argInt(args, QStringLiteral("step_id"));
            const bool done = argBool(args, QStringLiteral("done")).value_or(true);
            return toolText(QStringLiteral("目标步骤 #%@ → %@"), {id ? QString::number(*id) : QStringLiteral("?"),
                                                                toolText(done ? QStringLiteral("完成") : QStringLiteral("未完成"))});
        },
        [s](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            DataStore &store = *s->store;
            const auto id = argInt(args, QStringLiteral("step_id"));
            // A missing number and an unknown one both give a null step and the same error.
            const auto step = id ? recordNumbered<GoalStep>(store, *id) : nullptr;
            if (!step)
                throw ToolError(QStringLiteral("步骤不存在"));
            // The old state is kept so that a failed save can be undone below.
            const bool wasDone = step->done();
            step->setDone(argBool(args, QStringLiteral("done")).value_or(true));
            // The steps are read after setDone, so the count includes the change before it is
            // saved. This needs the store to hand back the same step object that was just changed.
            const auto steps = store.goalSteps(step->goalId());
            const auto done = std::count_if(steps.begin(), steps.end(), [](const auto &item) { return item->done(); });
            // The goal may be gone while its step remains; then only the step is updated.
            const auto goal = recordNumbered<Goal>(store, step->goalId());
            const QString oldStatus = goal ? goal->status() : QString();
            // The status follows the count in both directions: with 3 of 3 done the goal becomes
            // done, and unticking one of them makes it active again.
            if (goal)
                goal->setStatus(done == steps.size() ? QStringLiteral("done") : QStringLiteral("active"));
            // After a failed save both objects get their old values back. Otherwise the change
            // would stay in memory, and a later save could write what the model was told had
            // failed.
            if (!store.save()) {
                step->setDone(wasDone);
                if (goal)
                    goal->setStatus(oldStatus);
                throw ToolError(kSaveFailed);
            }
            co_return QStringLiteral("已更新，进度 %1/%2").arg(done).arg(steps.size());
        }));
    return tools;
}

} // namespace DataToolsSupport
