#include "AppLanguage.h"
#include "DataStore.h"
#include "DataTools.h"
#include "TestEnvironment.h"
#include "ToolTestSupport.h"

#include <QDir>
#include <QFile>

namespace {

class DataToolsTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        store = DataStore::inMemory();
        DataToolServices services;
        services.store = store.get();
        services.remindersChanged = [this] { ++reschedules; };
        services.selfPersonId = [] { return std::optional<qint64>(1); };
        services.familyOwnerName = [](const Person &person) -> std::optional<QString> {
            if (person.name() == QStringLiteral("阿姨"))
                return QStringLiteral("王芳");
            return std::nullopt;
        };
        services.today = [] { return *Day::make(2025, 3, 1); };
        services.imageFolder = [this] { return env.path("images"); };
        tools = dataTools(services);
        QDir().mkpath(env.path("images"));
    }

    ToolOutcome run(const QString &name, const JSONObject &args) { return runTool(findTool(tools, name), args); }

    std::shared_ptr<Person> addPerson(qint64 id, const QString &name, const QString &scope = QStringLiteral("personal"))
    {
        auto person = std::make_shared<Person>(id, name, QString(), std::nullopt, std::nullopt, std::nullopt, QString(),
                                               QString(), QDateTime::currentDateTime(), QString(), QString(), QString(),
                                               QString(), false, QString());
        person->setScope(scope);
        store->context().insert(person);
        return person;
    }

    void addDocument(qint64 id, std::optional<qint64> personId, const QString &image)
    {
        auto document = std::make_shared<Document>(id, "id_card", "身份证", "110101199001011234", "", std::nullopt, std::nullopt,
                                                   "", image, QDateTime::currentDateTime(), QDateTime::currentDateTime(), personId);
        store->context().insert(document);
        QFile file(env.path("images/" + image));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    std::unique_ptr<DataStore> store;
    ToolList tools;
    int reschedules = 0;
};

} // namespace

TEST_F(DataToolsTest, RemindersAreCreatedListedAndCompleted)
{
    struct Case { JSONObject args; QString answer; };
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
    EXPECT_EQ(reschedules, 2);
    EXPECT_EQ(store->all<Reminder>().size(), 2);
    const auto second = store->reminder(2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->repeatRule(), QStringLiteral("NONE"));
    EXPECT_FALSE(second->time());

    EXPECT_EQ(run("list_reminders", {}).text,
              QStringLiteral("#1 2025-03-01 09:30 交房租（每月） 转给房东\n#2 2025-03-02 体检"));

    EXPECT_EQ(run("complete_reminder", {{"id", "1"}}).text, QStringLiteral("已完成"));
    EXPECT_TRUE(store->reminder(1)->done());
    for (const JSON &bad : {JSON("abc"), JSON::number(99), JSON::boolean(true)})
        EXPECT_EQ(run("complete_reminder", {{"id", bad}}).text, QStringLiteral("提醒不存在"));
    EXPECT_EQ(run("list_reminders", {}).text, QStringLiteral("#2 2025-03-02 体检"));
    run("complete_reminder", {{"id", JSON::number(2)}});
    EXPECT_EQ(run("list_reminders", {}).text, QStringLiteral("没有待办提醒"));
}

TEST_F(DataToolsTest, DeleteAnswersOnlyForRealDeletions)
{
    auto note = std::make_shared<Note>(12, "t", "c", "", false, QDateTime::currentDateTime(), QDateTime::currentDateTime());
    store->context().insert(note);
    addPerson(1, QStringLiteral("我"));
    addPerson(5, QStringLiteral("小满"), QStringLiteral("family"));
    addPerson(6, QStringLiteral("阿姨"));
    addDocument(7, 5, "a.jpg");
    addDocument(8, 5, "shared.jpg");
    addDocument(9, std::nullopt, "shared.jpg"); // the user's own, naming the same photo
    addDocument(10, std::nullopt, "mine.jpg");
    ASSERT_TRUE(store->save());

    const FnTool &tool = findTool(tools, "delete_item");
    {
        LanguageOverride chinese(QStringLiteral("zh"));
        EXPECT_EQ(tool.describe({{"type", "note"}, {"id", JSON::number(12)}}), QStringLiteral("删除笔记 #12"));
        EXPECT_EQ(tool.describe({{"type", "note"}}), QStringLiteral("删除笔记 #?"));
        EXPECT_EQ(tool.describe({{"type", "Note"}, {"id", "1"}}), QStringLiteral("删除数据 #1"));
        EXPECT_EQ(tool.describe({{"type", "person"}, {"id", JSON::number(5)}}),
                  QStringLiteral("删除亲友「小满」？删除后，家里每个人的设备上都会删除小满和他的证件。"));
    }

    struct Case { JSONObject args; QString answer; };
    const QString missing = QStringLiteral("记录不存在（可能已经删除），没有删除任何内容");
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
    EXPECT_EQ(reschedules, 3);
    EXPECT_FALSE(store->person(5));
    EXPECT_TRUE(store->person(1));
    EXPECT_TRUE(store->person(6));
    EXPECT_FALSE(store->document(7));
    EXPECT_FALSE(store->document(8));
    EXPECT_TRUE(store->document(9));
    // Photos go with their records, unless another record still names them.
    EXPECT_FALSE(QFile::exists(env.path("images/a.jpg")));
    EXPECT_TRUE(QFile::exists(env.path("images/shared.jpg")));
    EXPECT_FALSE(QFile::exists(env.path("images/mine.jpg")));
}

TEST_F(DataToolsTest, DeleteGoalTakesItsSteps)
{
    store->context().insert(std::make_shared<Goal>(3, "跑步", "", "active", std::nullopt, QDateTime::currentDateTime()));
    for (int i = 1; i <= 3; ++i)
        store->context().insert(std::make_shared<GoalStep>(i, 3, i, "步", "", std::nullopt, false));
    store->context().insert(std::make_shared<GoalStep>(4, 9, 1, "孤儿", "", std::nullopt, false));
    ASSERT_TRUE(store->save());
    EXPECT_EQ(run("delete_item", {{"type", "goal"}, {"id", JSON::number(3)}}).text, QStringLiteral("已删除"));
    EXPECT_EQ(run("delete_item", {{"type", "goal"}, {"id", JSON::number(9)}}).text, QStringLiteral("已删除"));
    EXPECT_TRUE(store->all<GoalStep>().isEmpty());
    EXPECT_TRUE(store->all<Goal>().isEmpty());
}
