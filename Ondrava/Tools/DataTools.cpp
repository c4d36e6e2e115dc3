/*
 * Puts together the full list of tools through which a language model reads and changes the user's
 * data. dataTools places its dependencies in one shared object that the tools' lambdas hold, adds
 * the tools for memories, profile, people, reminders, money and deletion, then merges the groups
 * built by the DataToolsSupport functions and sorts everything by a fixed list of names. A call
 * reads its arguments, works through the store or a service and answers in Chinese; a refused call
 * ends in a ToolError. The tools that add a person, a reminder or an expense also leave a ChatCard
 * in the context's sink, but only after the save has succeeded. Deletion collects photo names
 * first, saves next and removes the files last.
 */
#include "DataTools.h"

#include "SelfIdentity.h"
#include "DataToolsSupport.h"
#include "PersonDays.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "DateParsing.h"
#include "LunarCalendar.h"
#include "Money.h"
#include "RecordNumbers.h"
#include "SelfPerson.h"
#include "ToolShown.h"
#include "ToolText.h"
#include "ProfileFields.h"
#include "Uid.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>

namespace {

using namespace DataToolsSupport;

// Turns minutes since midnight into a clock time: 540 gives "09:00" and 1439 gives "23:59".
QString minuteText(int minute)
{
    return twoDigits(minute / 60) + QLatin1Char(':') + twoDigits(minute % 60);
}

// Bounds what one argument may store; longer texts are runaway model output.
constexpr int kMaxMemoryLength = 2000;
// Also limits the texts of add_person and the note of an expense. The size is counted in UTF-16
// units, so a common Chinese character counts as one and most emoji as two.
constexpr int kMaxProfileValueLength = 2000;

// The number comes first because complete_reminder and delete_item ask for it. Time, repeat mark
// and note appear only when they are set, so a reminder without a time shows none, although
// create_reminder announces such a one for 9:00.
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

// Serves as the enum in the schema of delete_item and as the check when it runs. A type added here
// also needs a branch in that tool and a label in deleteLabel: the chain of branches has no final
// else, so a type without one would pass through and be reported as deleted.
const QStringList kDeleteTypes{"document", "person", "reminder", "expense", "mood", "note", "goal", "health_record", "meal", "plan"};

// A type that is not in the table, including an empty one, gets the general label, so the call
// line can be worded even for arguments that the call itself will refuse. The table is built once,
// on first use.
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

// Birthdays are checked against the calendar: a lunar month has at most 30 days.
std::optional<MonthDay> readBirthday(const QString &text, bool lunar)
{
    // A date without a year may be written as "--02-30"; the two dashes are cut so that both kinds
    // of calendar read the same form.
    QString value = text;
    if (value.startsWith(QLatin1String("--")))
        value = value.mid(2);
    if (!lunar)
        return parseMonthDay(value);
    // Lunar dates may name a day 30 that the solar calendar lacks (二月三十): read as 1 Jan.
    static const QRegularExpression form(QStringLiteral("^(?:(\\d{4})[-/.年])?(\\d{1,2})[-/.月](\\d{1,2})日?$"));
    // Accepts an optional year of four digits: "1990-2-30" gives 1990, 2 and 30, while "2月30日"
    // gives month and day with an empty first capture. The pattern is anchored at both ends, so
    // extra text around the date makes it unreadable.
    const auto match = form.match(value);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern allows at most two digits here, so the conversion cannot overflow. The range
    // test below then refuses values such as month 13 or day 31.
    const int month = match.captured(2).toInt();
    const int day = match.captured(3).toInt();
    if (month < 1 || month > 12 || day < 1 || day > 30)
        return std::nullopt;
    // The year stays unset unless the text named one. missingLunarDayNote and the stored birthday
    // both depend on that difference.
    MonthDay out{month, day, std::nullopt};
    if (!match.captured(1).isEmpty())
        out.year = match.captured(1).toLongLong();
    return out;
}

// A lunar birth date that its year does not have (a 30th of a month that had 29 days then)
// is kept, and the answer says so, so that the model can check it with the user.
QString missingLunarDayNote(const MonthDay &birthday, bool lunar)
{
    // Without a year there is no calendar month to compare with, so nothing is said.
    if (!lunar || !birthday.year)
        return {};
    // A month whose length is unknown gives no note. With a length of 29, day 30 gives the note
    // and day 29 does not.
    const auto length = LunarCalendar::monthLength(*birthday.year, birthday.month);
    if (!length || *length >= birthday.day)
        return {};
    // Each arg() call fills the lowest placeholder that is left, so the order of the calls must
    // stay year, month, length, day.
    return QStringLiteral("。注意：农历 %1 年的%2只有 %3 天，没有%4，请和用户核对出生年份或日子；月份只有 29 天的年份生日按廿九过")
        .arg(*birthday.year)
        .arg(LunarCalendar::monthText(birthday.month))
        .arg(*length)
        .arg(LunarCalendar::dayText(birthday.day));
}

// Joins the relation and the birthday with a dot, leaves out what is missing, and returns an empty
// text when the person has neither. A birth month stored without a day is shown as the first of
// that month.
QString personCardNote(const Person &person)
{
    QStringList parts;
    if (!person.relation().isEmpty())
        parts << person.relation();
    if (const auto month = person.birthMonth())
        parts << QStringLiteral("生日 ")
                     + birthdayText(*month, person.birthDay().value_or(1), person.lunarBirthday(), QStringLiteral("zh"));
    return parts.join(QStringLiteral(" · "));
}


// An amount as the model sends it: a number, or a text with thousands separators.
std::optional<double> readAmount(const JSONObject &args)
{
    // The finite test is needed beside the limit, because a comparison with nan is false and would
    // let it through. The limit itself is refused: 999999999999 passes and 1000000000000 does not.
    // The sign is kept, and the caller decides what it means.
    const auto amount = argDouble(args, QStringLiteral("amount"));
    // Beyond a trillion yuan no household amount is meant, and the texts would not hold it.
    if (!amount || !std::isfinite(*amount) || std::fabs(*amount) >= 1e12)
        return std::nullopt;
    return amount;
}

// The totals of a list of records. Income is held as a positive number although its records are
// negative, and byCategory covers spending only, largest sum first.
struct MonthTotals
{
    double spending = 0;
    double income = 0;
    QList<QPair<QString, double>> byCategory;
};

// The records of one month, newest day first, fetched by day range in SQL.
QList<std::shared_ptr<ExpenseRecord>> expensesOfMonth(DataStore &store, qint64 year, int month)
{
    // A month that does not exist, such as 13, gives no first day and therefore an empty list
    // instead of an error.
    const auto first = Day::make(year, month, 1);
    if (!first)
        return {};
    // The range runs from the first day up to, but not including, the first day of the next month.
    // Adding the length of the month also crosses the year: 1 December plus 31 days is 1 January.
    const Day next = first->adding(first->daysInMonth());
    return store.fetch<ExpenseRecord>(FetchDescriptor{
        ExpenseRecord::q(ExpenseRecord::f_date) >= first->dayNumber()
            && ExpenseRecord::q(ExpenseRecord::f_date) < next.dayNumber(),
        {ExpenseRecord::q(ExpenseRecord::f_date).descending()}, std::nullopt, 0});
}

// The sign of an amount tells its kind: above zero is spending, below zero is income, and zero
// counts for neither.
MonthTotals monthTotals(const QList<std::shared_ptr<ExpenseRecord>> &records)
{
    MonthTotals totals;
    // A QHash has no fixed order, so a separate list remembers when each category first appeared.
    // With 餐饮 30, 交通 50 and 餐饮 20 both sums are 50, and 餐饮 stays first because the sort below is
    // stable.
    QHash<QString, double> sums;
    QStringList order;
    for (const auto &record : records) {
        const double amount = record->amount();
        if (amount > 0) {
            totals.spending += amount;
            if (!sums.contains(record->category()))
                order << record->category();
            sums[record->category()] += amount;
        } else if (amount < 0) {
            // The amount is negative here, so subtracting it raises the income: -500 adds 500.
            totals.income -= amount;
        }
    }
    for (const auto &category : order)
        totals.byCategory << qMakePair(category, sums.value(category));
    std::stable_sort(totals.byCategory.begin(), totals.byCategory.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    return totals;
}

// The shown sign is the opposite of the stored one: spending is stored as a positive number and
// printed with a minus, income the other way round. The absolute value keeps a second sign out of
// the text.
QString expenseLine(const ExpenseRecord &record)
{
    const Day day = record.day();
    QString line = QStringLiteral("%1/%2 ").arg(day.month).arg(day.day) + record.category();
    if (!record.note().isEmpty())
        line += u'(' + record.note() + u')';
    line += record.amount() < 0 ? QStringLiteral(" +¥") : QStringLiteral(" -¥");
    return line + decimalText(std::fabs(record.amount()));
}

} // namespace

namespace DataToolsSupport {

// Photo names still named by a document or meal that stays.
static QSet<QString> namedImages(DataStore &store)
{
    // Reads the store as it is at the moment of the call, so it has to run after the deleted
    // records are gone; otherwise their own photos would still count as named.
    QSet<QString> names;
    for (const auto &document : store.all<Document>()) {
        for (const auto &name : document->imageNames())
            names.insert(name);
    }
    // The query already leaves out meals without a photo; the test inside the loop is there
    // because the path is optional and is dereferenced.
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
    // Without candidates the scan over all documents and meals is saved. An empty folder means
    // that no image folder is known, and QDir would take an empty path as the current directory.
    if (candidates.isEmpty() || folder.isEmpty())
        return;
    // Two records may name the same photo. It stays on disk as long as one of them remains.
    const QSet<QString> stillNamed = namedImages(store);
    const QDir dir(folder);
    for (const auto &name : candidates) {
        if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == QLatin1String("..")
            || name == QLatin1String(".") || stillNamed.contains(name))
            continue;
        // The result is ignored on purpose: the deletion is already saved, and a photo that is
        // gone, or that stands twice in the list, is no reason to report a failure.
        QFile::remove(dir.filePath(name));
    }
}


} // namespace DataToolsSupport

