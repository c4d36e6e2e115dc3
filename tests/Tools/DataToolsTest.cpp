/*
 * Runs the assistant's data tools by name with JSON arguments against an in-memory store, and
 * compares the answer sentence, the records left behind, the number of saves and the photo files
 * on disk. The fixture wires the tools to a fixed clock, a fixed own person and a budget kept in a
 * field, and its run() counts the saves made during a call. Tables of cases share one store within
 * a test and run in order, so ids, totals and stored values in a later row depend on the rows
 * before it.
 */
#include "TestClock.h"
#include "TestSelfPerson.h"
#include "AppLanguage.h"
#include "DataStore.h"
#include "DataTools.h"
#include "SaveCounter.h"
#include "TestEnvironment.h"
#include "ToolTestSupport.h"

#include <QDir>
#include <QFile>

namespace {

// Holds what the tools work on for one test; googletest builds a new fixture for each, so ids
// start from 1 again. The tools are declared after the store and therefore destroyed before it,
// which matters because they were given a plain pointer to it.
class DataToolsTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        store = DataStore::inMemory();
        DataToolDeps services;
        services.store = store.get();
        services.selfPerson = &self;
        // One name alone is treated as a profile that belongs to another family member. That
        // answer is what makes delete_item refuse the person further down.
        services.familyOwnerName = [](const Person &person) -> std::optional<QString> {
            if (person.name() == QStringLiteral("阿姨"))
                return QStringLiteral("王芳");
            return std::nullopt;
        };
        services.clock = &clock;
        services.imageFolder = [this] { return env.path("images"); };
        // Reading and writing the budget both go to the fixture's field, so a budget set by one
        // tool call is seen by the next.
        services.monthlyBudget = [this] { return budget; };
        services.setMonthlyBudget = [this](double value) { budget = value; };
        tools = dataTools(services);
        // The folder has to exist before addDocument writes into it, as opening a file does not
        // create its directories.
        QDir().mkpath(env.path("images"));
    }

    // Runs a tool and adds the saves made during the call to the total. The counter lives for this
    // call alone, so saves a test makes itself while preparing data are not included.
    ToolOutcome run(const QString &name, const JSONObject &args)
    {
        const SaveCounter during(*store);
        ToolOutcome outcome = runTool(findTool(tools, name), args);
        saves += during;
        return outcome;
    }

    // Puts a person with a chosen id into the store's context without saving; the caller saves
    // once all its records are in. The returned pointer is the inserted object itself, so a test
    // can read a tool's changes through it.
    std::shared_ptr<Person> addPerson(qint64 id, const QString &name, const QString &scope = QStringLiteral("personal"))
    {
        auto person = std::make_shared<Person>(id, name, QString(), std::nullopt, std::nullopt, std::nullopt, QString(),
                                               QString(), QDateTime::currentDateTime(), QString(), QString(), QString(),
                                               QString(), false, QString());
        person->setScope(scope);
        store->context().insert(person);
        return person;
    }

    // Adds a document record together with an empty photo file of the given name. Two documents
    // may name the same photo: the second call just opens the existing file again.
    void addDocument(qint64 id, std::optional<qint64> personId, const QString &image)
    {
        auto document = std::make_shared<Document>(id, "id_card", "身份证", "110101199001011234", "", std::nullopt, std::nullopt,
                                                   "", image, QDateTime::currentDateTime(), QDateTime::currentDateTime(), personId);
        store->context().insert(document);
        QFile file(env.path("images/" + image));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    std::unique_ptr<DataStore> store;
    const TestSelfPerson self{1};
    // Today is fixed at 1 March 2025. Words like 明天, the current month's totals and the days left
    // in the month are all reckoned from it.
    const TestClock clock{Day{2025, 3, 1}};
    ToolList tools;
    // The saves of the tools' runs, which the reminder scheduler and the screens follow.
    int saves = 0;
    // Zero stands for no budget: the answers leave the budget part out until one is set.
    double budget = 0;
};

} // namespace

TEST_F(DataToolsTest, RemindersAreCreatedListedAndCompleted)
{
    struct Case { JSONObject args; QString answer; };
    // Two rows succeed and five are refused, and a refused row stores nothing. The second row's
    // rule is written in lower case and has no time; both show up in the checks after the loop. 30
    // February is refused, not rolled over into March.
    const Case cases[] = {
        {{{"title", "交房租"}, {"date", "2025-03-01"}, {"time", "9:30"}, {"repeat", "MONTHLY"}, {"note", "转给房东"}},
         QStringLiteral("已创建提醒 #1：2025-03-01 09:30 交房租，到时会推送通知")},
        {{{"title", "体检"}, {"date", "明天"}, {"repeat", "monthly"}}, QStringLiteral("已创建提醒 #2：2025-03-02 9:00 体检，到时会推送通知")},
        {{{"title", "x"}, {"date", "下周三"}}, QStringLiteral("日期无法识别")},
        {{{"title", "x"}, {"date", "2025-02-30"}}, QStringLiteral("日期无法识别")},
        {{{"title", "x"}, {"date", "2025-03-05"}, {"time", "晚上"}}, QStringLiteral("时间无法识别")},
        {{{"date", "2025-03-05"}}, QStringLiteral("缺少参数 title")},
        {{{"title", JSON::array({"x"})}}, QStringLiteral("缺少参数 date")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(JSON(c.args).encodedString().toStdString());
        EXPECT_EQ(run("create_reminder", c.args).text, c.answer);
    }
    // One save for each reminder created; the refused rows did not save at all.
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(store->all<Reminder>().size(), 2);
    const auto second = store->reminder(2);
    ASSERT_TRUE(second);
    // Rule names are matched in capitals: "monthly" is stored as NONE without an error, while
    // "MONTHLY" in the first row is listed as 每月.
    EXPECT_EQ(second->repeatRule(), QStringLiteral("NONE"));
    // The 9:00 in the creation answer is a default for the notification and is not written to the
    // record, which is why the list below shows this reminder without a time.
    EXPECT_FALSE(second->time());

    EXPECT_EQ(run("list_reminders", {}).text,
              QStringLiteral("#1 2025-03-01 09:30 交房租（每月） 转给房东\n#2 2025-03-02 体检"));

    EXPECT_EQ(run("complete_reminder", {{"id", "1"}}).text, QStringLiteral("已完成"));
    EXPECT_TRUE(store->reminder(1)->done());
    // Text that is no number, an id nobody has and a boolean all get the same answer, and the open
    // reminder stays in the list.
    for (const JSON &bad : {JSON("abc"), JSON::number(99), JSON::boolean(true)})
        EXPECT_EQ(run("complete_reminder", {{"id", bad}}).text, QStringLiteral("提醒不存在"));
    EXPECT_EQ(run("list_reminders", {}).text, QStringLiteral("#2 2025-03-02 体检"));
    run("complete_reminder", {{"id", JSON::number(2)}});
    EXPECT_EQ(run("list_reminders", {}).text, QStringLiteral("没有待办提醒"));
}

TEST_F(DataToolsTest, DeleteAnswersOnlyForRealDeletions)
{
    // The ids are chosen by hand so that the cases below can name them: person 5 has documents 7
    // and 8, while 9 and 10 belong to no person.
    auto note = std::make_shared<Note>(12, "t", "c", "", false, QDateTime::currentDateTime(), QDateTime::currentDateTime());
    store->context().insert(note);
    addPerson(1, QStringLiteral("我"));
    addPerson(5, QStringLiteral("小满"), QStringLiteral("family"));
    addPerson(6, QStringLiteral("阿姨"));
    addDocument(7, 5, "a.jpg");
    addDocument(8, 5, "shared.jpg");
    addDocument(9, std::nullopt, "shared.jpg"); // the user's own, naming the same photo
    addDocument(10, std::nullopt, "mine.jpg");
    // The records are saved before any tool runs, so the count at the end holds the deletions
    // alone.
    ASSERT_TRUE(store->save());

    const Tool &tool = findTool(tools, "delete_item");
    {
        LanguageOverride chinese(QStringLiteral("zh"));
        // describe() words the question put to the user and deletes nothing, so note 12 is still
        // there for the cases below. It copes with incomplete arguments: a missing id becomes #?
        // and a type it does not know, such as "Note" with a capital, becomes 数据.
        EXPECT_EQ(tool.describe({{"type", "note"}, {"id", JSON::number(12)}}), QStringLiteral("删除笔记 #12"));
        EXPECT_EQ(tool.describe({{"type", "note"}}), QStringLiteral("删除笔记 #?"));
        EXPECT_EQ(tool.describe({{"type", "Note"}, {"id", "1"}}), QStringLiteral("删除数据 #1"));
        // This person was added with the family scope, so the question also says that the deletion
        // reaches the whole family's devices.
        EXPECT_EQ(tool.describe({{"type", "person"}, {"id", JSON::number(5)}}),
                  QStringLiteral("删除亲友「小满」？删除后，家里每个人的设备上都会删除小满和他的证件。"));
    }

    struct Case { JSONObject args; QString answer; };
    const QString missing = QStringLiteral("记录不存在（可能已经删除），没有删除任何内容");
    // The order matters: the id is asked for before the type, as the empty arguments show, and
    // note 12 is deleted by one row and reported as gone by the next. The user's own person and
    // the one owned by a family member are refused, with a reason for each.
    const Case cases[] = {
        {{{"type", "note"}}, QStringLiteral("缺少 id")},
        {{}, QStringLiteral("缺少 id")},
        {{{"id", JSON::number(12)}}, QStringLiteral("缺少参数 type")},
        {{{"type", "Note"}, {"id", JSON::number(12)}}, QStringLiteral("未知类型")},
        {{{"type", "reminder"}, {"id", JSON::number(3)}}, missing},
        {{{"type", "person"}, {"id", JSON::number(1)}}, QStringLiteral("这是用户本人的档案，不能删除")},
        {{{"type", "person"}, {"id", JSON::number(6)}}, QStringLiteral("这是王芳本人的档案，只有他自己能移回或删除。")},
        {{{"type", "note"}, {"id", "12"}}, QStringLiteral("已删除")},
        {{{"type", "note"}, {"id", "12"}}, missing},
        {{{"type", "person"}, {"id", JSON::number(5)}}, QStringLiteral("已删除")},
        {{{"type", "document"}, {"id", JSON::number(10)}}, QStringLiteral("已删除")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(JSON(c.args).encodedString().toStdString());
        EXPECT_EQ(run("delete_item", c.args).text, c.answer);
    }
    // Three rows delete something: the note, person 5 and document 10. Person 5 takes two
    // documents along, yet that is still one save.
    EXPECT_EQ(saves, 3);
    EXPECT_FALSE(store->person(5));
    EXPECT_TRUE(store->person(1));
    EXPECT_TRUE(store->person(6));
    EXPECT_FALSE(store->document(7));
    EXPECT_FALSE(store->document(8));
    EXPECT_TRUE(store->document(9));
    // Photos go with their records, unless another record still names them.
    EXPECT_FALSE(QFile::exists(env.path("images/a.jpg")));
    // Document 8 went with person 5, but document 9 still names this file, so it has to stay.
    EXPECT_TRUE(QFile::exists(env.path("images/shared.jpg")));
    EXPECT_FALSE(QFile::exists(env.path("images/mine.jpg")));
}

TEST_F(DataToolsTest, DeleteGoalTakesItsSteps)
{
    store->context().insert(std::make_shared<Goal>(3, "跑步", "", "active", std::nullopt, QDateTime::currentDateTime()));
    // The second argument is the goal the step belongs to: steps 1 to 3 hang on goal 3, while step
    // 4 below points to goal 9, which has no record.
    for (int i = 1; i <= 3; ++i)
        store->context().insert(std::make_shared<GoalStep>(i, 3, i, "步", "", std::nullopt, false));
    store->context().insert(std::make_shared<GoalStep>(4, 9, 1, "孤儿", "", std::nullopt, false));
    ASSERT_TRUE(store->save());
    EXPECT_EQ(run("delete_item", {{"type", "goal"}, {"id", JSON::number(3)}}).text, QStringLiteral("已删除"));
    // There is no goal 9, only a step left over from it. Removing that step counts as a deletion,
    // so the answer is 已删除 and not that the record is missing.
    EXPECT_EQ(run("delete_item", {{"type", "goal"}, {"id", JSON::number(9)}}).text, QStringLiteral("已删除"));
    EXPECT_TRUE(store->all<GoalStep>().isEmpty());
    EXPECT_TRUE(store->all<Goal>().isEmpty());
}

TEST_F(DataToolsTest, MemoriesAreRememberedOnceAndForgotten)
{
    // The content is stored without its surrounding spaces, which is why the same words without
    // spaces are recognised as memory 1 on the next line. The repeat uses up no number: the next
    // new memory is 2.
    EXPECT_EQ(run("remember", {{"content", " 用户不吃香菜 "}, {"importance", JSON::number(9)}}).text, QStringLiteral("已记住 [#1]"));
    EXPECT_EQ(run("remember", {{"content", "用户不吃香菜"}}).text, QStringLiteral("已经记得：[#1]"));
    EXPECT_EQ(run("remember", {{"content", "用户喜欢跑步"}, {"importance", "0"}, {"category", "hobby"}}).text, QStringLiteral("已记住 [#2]"));
    // Content of 5000 characters is refused as a failure and not cut short, so two memories remain
    // at the end.
    EXPECT_EQ(run("remember", {{"content", QString(5000, u'长')}}).failed, true);
    EXPECT_EQ(run("remember", {}).text, QStringLiteral("缺少参数 content"));
    // Importance is held between 1 and 5: the 9 given above becomes 5, and the "0", given as text,
    // becomes 1.
    EXPECT_EQ(store->memory(1)->importance(), 5);
    EXPECT_EQ(store->memory(2)->importance(), 1);
    EXPECT_EQ(store->memory(2)->category(), QStringLiteral("hobby"));
    EXPECT_EQ(store->memory(1)->source(), QStringLiteral("chat"));
    EXPECT_EQ(store->all<Memory>().size(), 2);

    EXPECT_EQ(run("forget_memory", {{"id", "1"}}).text, QStringLiteral("已忘记 #1"));
    EXPECT_EQ(run("forget_memory", {{"id", "1"}}).text, QStringLiteral("记忆不存在"));
    EXPECT_EQ(run("forget_memory", {}).text, QStringLiteral("记忆不存在"));
    EXPECT_FALSE(store->memory(1));
}

TEST_F(DataToolsTest, ProfileUpdatesAndBirthdays)
{
    // The region lives in the same profile table but is a setting of the app, so get_profile still
    // calls the profile empty.
    store->setProfile("app_region", "CN");
    EXPECT_EQ(run("get_profile", {}).text, QStringLiteral("个人档案为空"));
    struct Case { JSONObject args; QString answer; QString birthday; QString lunar; QString year; };
    // The last three columns are the stored values after the row has run. A refused row must leave
    // them as they were: "3-32" and "1990-02-30" both still find --03-06, the value of the row
    // before. A date without a year is stored with a leading --. Day 30 is accepted for a lunar
    // second month but not for a solar one, and day 31 is refused for both.
    const Case cases[] = {
        {{{"key", "self_birthday"}, {"value", "1990-03-05"}}, QStringLiteral("已更新生日：3月5日（1990 年）"), "1990-03-05", "", "1990"},
        {{{"key", "self_birthday"}, {"value", "3月5日"}}, QStringLiteral("已更新生日：3月5日"), "--03-05", "", ""},
        {{{"key", "self_birthday"}, {"value", "--03-06"}}, QStringLiteral("已更新生日：3月6日"), "--03-06", "", ""},
        {{{"key", "self_birthday"}, {"value", "3-32"}}, QStringLiteral("生日格式应为 yyyy-MM-dd 或 MM-dd"), "--03-06", "", ""},
        {{{"key", "self_birthday"}, {"value", "1990-02-30"}}, QStringLiteral("生日格式应为 yyyy-MM-dd 或 MM-dd"), "--03-06", "", ""},
        {{{"key", "self_birthday"}, {"value", "02-30"}, {"lunar", JSON::boolean(true)}}, QStringLiteral("已更新生日：农历二月三十"), "--02-30", "1", ""},
        {{{"key", "self_birthday"}, {"value", "02-31"}, {"lunar", JSON::boolean(true)}}, QStringLiteral("生日格式应为 yyyy-MM-dd 或 MM-dd"), "--02-30", "1", ""},
        {{{"key", "self_birthday"}, {"value", "1990-12-20"}, {"lunar", JSON::boolean(true)}}, QStringLiteral("已更新生日：农历腊月二十（1990 年）"), "1990-12-20", "1", "1991"},
        // Lunar 2024's twelfth month had 29 days: kept, said, and the Gregorian year is the one of its end.
        {{{"key", "self_birthday"}, {"value", "2024-12-30"}, {"lunar", JSON::boolean(true)}},
         QStringLiteral("已更新生日：农历腊月三十（2024 年）。注意：农历 2024 年的腊月只有 29 天，没有三十，请和用户核对出生年份或日子；月份只有 29 天的年份生日按廿九过"),
         "2024-12-30", "1", "2025"},
        {{{"key", "self_birthday"}, {"value", "2023-12-30"}, {"lunar", JSON::boolean(true)}}, QStringLiteral("已更新生日：农历腊月三十（2023 年）"), "2023-12-30", "1", "2024"},
        {{{"key", "self_birthday"}, {"value", ""}}, QStringLiteral("已清除生日"), "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(JSON(c.args).encodedString().toStdString());
        EXPECT_EQ(run("update_profile", c.args).text, c.answer);
        const auto values = store->profileValues();
        EXPECT_EQ(values.value("self_birthday"), c.birthday);
        EXPECT_EQ(values.value("self_birthday_lunar"), c.lunar);
        EXPECT_EQ(values.value("birth_year"), c.year);
    }
    // What get_profile hides cannot be written through update_profile either, and the stored
    // region stays CN.
    EXPECT_EQ(run("update_profile", {{"key", "app_region"}, {"value", "US"}}).text, QStringLiteral("app_region 不是个人档案字段"));
    EXPECT_EQ(store->profileValues().value("app_region"), QStringLiteral("CN"));
    // A known field is answered with its label, an unknown one such as pet with the key itself;
    // both are stored.
    EXPECT_EQ(run("update_profile", {{"key", "height_cm"}, {"value", JSON::number(175)}}).text, QStringLiteral("已更新 身高"));
    EXPECT_EQ(run("update_profile", {{"key", "pet"}, {"value", "猫"}}).text, QStringLiteral("已更新 pet"));
    const QString profile = run("get_profile", {}).text;
    EXPECT_TRUE(profile.contains(QStringLiteral("身高(height_cm)：175"))) << profile.toStdString();
    EXPECT_FALSE(profile.contains(QStringLiteral("app_region")));

    // The lunar marker is set through the lunar argument together with the date, so the schema
    // must not offer it as a key of its own.
    const auto keys = (*(*findTool(tools, "update_profile").parameters["properties"])["key"])["enum"];
    for (const auto &key : keys->arrayValue())
        EXPECT_NE(key.stringValue(), QStringLiteral("self_birthday_lunar"));
}

TEST_F(DataToolsTest, AddPersonMatchesAndRefusesBadInput)
{
    addPerson(1, QStringLiteral("我"));
    // This person is there to be found by her real name. Her note and birth year are filled in so
    // that the checks below can tell merging from overwriting.
    auto aunt = addPerson(2, QStringLiteral("小姨"));
    aunt->setRealName(QStringLiteral("李红"));
    aunt->setNote(QStringLiteral("不吃辣"));
    aunt->setBirthYear(1970);
    ASSERT_TRUE(store->save());
    // The ids above were set by hand, so the counter has to be moved past them. Otherwise the next
    // person would be given a number already taken, and the save would fail.
    store->raiseSequences();

    struct Case { JSONObject args; QString answer; };
    // 2019 had no 29 February, 2020 did. The third row uses a new name with the real name already
    // on file, so it updates that person. The fourth uses the name of the user's own record and
    // must not write into it.
    const Case cases[] = {
        {{{"name", "小满"}, {"birthday", "2019-02-29"}}, QStringLiteral("生日格式应为 yyyy-MM-dd 或 MM-dd")},
        {{{"name", "小满"}, {"birthday", "2020-02-29"}, {"height_cm", "1,10"}, {"relation", "女儿"}}, QStringLiteral("已保存 小满，生日 2月29日，会提前 7 天和 1 天提醒")},
        {{{"name", "红姨"}, {"real_name", "李红"}, {"birthday", "03-05"}, {"note", "喜欢花"}, {"height_cm", JSON::number(-3)}},
         QStringLiteral("已保存 红姨，生日 3月5日，会提前 7 天和 1 天提醒")},
        {{{"name", "我"}, {"phone", "123"}}, QStringLiteral("已保存 我")},
        {{{"real_name", "x"}}, QStringLiteral("缺少参数 name")},
        {{{"name", "长"}, {"note", QString(3000, u'x')}}, QStringLiteral("note 太长，请精简到 2000 字以内")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(JSON(c.args).encodedString().toStdString());
        EXPECT_EQ(run("add_person", c.args).text, c.answer);
    }
    const auto people = store->all<Person>();
    EXPECT_EQ(people.size(), 4); // 我, 小姨, 小满, the second 我
    const auto xiaoman = store->personNamed(QStringLiteral("小满"));
    ASSERT_TRUE(xiaoman);
    // The comma in "1,10" is dropped as a digit separator, so the height is 110 and not 1.1.
    EXPECT_EQ(xiaoman->heightCm(), 110.0);
    EXPECT_EQ(xiaoman->birthYear(), 2020);
    // The match by real name leaves the stored name alone, joins the new note to the old one, and
    // keeps the birth year, as "03-05" brings none. The height of -3 is ignored, without failing
    // the rest of the call.
    EXPECT_EQ(aunt->name(), QStringLiteral("小姨"));
    EXPECT_EQ(aunt->note(), QStringLiteral("不吃辣；喜欢花"));
    EXPECT_EQ(aunt->birthYear(), 1970);
    EXPECT_EQ(aunt->birthMonth(), 3);
    EXPECT_FALSE(aunt->heightCm());
    EXPECT_TRUE(store->person(1)->phone().isEmpty());
    EXPECT_FALSE(store->personNamed(QStringLiteral("长")));
}

TEST_F(DataToolsTest, AddPersonKeepsALunarBirthdayLunar)
{
    addPerson(1, QStringLiteral("我"));
    ASSERT_TRUE(store->save());
    store->raiseSequences();
    // "妈妈 1962年农历八月十五" as the model hands it on; the tool told it how.
    EXPECT_TRUE(findTool(tools, "add_person").description.contains(QStringLiteral("lunar=true")));
    const auto added = run("add_person", {{"name", "妈妈"}, {"birthday", "1962-08-15"}, {"lunar", JSON::boolean(true)}});
    EXPECT_EQ(added.text, QStringLiteral("已保存 妈妈，生日 农历八月十五，会提前 7 天和 1 天提醒"));
    ASSERT_TRUE(added.card);
    EXPECT_EQ(added.card->note, QStringLiteral("生日 农历八月十五"));
    auto mother = store->personNamed(QStringLiteral("妈妈"));
    ASSERT_TRUE(mother);
    // The date is kept as it was given, month 8 and day 15 with the lunar flag, and is not
    // converted to a Gregorian one.
    EXPECT_TRUE(mother->lunarBirthday());
    EXPECT_EQ(mother->birthYear(), 1962);
    EXPECT_EQ(mother->birthMonth(), 8);
    EXPECT_EQ(mother->birthDay(), 15);

    // A lunar month has 30 days at most; a solar date given again makes the birthday solar.
    EXPECT_EQ(run("add_person", {{"name", "妈妈"}, {"birthday", "08-31"}, {"lunar", JSON::boolean(true)}}).text,
              QStringLiteral("生日格式应为 yyyy-MM-dd 或 MM-dd"));
    // The refused date has changed nothing: the flag from the first call still stands.
    EXPECT_TRUE(mother->lunarBirthday());
    EXPECT_EQ(run("add_person", {{"name", "妈妈"}, {"birthday", "09-21"}}).text,
              QStringLiteral("已保存 妈妈，生日 9月21日，会提前 7 天和 1 天提醒"));
    EXPECT_FALSE(mother->lunarBirthday());
    // "09-21" has no year, so the 1962 stored earlier survives the change from lunar to solar.
    EXPECT_EQ(mother->birthYear(), 1962);

    // A lunar 30th that the birth year's month lacked is saved, and the answer asks to check it;
    // given without a year, the year stored already is the one checked.
    const QString check = QStringLiteral("。注意：农历 2024 年的腊月只有 29 天，没有三十，请和用户核对出生年份或日子；月份只有 29 天的年份生日按廿九过");
    EXPECT_EQ(run("add_person", {{"name", "宝宝"}, {"birthday", "2024-12-30"}, {"lunar", JSON::boolean(true)}}).text,
              QStringLiteral("已保存 宝宝，生日 农历腊月三十，会提前 7 天和 1 天提醒") + check);
    EXPECT_EQ(run("add_person", {{"name", "宝宝"}, {"birthday", "12-30"}, {"lunar", JSON::boolean(true)}}).text,
              QStringLiteral("已保存 宝宝，生日 农历腊月三十，会提前 7 天和 1 天提醒") + check);
    // The twelfth month of lunar 2023 did have 30 days, so the same day with that year draws no
    // warning.
    EXPECT_EQ(run("add_person", {{"name", "宝宝"}, {"birthday", "2023-12-30"}, {"lunar", JSON::boolean(true)}}).text,
              QStringLiteral("已保存 宝宝，生日 农历腊月三十，会提前 7 天和 1 天提醒"));
    // The day stays 30 as given and is not lowered to 29 to suit shorter months.
    EXPECT_EQ(store->personNamed(QStringLiteral("宝宝"))->birthDay(), 30);
}

TEST_F(DataToolsTest, AFailedSaveIsReportedAndLeavesNothingBehind)
{
    // A record already holds the number the counter gives next, so the save fails.
    store->context().insert(std::make_shared<Reminder>(1, "旧", "", 0, "NONE", false, std::nullopt, QDateTime::currentDateTime()));
    ASSERT_TRUE(store->save());
    saves = 0;
    const auto outcome = run("create_reminder", {{"title", "新"}, {"date", "2025-03-02"}});
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.text, QStringLiteral("保存失败：数据暂时无法写入，请稍后再试"));
    EXPECT_FALSE(outcome.card);
    EXPECT_EQ(saves, 0);
    // The rejected reminder has to be gone from the context as well. If it were still waiting
    // there, this save would run into the same clash again.
    EXPECT_TRUE(store->save());
    EXPECT_EQ(store->all<Reminder>().size(), 1);
}

TEST_F(DataToolsTest, FinanceBookAndMonthSummary)
{
    struct Case { JSONObject args; QString answer; };
    // The month's total runs through the rows: 1280.50, plus 30 makes 1310.50, the income leaves
    // it alone, and 10 more makes 1320.50. A negative amount is booked by its size. The impossible
    // date 2024-13-40 falls back to today, so it counts for March, while the February entry does
    // not. Text that is no finite number, and a boolean, are refused.
    const Case cases[] = {
        {{{"amount", "1,280.5"}, {"category", "购物"}}, QStringLiteral("已记录支出 ¥1280.50（购物）。本月已支出 ¥1280.50")},
        {{{"amount", JSON::number(-30)}, {"category", "餐饮"}, {"note", "午饭"}}, QStringLiteral("已记录支出 ¥30（餐饮）。本月已支出 ¥1310.50")},
        {{{"amount", JSON::number(5000)}, {"category", "收入"}}, QStringLiteral("已记录收入 ¥5000（收入）。本月已支出 ¥1310.50")},
        {{{"amount", JSON::number(10)}, {"date", "2024-13-40"}}, QStringLiteral("已记录支出 ¥10（其他）。本月已支出 ¥1320.50")},
        {{{"amount", JSON::number(99)}, {"category", "交通"}, {"date", "2025-02-10"}}, QStringLiteral("已记录支出 ¥99（交通）。本月已支出 ¥1320.50")},
        {{{"amount", "abc"}}, QStringLiteral("金额无效")},
        {{{"amount", "inf"}}, QStringLiteral("金额无效")},
        {{{"amount", JSON::boolean(true)}}, QStringLiteral("金额无效")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(JSON(c.args).encodedString().toStdString());
        EXPECT_EQ(run("add_expense", c.args).text, c.answer);
    }
    // Five rows were booked; the three with an invalid amount left no record.
    EXPECT_EQ(store->all<ExpenseRecord>().size(), 5);
    EXPECT_EQ(run("set_budget", {{"amount", "3,000"}}).text, QStringLiteral("月预算已设为 ¥3000"));
    // 1320.50 plus 1679.50 is exactly the budget of 3000. This edge must give a remainder and a
    // daily amount of zero.
    EXPECT_EQ(run("add_expense", {{"amount", JSON::number(1679.5)}, {"category", "居住"}}).text,
              QStringLiteral("已记录支出 ¥1679.50（居住）。本月已支出 ¥3000，预算 ¥3000，剩余 ¥0，日均可花 ¥0"));
    const QStringList summary = run("get_finance_summary", {}).text.split(u'\n');
    ASSERT_EQ(summary.size(), 4);
    EXPECT_EQ(summary[0], QStringLiteral("2025-03 支出 ¥3000，收入 ¥5000"));
    // The days left include today: on 1 March all 31 days of the month are still counted.
    EXPECT_EQ(summary[1], QStringLiteral("月预算 ¥3000，已用 100%，剩余 ¥0，剩 31 天"));
    // Categories come by falling amount, and the income is not among them.
    EXPECT_EQ(summary[2], QStringLiteral("分类：居住 ¥1679.50，购物 ¥1280.50，餐饮 ¥30，其他 ¥10"));
    // Entries of one day come in no fixed order.
    EXPECT_TRUE(summary[3].startsWith(QStringLiteral("最近流水：")));
    // Six records exist by now, but the one of 10 February belongs to another month, which leaves
    // five.
    EXPECT_EQ(summary[3].split(u'；').size(), 5);
    EXPECT_TRUE(summary[3].contains(QStringLiteral("3/1 餐饮(午饭) -¥30")));
    EXPECT_TRUE(summary[3].contains(QStringLiteral("3/1 收入 +¥5000")));
    // A past month gets no budget line, although the budget of 3000 is still set.
    EXPECT_EQ(run("get_finance_summary", {{"month", "2025-02"}}).text,
              QStringLiteral("2025-02 支出 ¥99，收入 ¥0\n分类：交通 ¥99\n最近流水：2/10 交通 -¥99"));
    // A month 13 is echoed back with zero sums, whereas "2025-2", without its leading zero, is
    // answered below with the current month.
    EXPECT_EQ(run("get_finance_summary", {{"month", "2025-13"}}).text, QStringLiteral("2025-13 支出 ¥0，收入 ¥0"));
    // Setting zero takes the budget away again, and the summary then says that none is set.
    run("set_budget", {{"amount", JSON::number(0)}});
    EXPECT_TRUE(run("get_finance_summary", {{"month", "2025-2"}}).text.startsWith(QStringLiteral("2025-03 支出 ¥3000，收入 ¥5000\n未设置月预算")));
}