// Health values and money both go through this, so a change of style here alters the texts of
// both.
QString decimalText(double value)
{
    return formatYuan(value, MoneyStyle::plain());
}

ToolList dataTools(DataToolDeps services)
{
    // A missing folder function is replaced by one that returns an empty path. Calling an empty
    // std::function would throw, and delete_item calls it without a test; removeUnusedImages then
    // does nothing for the empty path. This has to come before the move on the next line.
    if (!services.imageFolder)
        services.imageFolder = [] { return QString(); };
    // The tools are used after this function has returned, so they share ownership of the
    // dependencies. All groups receive this same object.
    auto s = std::make_shared<DataToolDeps>(std::move(services));
    ToolList tools;

    tools.push_back(makeTool(
        "remember", "记住", Risk::Write,
        "把关于用户的长期信息写入记忆（偏好、习惯、身份、家庭、健康、财务、目标等）。用第三人称简短陈述。",
        objectSchema(integerParam("importance", "重要度 1-5", false,
            enumParam("category", "分类", {"preference", "fact", "health", "finance", "relation", "goal", "other"}, false,
            stringParam("content", "要记住的内容，如“用户不吃香菜”", true)))),
        [](const JSONObject &args) { return textCallLine(args, QStringLiteral("记住："), QStringLiteral("content")); },
        [s](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            const QString content = requireArg(args, QStringLiteral("content"));
            if (content.size() > kMaxMemoryLength)
                throw ToolError(QStringLiteral("内容太长，请精简到 %1 字以内").arg(kMaxMemoryLength));
            // The same visible text can be coded in two ways, such as é as one character or as e
            // with an accent. Both sides are normalized for the comparison only, and the memory is
            // stored as it was sent. Differences in case or spacing still make a new memory.
            const QString normalized = content.normalized(QString::NormalizationForm_C);
            for (const auto &memory : s->store->all<Memory>()) {
                // A repeated memory is not an error: the answer names the existing number and
                // nothing is written, not even a new category or importance.
                if (memory->content().normalized(QString::NormalizationForm_C) == normalized)
                    co_return QStringLiteral("已经记得：[#%1]").arg(memory->id());
            }
            const qint64 id = nextRecordNumber<Memory>();
            const QString category = argString(args, QStringLiteral("category")).value_or(QStringLiteral("fact"));
            // A missing importance becomes 3. The clamp works on 64 bits before the cast, so 9
            // becomes 5 and a huge number cannot wrap.
            const int importance = int(std::clamp<qint64>(argInt(args, QStringLiteral("importance")).value_or(3), 1, 5));
            // One reading of the clock serves both time fields of the record and its uid.
            const QDateTime now = QDateTime::currentDateTime();
            auto memory = std::make_shared<Memory>(id, content, category, importance, QStringLiteral("chat"), now, now);
            memory->setUid(newUid(quint64(now.toMSecsSinceEpoch())));
            s->store->context().insert(memory);
            // If the save fails, the new record is taken out of the context again; left there, a
            // later save could write a memory that the model was told had not been stored.
            if (!s->store->save()) {
                s->store->context().remove(memory);
                throw ToolError(kSaveFailed);
            }
            co_return QStringLiteral("已记住 [#%1]").arg(id);
        }));

    tools.push_back(makeTool(
        "forget_memory", "忘记", Risk::Delete, "删除一条长期记忆。先用 search_memory 找到编号。",
        objectSchema(integerParam("id", "记忆编号", true)),
        [](const JSONObject &args) { return idCallLine(args, QStringLiteral("忘记记忆 #")); },
        [s](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            const auto id = argInt(args, QStringLiteral("id"));
            // A call without a number and a call with an unknown one end in the same error, so the
            // dereference of id in the answer is reached only when there is one.
            const auto memory = id ? recordNumbered<Memory>(*s->store, *id) : nullptr;
            if (!memory)
                throw ToolError(QStringLiteral("记忆不存在"));
            s->store->context().remove(memory);
            saveOrThrow(*s->store);
            co_return QStringLiteral("已忘记 #%1").arg(*id);
        }));

    tools.push_back(makeTool(
        "get_profile", "查看个人档案", Risk::Read,
        "读取用户的个人档案（身高、性别、出生年份、血型、过敏、用药、慢性病、视力、城市、职业、家庭等）。", objectSchema(), {},
        [s](JSONObject, ToolContext) -> QCoro::Task<QString> {
            QStringList lines;
            for (const auto &entry : s->store->all<ProfileEntry>()) {
                // Reserved keys share the table with the profile fields but do not belong to the
                // profile the model sees. update_profile refuses the same set.
                if (ProfileFields::reservedKeys().contains(entry->key()))
                    continue;
                // The key stands beside the label because update_profile takes the key.
                lines << ProfileFields::label(entry->key()) + u'(' + entry->key() + QStringLiteral(")：") + entry->value();
            }
            co_return lines.isEmpty() ? QStringLiteral("个人档案为空") : lines.join(u'\n');
        }));

    QStringList profileKeys;
    QStringList profileDescriptions;
    for (const auto &field : ProfileFields::all()) {
        // The lunar mark is not offered as a field of its own. It is set through the lunar
        // argument together with self_birthday, so that date and calendar cannot be changed apart.
        if (field.key == QLatin1String("self_birthday_lunar"))
            continue;
        profileKeys << field.key;
        profileDescriptions << field.key + u'(' + field.label + u')';
    }
    // Description, schema and call line are left empty and set below, since the first two are
    // built from the field table. The tool is moved into the list only after that.
    Tool updateProfile = makeTool(
        "update_profile", "更新个人档案", Risk::Write, "", objectSchema(), {},
        [s](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            const QString key = requireArg(args, QStringLiteral("key"));
            if (ProfileFields::reservedKeys().contains(key))
                throw ToolError(key + QStringLiteral(" 不是个人档案字段"));
            // A missing value is treated like an empty one, and an empty one clears the field, as
            // the description tells the model.
            const QString value = argString(args, QStringLiteral("value")).value_or(QString());
            if (value.size() > kMaxProfileValueLength)
                throw ToolError(QStringLiteral("内容太长，请精简到 %1 字以内").arg(kMaxProfileValueLength));
            DataStore &store = *s->store;
            // The birthday is one field to the model but is stored under several keys, so it takes
            // a path of its own instead of the plain setProfile below.
            if (key == QLatin1String("self_birthday")) {
                if (value.isEmpty()) {
                    // All three keys are cleared together. A lunar mark or a birth year left
                    // behind would otherwise be joined to the next birthday that is entered.
                    for (const char *k : {"self_birthday", "self_birthday_lunar", "birth_year"})
                        store.setProfile(QString::fromLatin1(k), QString());
                    saveOrThrow(store);
                    co_return QStringLiteral("已清除生日");
                }
                const bool lunar = argBool(args, QStringLiteral("lunar")).value_or(false);
                // The date is read before anything is written, so an unreadable one leaves the old
                // birthday in place.
                const auto birthday = readBirthday(value, lunar);
                if (!birthday)
                    throw ToolError(QStringLiteral("生日格式应为 yyyy-MM-dd 或 MM-dd"));
                const SelfBirthday own{birthday->year, birthday->month, birthday->day, lunar};
                // SelfIdentity decides which keys a birthday fills and with what; this loop only
                // copies them, and one save follows for the whole set.
                const auto fields = SelfIdentity::profileBirthdayFields(own);
                for (auto it = fields.begin(); it != fields.end(); ++it)
                    store.setProfile(it.key(), it.value());
                saveOrThrow(store);
                QString text = birthdayText(birthday->month, birthday->day, lunar, QStringLiteral("zh"));
                if (birthday->year)
                    text += QStringLiteral("（%1 年）").arg(*birthday->year);
                // The birthday is saved even when its lunar year had no such day. The note at the
                // end asks the model to check it with the user.
                co_return QStringLiteral("已更新生日：") + text + missingLunarDayNote(*birthday, lunar);
            }
            store.setProfile(key, value);
            saveOrThrow(store);
            co_return QStringLiteral("已更新 ") + ProfileFields::label(key);
        });
    updateProfile.description = QStringLiteral("更新个人档案字段。key 可选：") + profileDescriptions.join(u'、')
        + QStringLiteral("。value 为空表示清除。")
        + QStringLiteral("生日 self_birthday 的 value 写 yyyy-MM-dd 或 MM-dd；用户说的是农历生日时填农历的月日并设 lunar=true。");
    updateProfile.parameters = objectSchema(booleanParam("lunar", "生日是否按农历过（只用于 self_birthday）", false,
        stringParam("value", "值", true, enumParam("key", "字段", profileKeys, true))));
    updateProfile.describeFn = [](const JSONObject &args) {
        const QString label = ProfileFields::label(argString(args, QStringLiteral("key")).value_or(QString()));
        QString shown = label;
        // The label is looked up in the current language, and without a bundle the label from the
        // table is shown. An unknown key has an empty label and is not looked up.
        if (!label.isEmpty()) {
            if (const auto bundle = bundleForLanguage(currentLanguage()))
                shown = bundle->text(label);
        }
        return toolText(QStringLiteral("更新档案：%@ = %@"), {shown, argString(args, QStringLiteral("value")).value_or(QString())});
    };
    tools.push_back(std::move(updateProfile));

    tools.push_back(makeTool(
        "add_person", "保存亲友", Risk::Write,
        "新增或更新亲友 / 家人信息（按昵称或真实姓名匹配）。name 是昵称（平时怎么叫 TA，如 小满、妈妈），real_name 是证件上的真实姓名。生日格式 yyyy-MM-dd 或 MM-dd；用户说的是农历生日时填农历的月日并设 lunar=true。",
        objectSchema(booleanParam("lunar", "生日是否按农历过（只用于 birthday）", false, stringParam("note", "喜好、礼物记录等", false, stringParam("eyesight", "视力 / 眼镜度数", false,
            stringParam("conditions", "慢性病 / 既往史", false, stringParam("medications", "长期用药", false,
            numberParam("height_cm", "身高（厘米）", false, stringParam("occupation", "职业", false,
            stringParam("city", "常住城市", false, stringParam("address", "住址", false,
            stringParam("allergies", "过敏源，如 青霉素、花生", false, stringParam("blood_type", "血型，如 A、O、AB Rh阴性", false,
            enumParam("gender", "性别", {"男", "女"}, false, stringParam("phone", "电话", false,
            stringParam("birthday", "生日", false, stringParam("relation", "关系，如 妈妈、女儿、妻子、同事", false,
            stringParam("real_name", "真实姓名（证件上的姓名）", false,
            stringParam("name", "昵称，如 小满、妈妈", true)))))))))))))))))),
        [](const JSONObject &args) { return textCallLine(args, QStringLiteral("保存亲友："), QStringLiteral("name")); },
        [s](JSONObject args, ToolContext context) -> QCoro::Task<QString> {
            // The name is the only required argument. It finds an existing person, becomes the
            // nickname of a new one, and titles the card and the answer.
            const QString name = requireArg(args, QStringLiteral("name"));
            // An absent argument gives nullopt, and the setters below are then passed over. This
            // is how an update changes only the fields that the call names.
            auto text = [&](const char *key) { return argString(args, QString::fromLatin1(key)); };
            // Runs over all arguments instead of a list of names, so a text parameter added to the
            // schema is limited as well.
            for (const auto &[key, value] : args) {
                if (value.isString() && value.stringValue().size() > kMaxProfileValueLength)
                    throw ToolError(QStringLiteral("%1 太长，请精简到 %2 字以内").arg(key).arg(kMaxProfileValueLength));
            }
            // Every argument is checked before anything is written, so a refused call changes nothing.
            std::optional<MonthDay> birthday;
            const bool lunar = argBool(args, QStringLiteral("lunar")).value_or(false);
            if (const auto birthdayText = text("birthday")) {
                birthday = readBirthday(*birthdayText, lunar);
                if (!birthday)
                    throw ToolError(QStringLiteral("生日格式应为 yyyy-MM-dd 或 MM-dd"));
            }
            const auto selfId = s->selfPerson->id();
            DataStore &store = *s->store;
            // The nickname is tried first. If it leads to the user's own record, the match is
            // dropped on the next lines, so this tool does not edit the user through a relative's
            // name.
            std::shared_ptr<Person> person = store.personNamed(name);
            if (person && selfId == person->id())
                person.reset();
            const auto realName = text("real_name");
            // The real name is asked only when the nickname found nobody. The user's own record is
            // left out here too, and of several people with the same real name the first is taken.
            if (!person && realName) {
                const auto candidates =
                    peopleExcludingSelf(store.all<Person>(Person::q(Person::f_realName) == *realName), selfId);
                if (!candidates.isEmpty())
                    person = candidates.first();
            }
            // Set only when this call makes a new person. After a failed save it tells whether
            // there is an insert to take back.
            std::shared_ptr<Person> created;
            if (!person) {
                const QDateTime now = QDateTime::currentDateTime();
                // A new person starts with little more than a name and then runs through the same
                // setters as an existing one, so there is a single path for filling the fields.
                created = std::make_shared<Person>(nextRecordNumber<Person>(), name, QString(), std::nullopt, std::nullopt,
                                                   std::nullopt, QString(), QString(), now, QString(), QString(), QString(),
                                                   QString(), false, QString());
                created->setUid(newUid(quint64(now.toMSecsSinceEpoch())));
                created->setScope(Person::personalScope);
                store.context().insert(created);
                person = created;
            }
            if (realName)
                person->setRealName(*realName);
            if (const auto v = text("relation")) person->setRelation(*v);
            // Month, day and calendar change together, since a day means nothing without its
            // calendar. The lunar argument without a birthday has no effect.
            if (birthday) {
                person->setBirthMonth(birthday->month);
                person->setBirthDay(birthday->day);
                // A birthday given without a year keeps the year already stored: with 1990 on
                // record, "05-02" changes only month and day.
                if (birthday->year)
                    person->setBirthYear(int(*birthday->year));
                person->setLunarBirthday(lunar);
            }
            if (const auto v = text("phone")) person->setPhone(*v);
            if (const auto v = text("gender")) person->setGender(*v);
            if (const auto v = text("blood_type")) person->setBloodType(*v);
            if (const auto v = text("allergies")) person->setAllergies(*v);
            if (const auto v = text("address")) person->setAddress(*v);
            if (const auto v = text("city")) person->setCity(*v);
            if (const auto v = text("occupation")) person->setOccupation(*v);
            if (const auto v = text("medications")) person->setMedications(*v);
            if (const auto v = text("conditions")) person->setConditions(*v);
            if (const auto v = text("eyesight")) person->setEyesight(*v);
            // A height of 0, of 300 or more, or one that is not a number is passed over, and the
            // other fields are still saved.
            if (const auto height = argDouble(args, QStringLiteral("height_cm")); height && std::isfinite(*height) && *height > 0 && *height < 300)
                person->setHeightCm(*height);
            // Unlike the other fields a note is added to: the old text stays and the new one
            // follows after "；". A later call therefore does not lose the gifts and likes noted
            // before.
            if (const auto v = text("note"))
                person->setNote(person->note().isEmpty() ? *v : person->note() + QStringLiteral("；") + *v);
            if (!store.save()) {
                if (created)
                    store.context().remove(created);
                throw ToolError(kSaveFailed);
            }

            // The card is filled from the person after the save, so its note shows the merged
            // state, including a relation or birthday from earlier calls.
            ChatCard card;
            card.type = QStringLiteral("person");
            card.id = person->id();
            card.title = name;
            card.note = personCardNote(*person);
            context.sink->card = card;
            QString answer = QStringLiteral("已保存 ") + name;
            // Looks at the stored birthday, not at the argument, so the answer repeats a known
            // birthday even when this call changed something else.
            if (const auto month = person->birthMonth())
                answer += QStringLiteral("，生日 ")
                          + birthdayText(*month, person->birthDay().value_or(1), person->lunarBirthday(), QStringLiteral("zh"))
                          + QStringLiteral("，会提前 7 天和 1 天提醒");
            // The year comes from the stored person because the call may have left it out. A lunar
            // day is then still checked against a year that was given earlier.
            if (birthday && person->birthYear())
                answer += missingLunarDayNote({birthday->month, birthday->day, *person->birthYear()}, lunar);
            co_return answer;
        }));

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
            // Missing arguments become empty texts here, as the call line is worded before the
            // arguments have been checked.
            auto text = [&](const char *key) { return argString(args, QString::fromLatin1(key)).value_or(QString()); };
            return toolText(QStringLiteral("提醒：%@ %@ %@"), {text("date"), text("time"), text("title")});
        },
        [s](JSONObject args, ToolContext context) -> QCoro::Task<QString> {
            const QString dateText = requireArg(args, QStringLiteral("date"));
            // The day is read relative to today from the services' clock. A date is required for a
            // reminder, so an unreadable one is refused and not replaced by today.
            const auto day = Day::parse(dateText, s->clock->today());
            if (!day)
                throw ToolError(QStringLiteral("日期无法识别"));
            std::optional<int> time;
            // No time and an unreadable time are kept apart: the first leaves the field empty, the
            // second is refused, so that a mistyped time does not quietly become the 9:00 default.
            if (const auto timeText = argString(args, QStringLiteral("time"))) {
                const auto clock = parseClockTime(*timeText);
                if (!clock)
                    throw ToolError(QStringLiteral("时间无法识别"));
                // Times are stored as minutes since midnight: 14:30 becomes 14 * 60 + 30 = 870.
                time = clock->hour * 60 + clock->minute;
            }
            // The title is checked before a number is drawn, so a refused call uses none up.
            const QString title = requireArg(args, QStringLiteral("title"));
            const qint64 id = nextRecordNumber<Reminder>();
            const QString note = argString(args, QStringLiteral("note")).value_or(QString());
            const QString repeat = argString(args, QStringLiteral("repeat")).value_or(QString());
            // Only the two exact words are let through. Anything else, such as a missing value or
            // lower case, becomes NONE, a reminder that does not repeat.
            const QString rule = repeat == QLatin1String("MONTHLY") || repeat == QLatin1String("YEARLY") ? repeat : QStringLiteral("NONE");
            auto reminder = std::make_shared<Reminder>(id, title, note, day->dayNumber(), rule, false, time,
                                                       QDateTime::currentDateTime());
            reminder->setUid(newUid(quint64(QDateTime::currentMSecsSinceEpoch())));
            s->store->context().insert(reminder);
            // The insert is taken back when the save fails, so no unsaved reminder stays in the
            // context.
            if (!s->store->save()) {
                s->store->context().remove(reminder);
                throw ToolError(QStringLiteral("保存失败：数据暂时无法写入，请稍后再试"));
            }

            // 540 minutes are 9:00, the hour that the description promises when no time is given.
            // The default goes only into the card; the record itself keeps no time.
            const int minute = time.value_or(540);
            ChatCard card;
            card.type = QStringLiteral("reminder");
            card.id = id;
            card.title = title;
            card.date = dayText(*day);
            card.time = minuteText(minute);
            context.sink->card = card;
            // The three texts go in through one arg() call, which fills their places in a single
            // pass. A title that contains "%2" or "%3" is therefore shown unchanged.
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
            // A missing number is handled like an unknown one. A reminder that is already done is
            // accepted and simply stays done.
            const auto reminder = id ? recordNumbered<Reminder>(*s->store, *id) : nullptr;
            if (!reminder)
                throw ToolError(QStringLiteral("提醒不存在"));
            reminder->setDone(true);
            saveOrThrow(*s->store);
            co_return QStringLiteral("已完成");
        }));


    tools.push_back(makeTool(
        "add_expense", "记账", Risk::Write,
        "记一笔支出或收入。收入时 category 填“收入”。分类可选：餐饮、交通、购物、居住、娱乐、医疗、教育、人情、旅行、其他、还款、收入。",
        objectSchema(stringParam("date", "日期 yyyy-MM-dd，默认今天", false, stringParam("note", "备注，如“午饭 牛肉面”", false,
            stringParam("category", "分类", true, numberParam("amount", "金额（元，正数）", true))))),
        [](const JSONObject &args) {
            const QString category = argString(args, QStringLiteral("category")).value_or(QString());
            const auto amount = readAmount(args);
            return toolText(QStringLiteral("记账：%@ ¥%@ %@"),
                            {category.isEmpty() ? category : toolText(category), amount ? decimalText(*amount) : QStringLiteral("?"),
                             argString(args, QStringLiteral("note")).value_or(QString())});
        },
        [s](JSONObject args, ToolContext context) -> QCoro::Task<QString> {
            const auto amount = readAmount(args);
            if (!amount)
                throw ToolError(QStringLiteral("金额无效"));
            // The sign sent by the model is dropped, and the category alone decides the direction:
            // -35 for 餐饮 is stored as 35 of spending, and 500 for 收入 is stored as -500.
            const double absolute = std::fabs(*amount);
            const QString category = argString(args, QStringLiteral("category")).value_or(QStringLiteral("其他"));
            const bool income = category == QStringLiteral("收入");
            const Day today = s->clock->today();
            // A missing or unreadable date falls back to today, unlike in create_reminder, where
            // the date is required.
            const Day day = Day::parse(argString(args, QStringLiteral("date")), today).value_or(today);
            const QString note = argString(args, QStringLiteral("note")).value_or(QString());
            // The lengths are checked before a number is drawn and a record is built, so a refused
            // call uses up no number.
            if (note.size() > kMaxProfileValueLength || category.size() > 100)
                throw ToolError(QStringLiteral("内容太长，请精简后再记"));
            DataStore &store = *s->store;
            const qint64 id = nextRecordNumber<ExpenseRecord>();
            auto record = std::make_shared<ExpenseRecord>(id, income ? -absolute : absolute, category, note, day,
                                                          QDateTime::currentDateTime());
            record->setUid(newUid(quint64(QDateTime::currentMSecsSinceEpoch())));
            store.context().insert(record);
            if (!store.save()) {
                store.context().remove(record);
                throw ToolError(kSaveFailed);
            }
            ChatCard card;
            card.type = QStringLiteral("expense");
            card.id = id;
            // An expense without a note is titled by its category, so the card is never without a
            // heading when a category is given.
            card.title = note.isEmpty() ? category : note;
            card.date = dayText(day);
            // The card gets the amount without its sign; the category next to it tells income from
            // spending.
            card.amount = absolute;
            card.category = category;
            card.note = note;
            context.sink->card = card;

            // The sum is read back after the save and covers the month of today, not that of the
            // record. An expense dated last month is stored but does not change this figure.
            const double spending = monthTotals(expensesOfMonth(store, today.year, today.month)).spending;
            QString answer = QStringLiteral("已记录") + (income ? QStringLiteral("收入") : QStringLiteral("支出")) + QStringLiteral(" ¥")
                + decimalText(absolute) + QStringLiteral("（") + category + QStringLiteral("）。本月已支出 ¥") + decimalText(spending);
            const double budget = s->monthlyBudget();
            // A budget of zero or less means that none is set, and the answer then ends with the
            // month's spending.
            if (budget > 0) {
                answer += QStringLiteral("，预算 ¥") + decimalText(budget) + QStringLiteral("，");
                if (spending > budget) {
                    answer += QStringLiteral("已超支 ¥") + decimalText(spending - budget);
                } else {
                    // Today counts as a day that is left: on the 21st of a month with 30 days this
                    // gives 10, and 950 remaining is shown as 95 a day. On the last day it is 1,
                    // so the division below never has a zero divisor.
                    const int days = today.daysInMonth() - today.day + 1;
                    const double daily = std::round((budget - spending) / days);
                    answer += QStringLiteral("剩余 ¥") + decimalText(budget - spending) + QStringLiteral("，日均可花 ¥") + decimalText(daily);
                }
            }
            co_return answer;
        }));

    tools.push_back(makeTool(
        "get_finance_summary", "查看财务概况", Risk::Read, "获取某月的支出/收入汇总、分类占比与预算进度，以及最近的流水。",
        objectSchema(stringParam("month", "月份 yyyy-MM，默认本月", false)),
        [](const JSONObject &args) {
            const auto month = argString(args, QStringLiteral("month"));
            return toolText(QStringLiteral("查看财务：%@"), {month ? *month : toolText(QStringLiteral("本月"))});
        },
        [s](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            const Day today = s->clock->today();
            qint64 year = today.year;
            int month = today.month;
            // Reads year and month by position, so in "2025-03" the characters 0 to 3 and 5 to 6
            // count and the separator is not looked at. A full date works as well. A shorter text
            // leaves the current month in place.
            if (const auto text = argString(args, QStringLiteral("month")); text && text->size() >= 7) {
                bool yearOk = false;
                bool monthOk = false;
                const qint64 y = text->left(4).toLongLong(&yearOk);
                const int m = text->mid(5, 2).toInt(&monthOk);
                // Both parts must be readable before either is taken over; otherwise a year from
                // the text could be joined to the current month.
                if (yearOk && monthOk) {
                    year = y;
                    month = m;
                }
            }
            // One fetch serves the totals and the list of recent entries. It is sorted newest day
            // first, which the cut to 15 below relies on.
            const auto records = expensesOfMonth(*s->store, year, month);
            const MonthTotals totals = monthTotals(records);
            QString out = QStringLiteral("%1-%2 支出 ¥").arg(year, 4, 10, QLatin1Char('0')).arg(twoDigits(month))
                + decimalText(totals.spending) + QStringLiteral("，收入 ¥") + decimalText(totals.income) + u'\n';
            const double budget = s->monthlyBudget();
            if (budget <= 0) {
                // The progress is given only for the current month, where the days left have a
                // meaning. Another month shows its sums without a budget line.
                out += QStringLiteral("未设置月预算\n");
            } else if (year == today.year && month == today.month) {
                const int days = today.daysInMonth() - today.day + 1;
                // The percentage is cut, not rounded: 1999 of 2000 is 99.95 and appears as 99%, so
                // 100% is not shown before the budget is used up. The amount after it is made
                // positive because 超支 or 剩余 already tells the direction.
                out += QStringLiteral("月预算 ¥") + decimalText(budget) + QStringLiteral("，已用 ")
                    + QString::number(qint64(totals.spending / budget * 100)) + QStringLiteral("%，")
                    + (totals.spending > budget ? QStringLiteral("超支") : QStringLiteral("剩余")) + QStringLiteral(" ¥")
                    + decimalText(std::fabs(budget - totals.spending)) + QStringLiteral("，剩 ") + QString::number(days)
                    + QStringLiteral(" 天\n");
            }
            if (!totals.byCategory.isEmpty()) {
                QStringList parts;
                for (const auto &[category, sum] : totals.byCategory)
                    parts << category + QStringLiteral(" ¥") + decimalText(sum);
                out += QStringLiteral("分类：") + parts.join(u'，') + u'\n';
            }
            if (!records.isEmpty()) {
                QStringList lines;
                for (const auto &record : records.mid(0, 15))
                    lines << expenseLine(*record);
                out += QStringLiteral("最近流水：") + lines.join(u'；');
            }
            // The last section may end in a line break, which is taken off here.
            co_return out.trimmed();
        }));

    tools.push_back(makeTool(
        "set_budget", "设置月预算", Risk::Write, "设置每月支出预算（元）。",
        objectSchema(numberParam("amount", "预算金额", true)),
        [](const JSONObject &args) {
            const auto amount = readAmount(args);
            return toolText(QStringLiteral("月预算设为 ¥%@"), {amount ? decimalText(*amount) : QStringLiteral("?")});
        },
        [s](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            const auto amount = readAmount(args);
            if (!amount)
                throw ToolError(QStringLiteral("金额无效"));
            // The budget is kept by a service and not as a record, so there is no store save here.
            // add_expense and get_finance_summary read it back through monthlyBudget.
            s->setMonthlyBudget(*amount);
            co_return QStringLiteral("月预算已设为 ¥") + decimalText(*amount);
        }));

    Tool deleteTool = makeTool(
        "delete_item", "删除数据", Risk::Delete,
        "删除一条数据。type：document/person/reminder/expense/mood/note/goal/health_record/meal/plan（还款计划，连同它的记录一起删）。",
        objectSchema(integerParam("id", "编号", true, enumParam("type", "数据类型", kDeleteTypes, true))),
        [s](const JSONObject &args) {
            // The call line looks the person up because someone who is in the family gets a prompt
            // of their own with the name. All other cases name the type and the number.
            const QString type = argString(args, QStringLiteral("type")).value_or(QString());
            const auto id = argInt(args, QStringLiteral("id"));
            if (type == QLatin1String("person") && id) {
                if (const auto person = recordNumbered<Person>(*s->store, *id); person && person->inFamily())
                    return deletePersonPrompt(person->name(), currentLanguage());
            }
            return toolText(deleteLabel(type) + QStringLiteral("%@"), {id ? QString::number(*id) : QStringLiteral("?")});
        },
        [s](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            const auto id = argInt(args, QStringLiteral("id"));
            if (!id)
                throw ToolError(QStringLiteral("缺少 id"));
            // Every check on the arguments stands before the first removal, so a refused call
            // leaves the context unchanged.
            const auto type = argString(args, QStringLiteral("type"));
            if (!type)
                throw ToolError(QStringLiteral("缺少参数 type"));
            if (!kDeleteTypes.contains(*type))
                throw ToolError(QStringLiteral("未知类型"));
            DataStore &store = *s->store;
            const QString missing = QStringLiteral("记录不存在（可能已经删除），没有删除任何内容");
            // Photo names are collected before the records are removed, since they can be read
            // only from the records. The files themselves are touched after the save.
            QStringList images;

            // Generic because each type has its own kind of pointer. A null record becomes the
            // shared error message, so the branches need no test of their own before they call it.
            auto removeSimple = [&](auto record) {
                if (!record)
                    throw ToolError(missing);
                store.context().remove(record);
            };
            if (*type == QLatin1String("document")) {
                const auto document = recordNumbered<Document>(store, *id);
                // The null test only protects the reading of the names; removeSimple then throws
                // for a document that does not exist.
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
                if (s->selfPerson->id() == *id)
                    throw ToolError(QStringLiteral("这是用户本人的档案，不能删除"));
                // An owner's name means that the record belongs to that person, and the removal is
                // refused. The message is for the model, so it is taken from the "zh" bundle
                // whatever language the user has chosen, with the built-in text when there is no
                // bundle.
                if (const auto owner = s->familyOwnerName(*person)) {
                    const auto zh = bundleForLanguage(QStringLiteral("zh"));
                    const QString format = QStringLiteral("这是%@本人的档案，只有他自己能移回或删除。");
                    throw ToolError(fillPlaceholders(zh ? zh->text(format) : format, {*owner}));
                }
                // The person's documents go with the person, and their photos join the list.
                // Without this the documents would keep pointing to a number that no longer
                // exists.
                for (const auto &document : store.all<Document>(Document::q(Document::f_personId) == *id)) {
                    images << document->imageNames();
                    store.context().remove(document);
                }
                store.context().remove(person);
            } else if (*type == QLatin1String("goal")) {
                const auto goal = recordNumbered<Goal>(store, *id);
                // Steps can be left without their goal. The call fails only when neither is found,
                // so such leftovers can still be deleted by the number of the goal.
                const auto steps = store.goalSteps(*id);
                if (!goal && steps.isEmpty())
                    throw ToolError(missing);
                for (const auto &step : steps)
                    store.context().remove(step);
                if (goal)
                    store.context().remove(goal);
            } else if (*type == QLatin1String("plan")) {
                // The record is looked up first so that an unknown number gets the usual message.
                // The removal itself belongs to the deletePlan service, which also has to be
                // present.
                if (!recordNumbered<PlanRecord>(store, *id))
                    throw ToolError(missing);
                if (!s->deletePlan)
                    throw ToolError(QStringLiteral("还款计划暂时无法删除"));
                s->deletePlan(*id);
            }
            // The save must come before the photos. If it fails, the error leaves here and the
            // files stay, so no record that is still stored loses its picture. It also means that
            // the scan for names in use sees the records without the deleted ones.
            saveOrThrow(store);
            removeUnusedImages(store, s->imageFolder(), images);
            co_return QStringLiteral("已删除");
        });
    tools.push_back(std::move(deleteTool));

    // The group is taken by value because the elements of an initializer list are const: the tools
    // can be moved out of the copy, but not out of the list.
    for (ToolList group : {memoryTools(s), documentTools(s), peopleTools(s), wellbeingTools(s), goalTools(s)}) {
        for (auto &tool : group)
            tools.push_back(std::move(tool));
    }
    // The order offered to the model.
    static const QStringList order{
        "search_memory", "remember", "forget_memory", "get_profile", "update_profile", "list_documents", "get_document",
        "upsert_document", "list_people", "add_person", "list_reminders", "create_reminder", "complete_reminder",
        "add_expense", "get_finance_summary", "set_budget", "log_mood", "get_mood_trend", "add_health_record",
        "get_health_summary", "log_meal", "add_note", "search_notes", "list_goals", "create_goal", "update_goal_step",
        "delete_item"};
    // A name that is missing from the order has the index -1 and would come before all others, so
    // a new tool needs an entry there. Tools with the same index keep the order in which they were
    // added.
    std::stable_sort(tools.begin(), tools.end(),
                     [](const Tool &a, const Tool &b) { return order.indexOf(a.name) < order.indexOf(b.name); });
    return tools;
}
