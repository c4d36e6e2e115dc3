/*
 * Runs the tools that read and write the user's records against an in-memory store and checks the
 * answer text, the card and the stored rows. Each test puts rows in directly or through earlier
 * tool calls, then calls run, which finds the tool by name and adds the saves made during that
 * call to a running total. The clock stands at 1 March 2025 and person 1 is the user, and most
 * expected dates, day counts and owners follow from these two. Several tests also make a save fail
 * and check that the store is left as it was.
 */
#include "TestClock.h"
#include "TestSelfPerson.h"
#include "AppLanguage.h"
#include "DataStore.h"
#include "DataTools.h"
#include "SaveCounter.h"
#include "SourceContext.h"
#include "TestEnvironment.h"
#include "ToolTestSupport.h"

namespace {

// The answer shared by the failed-save checks of documents, moods and goals.
const QString kSaveFailed = QStringLiteral("保存失败：数据暂时无法写入，请稍后再试");

// The tools receive plain pointers to the store, the self person and the clock. These are declared
// before tools and so outlive it when the fixture is destroyed.
class RecordToolsTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        store = DataStore::inMemory();
        DataToolDeps services;
        services.store = store.get();
        services.selfPerson = &self;
        services.clock = &clock;
        tools = dataTools(services);
    }

    ToolOutcome run(const QString &name, const JSONObject &args = {})
    {
        // The counter lives only for this call, so saves that a test makes on the store itself do
        // not enter the total. This lets a test compare totals to show that a refused call wrote
        // nothing.
        const SaveCounter during(*store);
        ToolOutcome outcome = runTool(findTool(tools, name), args);
        saves += during;
        return outcome;
    }
    QString callLine(const QString &name, const JSONObject &args)
    {
        // The description follows the app language, so it is fixed to Chinese for the expected
        // texts.
        LanguageOverride chinese(QStringLiteral("zh"));
        return findTool(tools, name).describe(args);
    }

    std::shared_ptr<Person> addPerson(qint64 id, const QString &name, const QString &relation = {}, const QString &realName = {})
    {
        auto person = std::make_shared<Person>(id, name, relation, std::nullopt, std::nullopt, std::nullopt, QString(), QString(),
                                               QDateTime::currentDateTime(), QString(), QString(), QString(), QString(), false,
                                               realName);
        // Inserted but not saved. The tools already see the row; a test that needs it written
        // calls save itself. The returned pointer lets a test fill in birthdays and the like
        // afterwards.
        store->context().insert(person);
        return person;
    }

    // Leaving out the owner makes the document the user's own, the same as owner 1. The expiry is
    // stored as a day number, and an absent one means no expiry.
    std::shared_ptr<Document> addDocument(qint64 id, const QString &type, const QString &name, std::optional<qint64> personId,
                                          const QString &number = {}, std::optional<Day> expiry = {})
    {
        auto document = std::make_shared<Document>(id, type, name, number, QString(), std::nullopt,
                                                   expiry ? std::optional<qint64>(expiry->dayNumber()) : std::nullopt, QString(),
                                                   std::nullopt, QDateTime::currentDateTime(), QDateTime::currentDateTime(), personId);
        store->context().insert(document);
        return document;
    }

    // A record already holds the number the counter gives next, so the next save fails.
    template<typename T, typename... Args>
    void blockNextNumber(Args &&...args)
    {
        store->context().insert(std::make_shared<T>(std::forward<Args>(args)...));
        // This save has to succeed, so that a later failure comes from the tool's own row. The
        // caller must pass the number the counter will give next, and the total in saves is not
        // affected.
        ASSERT_TRUE(store->save());
    }

    std::unique_ptr<DataStore> store;
    const TestSelfPerson self{1};
    const TestClock clock{Day{2025, 3, 1}};
    ToolList tools;
    // The saves of the tools' runs, which the reminder scheduler and the screens follow.
    int saves = 0;
};

} // namespace

TEST_F(RecordToolsTest, TheRecordToolsInTheirOrder)
{
    QStringList names;
    QStringList deleting;
    for (const auto &tool : tools) {
        names << tool.name;
        if (tool.risk == Risk::Delete)
            deleting << tool.name;
        // Nothing in this list reaches outside the app, unlike the device tools. Only the two
        // tools named at the end carry the Delete risk.
        EXPECT_NE(tool.risk, Risk::External);
    }
    EXPECT_EQ(names.join(u' '),
              "search_memory remember forget_memory get_profile update_profile list_documents get_document upsert_document "
              "list_people add_person list_reminders create_reminder complete_reminder add_expense get_finance_summary set_budget "
              "log_mood get_mood_trend add_health_record get_health_summary log_meal add_note search_notes list_goals create_goal "
              "update_goal_step delete_item");
    EXPECT_EQ(deleting, (QStringList{"forget_memory", "delete_item"}));
}

TEST_F(RecordToolsTest, SearchMemoryRanksSharedWords)
{
    const QDateTime now = QDateTime::currentDateTime();
    // One moment serves as both creation and update time, so age has a single value per memory.
    const auto add = [&](qint64 id, const QString &text, int importance, const QDateTime &updated) {
        store->context().insert(std::make_shared<Memory>(id, text, "fact", importance, "chat", updated, updated));
    };
    add(1, "用户对青霉素过敏", 3, now);
    add(2, "用户是航空公司VIP会员", 3, now);
    add(3, "过敏 敏", 1, now);
    add(4, "用户喜欢iPhone15", 5, now.addDays(-365));
    add(5, "用户的iPhone15是新买的", 1, now);

    // Both memories contain the word, and the higher importance, 3 against 1, puts #1 first.
    EXPECT_EQ(run("search_memory", {{"query", "过敏"}}).text, QStringLiteral("[#1] 用户对青霉素过敏\n[#3] 过敏 敏"));
    // A single character matches only where it stands alone. In #1 it is part of 过敏, so that
    // memory is not found.
    EXPECT_EQ(run("search_memory", {{"query", "敏"}}).text, QStringLiteral("[#3] 过敏 敏"));
    // Letter case is ignored, and Latin letters form a word of their own even without spaces
    // around them.
    EXPECT_EQ(run("search_memory", {{"query", "vip"}}).text, QStringLiteral("[#2] 用户是航空公司VIP会员"));
    // Importance outweighs a year of age.
    EXPECT_EQ(run("search_memory", {{"query", "iphone15"}}).text, QStringLiteral("[#4] 用户喜欢iPhone15\n[#5] 用户的iPhone15是新买的"));
    // A query that shares no word with a memory must give the plain "nothing found" answer and not
    // the whole list.
    for (const char *query : {"，。！", "a b c"})
        EXPECT_EQ(run("search_memory", {{"query", query}}).text, QStringLiteral("没有相关记忆"));
    EXPECT_EQ(run("search_memory").text, QStringLiteral("缺少参数 query"));

    // Fifteen memories match, and the answer stops at ten.
    for (int i = 10; i < 25; ++i)
        add(i, QStringLiteral("咖啡 %1").arg(i), 3, now.addSecs(-i));
    EXPECT_EQ(run("search_memory", {{"query", "咖啡"}}).text.split(u'\n').size(), 10);
}

TEST_F(RecordToolsTest, DocumentListsShowOwnersAndOnlyNumberTails)
{
    EXPECT_EQ(run("list_documents").text, QStringLiteral("档案库为空"));
    addPerson(1, "我自己");
    addPerson(5, "小满", "女儿");
    // Counted from 1 March 2025, this expiry is 10 days ahead, the next is today, and 19 February
    // is 10 days past.
    addDocument(10, "passport", "护照", 5, "E12345678", Day::make(2025, 3, 11));
    addDocument(11, "id_card", "身份证", std::nullopt, "110101199001011234", Day::make(2025, 3, 1));
    addDocument(12, "passport", "护照", 1, "", Day::make(2025, 2, 19));
    // Person 99 does not exist. Such a document is listed as having no owner, unlike one whose
    // owner is unset, which belongs to the user. Its two-character number is hidden completely,
    // since a tail would reveal all of it.
    addDocument(13, "marriage", "结婚证", 99, "12");
    // The user's documents are those without an owner together with those of person 1.
    EXPECT_EQ(run("list_documents", {{"person", "我"}}).text,
              QStringLiteral("#11 身份证（身份证） 归属：本人 号码尾号 1234 到期 2025-03-01，今天到期\n"
                             "#12 护照（护照） 归属：本人 到期 2025-02-19，已过期 10 天"));
    EXPECT_EQ(run("list_documents").text.split(u'\n').last(), QStringLiteral("#13 结婚证（结婚证） 归属：没有归属 号码尾号 ** 长期有效/未填到期日"));
    // The title is just the type name, so the owner's relation is put in front of it. The longer
    // numbers show four characters of tail.
    EXPECT_EQ(run("list_documents", {{"person", "女儿"}}).text,
              QStringLiteral("#10 女儿的护照（护照） 归属：女儿 小满 号码尾号 5678 到期 2025-03-11，还有 10 天"));
    EXPECT_EQ(run("list_documents", {{"person", "妈妈"}}).text,
              QStringLiteral("没有找到亲友「妈妈」。可以用 list_people 查看已记录的亲友。"));
    EXPECT_FALSE(run("list_documents").text.contains(QStringLiteral("E12345678")));
}

TEST_F(RecordToolsTest, GetDocumentLeavesACardAndNeverTheNumber)
{
    addPerson(5, "小满", "女儿");
    addDocument(10, "passport", "小满的护照", 5, "E12345678")->setImages({"a.jpg", "b.jpg"});
    addDocument(11, "vehicle_insurance", "平安", std::nullopt, "PA001");
    addDocument(12, "id_card", "身份证", 5, "");

    // The title 平安 does not contain the query; the document is found through the name of its type.
    // The five-character number shows a tail of only two.
    const auto own = run("get_document", {{"query", "车险"}});
    EXPECT_EQ(own.text, QStringLiteral("#11 平安（车险） 归属：本人 号码尾号 01 长期有效/未填到期日。已在对话里展示证件卡片：完整号码"
                                       "需要用户在卡片上验证身份后查看（可复制号码）。请告诉用户点卡片验证后查看，不要编造或补全号码。"));
    ASSERT_TRUE(own.card);
    EXPECT_EQ(own.card->masked, QStringLiteral("尾号 01"));
    // The owner is left empty on the card for the user's own document.
    EXPECT_FALSE(own.card->owner);

    // Without a person only the user's own documents count.
    EXPECT_EQ(run("get_document", {{"type", "passport"}}).text,
              QStringLiteral("没有找到这份证件。可以让用户拍照或手动录入（upsert_document，owner 填归属人）。"));
    const auto daughters = run("get_document", {{"person", "女儿"}, {"type", "passport"}});
    EXPECT_TRUE(daughters.text.contains(QStringLiteral("完整号码和照片需要用户在卡片上验证身份后查看（可复制号码、查看或分享照片）")));
    ASSERT_TRUE(daughters.card);
    EXPECT_EQ(daughters.card->title, QStringLiteral("小满的护照"));
    EXPECT_EQ(daughters.card->owner, QStringLiteral("女儿 · 小满"));
    EXPECT_TRUE(daughters.card->hasImage);
    EXPECT_FALSE(daughters.text.contains(QStringLiteral("E12345678")));

    // Both of her documents match, so the answer lists them and asks for an id. No card is left,
    // because it is not yet clear which one is meant.
    const auto both = run("get_document", {{"person", "小满"}});
    EXPECT_TRUE(both.text.startsWith(QStringLiteral("找到多份，请用 id 再查一次：\n")));
    EXPECT_FALSE(both.card);
    // An id decides alone: the unknown person is ignored, and the id may be given as text.
    const auto byId = run("get_document", {{"id", "12"}, {"person", "没这个人"}});
    EXPECT_TRUE(byId.text.startsWith(QStringLiteral("#12 女儿的身份证（身份证） 归属：女儿 小满 长期有效")));
    // Without a number there is nothing to mask, so the field stays unset.
    EXPECT_FALSE(byId.card->masked);
}

TEST_F(RecordToolsTest, UpsertDocumentFilesOwnersAndTypeRules)
{
    // When the user's own document names no holder, the real name from the profile is filled in.
    store->setProfile("self_real_name", "王明");
    addPerson(1, "我");
    ASSERT_TRUE(store->save());
    // Person 1 was inserted with a number chosen by hand. Raising the sequences lets the relatives
    // created below get numbers that are still free.
    store->raiseSequences();

    const auto own = run("upsert_document", {{"owner", "我"}, {"type", "passport"}, {"number", "E1234"}});
    EXPECT_EQ(own.text, QStringLiteral("已保存档案 #1 护照（尾号 34）"));
    EXPECT_EQ(store->document(1)->holder(), QStringLiteral("王明"));
    EXPECT_EQ(store->document(1)->personId(), 1);

    // No one answers to 老婆, so a person is created under that word, with the relation stored in
    // its standard form 妻子.
    const auto wife = run("upsert_document", {{"owner", "老婆"}, {"type", "passport"}, {"expiry", "2025-03-11"}});
    EXPECT_EQ(wife.text, QStringLiteral("已新建亲友「老婆」。已保存档案 #2 妻子的护照，到期 2025-03-11（还有 10 天），已安排到期提醒"));
    const auto created = store->personNamed(QStringLiteral("老婆"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->relation(), QStringLiteral("妻子"));
    EXPECT_EQ(wife.card->owner, QStringLiteral("妻子 · 老婆"));

    // The holder's name becomes the new person's name and real name, while the owner word still
    // titles the document. With no type given it is filed as 其他.
    const auto held = run("upsert_document", {{"owner", "妈妈"}, {"holder", "张丽"}});
    EXPECT_EQ(held.text, QStringLiteral("已新建亲友「张丽」。已保存档案 #3 妈妈的其他"));
    EXPECT_EQ(store->personNamed(QStringLiteral("张丽"))->realName(), QStringLiteral("张丽"));

    // A type without expiry or number keeps neither on a new document.
    EXPECT_EQ(run("upsert_document", {{"type", "marriage"}, {"expiry", "2030-01-01"}}).text, QStringLiteral("已保存档案 #4 结婚证"));
    EXPECT_FALSE(store->document(4)->expiry());
    run("upsert_document", {{"type", "id_photo"}, {"number", "123"}});
    EXPECT_TRUE(store->document(5)->number().isEmpty());

    // An existing document changes only what is given; an unknown id makes a new one.
    EXPECT_EQ(run("upsert_document", {{"id", JSON::number(2)}, {"note", "在抽屉"}, {"expiry", "不知道"}}).text.left(14), QStringLiteral("已保存档案 #2 妻子的护照"));
    EXPECT_EQ(store->document(2)->expiryDay(), Day::make(2025, 3, 11));
    EXPECT_TRUE(run("upsert_document", {{"id", JSON::number(77)}}).text.startsWith(QStringLiteral("已保存档案 #6 其他")));
    // Remembers the total before the refusals below, which must not add a save. The direct save of
    // 李梅 in between does not count.
    const int written = saves;

    // Two people answer to the word: nothing is written.
    addPerson(20, "李梅", "妈妈");
    ASSERT_TRUE(store->save());
    EXPECT_EQ(run("upsert_document", {{"owner", "妈妈"}, {"type", "passport"}}).text,
              QStringLiteral("「妈妈」对应多位亲友（张丽、李梅），请用姓名指明是哪一位。"));
    // Text in date form that names no real day is refused, whereas words that are no date at all,
    // as in the earlier change to #2, are passed over.
    EXPECT_EQ(run("upsert_document", {{"type", "passport"}, {"expiry", "2025-02-30"}}).text, QStringLiteral("日期不存在：2025-02-30"));
    EXPECT_EQ(store->all<Document>().size(), 6);
    EXPECT_EQ(saves, written);

    // A failed save takes back the document and the relative made for it.
    blockNextNumber<Document>(7, "other", "占位", "", "", std::nullopt, std::nullopt, "", std::nullopt, QDateTime(), QDateTime(), std::nullopt);
    // Six documents exist, so the new one would get number 7, which the placeholder already holds.
    // The relative is created in the same call and has to go with it.
    EXPECT_EQ(run("upsert_document", {{"owner", "哥哥"}}).text, kSaveFailed);
    EXPECT_FALSE(store->personNamed(QStringLiteral("哥哥")));
    // A later save works again, which shows that the failed rows are no longer waiting in the
    // store. Seven documents remain: the six from before and the placeholder.
    EXPECT_TRUE(store->save());
    EXPECT_EQ(store->all<Document>().size(), 7);
}

TEST_F(RecordToolsTest, ListPeopleByComingBirthday)
{
    addPerson(1, "我");
    // The user is not listed among the relatives, so person 1 alone counts as nobody.
    EXPECT_EQ(run("list_people").text, QStringLiteral("还没有亲友信息"));
    auto noBirthday = addPerson(2, "老王");
    noBirthday->setHeightCm(175.5);
    auto soon = addPerson(3, "小满", "女儿", "王小满");
    soon->setBirthMonth(3);
    soon->setBirthDay(5);
    // Born on 5 March 2015, she turns 10 in four days. A birth year is what adds the coming age to
    // the line.
    soon->setBirthYear(2015);
    auto today = addPerson(4, "妈妈");
    today->setBirthMonth(3);
    // A birthday that falls today counts as 0 days away and does not move on to next year.
    today->setBirthDay(1);
    today->setPhone("13800000000");
    auto lunar = addPerson(5, "奶奶");
    lunar->setBirthMonth(8);
    lunar->setBirthDay(15);
    // Lunar dates are converted before the days are counted: the fifteenth of the eighth month is
    // 6 October 2025, 219 days ahead.
    lunar->setLunarBirthday(true);
    // Lunar 2025's second month has 29 days: a 30th is kept on its 29th, and the line says so.
    auto thirtieth = addPerson(6, "阿公");
    thirtieth->setBirthMonth(2);
    thirtieth->setBirthDay(30);
    thirtieth->setLunarBirthday(true);
    for (qint64 id : {20, 21, 22})
        addDocument(id, "id_card", "身份证", 3);
    // Sorted by days left, 0, 4, 27 and 219, with the person without a birthday last. The order in
    // which people were added plays no part.
    EXPECT_EQ(run("list_people").text,
              QStringLiteral("#4 妈妈 生日 3月1日，还有 0 天 电话 13800000000\n"
                             "#3 小满（女儿） 真实姓名 王小满 生日 3月5日，还有 4 天，将满 10 岁 名下证件 3 份\n"
                             "#6 阿公 生日 农历二月三十（今年是公历 3月28日，二月只有 29 天，这次的生日在廿九），还有 27 天\n"
                             "#5 奶奶 生日 农历八月十五（今年是公历 10月6日），还有 219 天\n"
                             "#2 老王 身高 175.5cm"));
}

TEST_F(RecordToolsTest, MoodAndHealthRecords)
{
    EXPECT_EQ(callLine("log_mood", {{"score", JSON::number(9)}}), QStringLiteral("记录心情：一般 "));
    // Scores are held within 1 to 5 when stored: 0 becomes 1 and 9 becomes 5. The later average
    // shows it, (1 + 5) / 2 = 3.0.
    EXPECT_EQ(run("log_mood", {{"score", JSON::number(0)}}).text, QStringLiteral("已记录心情：很低落"));
    EXPECT_EQ(run("log_mood", {{"score", JSON::number(9)}, {"note", "升职"}, {"date", "昨天"}}).text, QStringLiteral("已记录心情：很好"));
    EXPECT_EQ(run("log_mood", {{"score", JSON::number(4)}, {"date", "2025-02-29"}}).text, QStringLiteral("日期不存在：2025-02-29"));
    EXPECT_EQ(run("log_mood").text, QStringLiteral("缺少 score"));
    // A span of 0 days is raised to 1, which covers today only and leaves out yesterday's entry.
    EXPECT_EQ(run("get_mood_trend", {{"days", JSON::number(0)}}).text, QStringLiteral("最近 1 天 1 条，平均 1.0/5\n2025-03-01 很低落"));
    EXPECT_EQ(run("get_mood_trend").text, QStringLiteral("最近 14 天 2 条，平均 3.0/5\n2025-02-28 很好：升职\n2025-03-01 很低落"));

    // Commas between thousands are accepted, but a value with its unit attached is refused.
    EXPECT_EQ(run("add_health_record", {{"kind", "steps"}, {"value", "1,250"}}).text, QStringLiteral("已记录步数"));
    EXPECT_EQ(store->recentHealth(1).first()->value(), 1250);
    EXPECT_EQ(run("add_health_record", {{"kind", "weight"}, {"value", "70kg"}}).text, QStringLiteral("数值无效"));
    EXPECT_EQ(run("add_health_record", {{"value", JSON::number(1)}}).text, QStringLiteral("缺少参数 kind"));
    EXPECT_EQ(callLine("add_health_record", {{"kind", "blood_pressure"}, {"value", JSON::number(120)}, {"value2", JSON::number(80)}}),
              QStringLiteral("记录血压：120/80 mmHg"));
    // An unknown kind is still recorded, and its own word serves as the label.
    EXPECT_EQ(run("add_health_record", {{"kind", "glucose_x"}, {"value", JSON::number(5.5)}}).text, QStringLiteral("已记录glucose_x"));
}

TEST_F(RecordToolsTest, HealthSummaryGathersProfileRecordsAndMeals)
{
    EXPECT_EQ(run("get_health_summary").text, QStringLiteral("还没有健康数据"));
    // The height comes from the profile and the weight from the newest record: 65 / (1.70 × 1.70)
    // is about 22.5.
    store->setProfile("height_cm", "170");
    store->setProfile("blood_type", "O");
    const QDateTime now = QDateTime::currentDateTime();
    // One reading per day going back from now. The newest is marked as an Apple import and the
    // oldest as a Health Connect import, so the closing note shows which readings were counted.
    for (int i = 0; i < 20; ++i) {
        auto record = std::make_shared<HealthRecord>(100 + i, "heart_rate", 60 + i, std::nullopt, "次/分",
                                                     i == 19 ? "health_connect" : (i == 0 ? "apple_health" : ""), now.addDays(-i));
        store->context().insert(record);
    }
    store->context().insert(std::make_shared<HealthRecord>(200, "weight", 65, std::nullopt, "kg", "", now));
    store->context().insert(std::make_shared<Meal>(1, "面条", 400, "lunch", std::nullopt, *Day::make(2025, 3, 1), now));
    store->context().insert(std::make_shared<Meal>(2, "米饭", 350, "dinner", std::nullopt, *Day::make(2025, 3, 1), now));
    // value() gives an empty string for a missing line, so an answer that is too short fails a
    // comparison and does not read out of range.
    const QStringList lines = run("get_health_summary").text.split(u'\n');
    EXPECT_EQ(lines.value(0), QStringLiteral("身高：170"));
    EXPECT_EQ(lines.value(1), QStringLiteral("血型：O"));
    EXPECT_EQ(lines.value(2), QStringLiteral("BMI 22.5（正常）"));
    const QString heart = lines.filter(QStringLiteral("心率最近：")).value(0);
    // Fourteen readings are joined by thirteen commas.
    EXPECT_EQ(heart.count(QStringLiteral("，")), 13);
    // Only the newest 14 count; the old Health Connect import is not among them.
    EXPECT_TRUE(heart.endsWith(QStringLiteral(" 次/分（含Apple 健康导入的每日汇总）")));
    // Meals count by their stored day, which is the clock's today: 400 + 350 = 750.
    EXPECT_EQ(lines.last(), QStringLiteral("今日饮食 750 kcal：午餐 面条 400kcal，晚餐 米饭 350kcal"));
}

TEST_F(RecordToolsTest, MealsAndNotes)
{
    // A meal type outside the usual words is kept as written.
    EXPECT_EQ(run("log_meal", {{"description", "牛肉面"}, {"calories", JSON::number(500)}, {"meal_type", "宵夜"}}).text, QStringLiteral("已记录，今天累计 500 kcal"));
    EXPECT_EQ(store->all<Meal>().first()->mealType(), QStringLiteral("宵夜"));
    // Calories may arrive as text, and the total adds the day's earlier meal: 500 + 650 = 1150.
    EXPECT_EQ(run("log_meal", {{"description", "米饭"}, {"calories", "650"}}).text, QStringLiteral("已记录，今天累计 1150 kcal"));
    // With both arguments missing, the calories are asked for first.
    EXPECT_EQ(run("log_meal").text, QStringLiteral("缺少热量"));
    EXPECT_EQ(run("log_meal", {{"calories", JSON::number(1)}}).text, QStringLiteral("缺少参数 description"));
    EXPECT_EQ(run("log_meal", {{"description", "x"}, {"calories", JSON::number(1e12)}}).text, QStringLiteral("热量无效"));

    EXPECT_EQ(run("add_note", {{"title", "周会"}, {"content", "讨论预算"}, {"tags", JSON::array({"工作", " 会议", JSON::number(3)})}}).text,
              QStringLiteral("已保存笔记 #1"));
    // Each tag is trimmed, the entry that is not text is dropped, and the rest are joined into one
    // string.
    EXPECT_EQ(store->all<Note>().first()->tags(), QStringLiteral("工作, 会议"));
    EXPECT_EQ(run("add_note", {{"content", "x"}}).text, QStringLiteral("缺少参数 title"));
    // The word appears in neither title nor content, so this match comes from the tags.
    EXPECT_EQ(run("search_notes", {{"query", "工作"}}).text, QStringLiteral("#1 周会\n讨论预算"));
    EXPECT_EQ(run("search_notes", {{"query", "旅行"}}).text, QStringLiteral("没有找到相关笔记"));
    for (int i = 0; i < 12; ++i)
        run("add_note", {{"title", QStringLiteral("读书 %1").arg(i)}, {"content", QString(1000, u'书')}});
    const QString found = run("search_notes", {{"query", "读书"}}).text;
    // Twelve notes match and eight are returned, separated by blank lines. Each content is cut
    // from 1000 characters to 400.
    EXPECT_EQ(found.split(QStringLiteral("\n\n")).size(), 8);
    EXPECT_EQ(found.split(QStringLiteral("\n\n")).first().split(u'\n').last().size(), 400);
}

TEST_F(RecordToolsTest, GoalsWithStepsAndProgress)
{
    EXPECT_EQ(run("list_goals").text, QStringLiteral("没有进行中的目标"));
    EXPECT_EQ(callLine("create_goal", {{"title", "学英语"}, {"steps", JSON::array({"a", "b"})}}),
              QStringLiteral("创建目标：学英语（2 步）"));
    // A step is written as text, a bar and a due date, with spaces around either part ignored, so
    // 明天 becomes 2 March. When the text before the bar is blank, the date itself becomes the title
    // and no due date is set.
    EXPECT_EQ(run("create_goal", {{"title", "学英语"}, {"target_date", "2025-06-30"},
                                  {"steps", JSON::array({"背单词|2025-03-31", "听力练习", "|2025-04-01", "复习 | 明天", "||"})}})
                  .text,
              QStringLiteral("已创建目标 #1，共 5 步"));
    // A target that is not a date is ignored, and steps given as one string instead of a list
    // produce none.
    EXPECT_EQ(run("create_goal", {{"title", "跑步"}, {"target_date", "下周"}, {"steps", "一步"}}).text, QStringLiteral("已创建目标 #2，共 0 步"));
    // One impossible date refuses the whole goal, so no goal is left without its steps.
    EXPECT_EQ(run("create_goal", {{"title", "x"}, {"steps", JSON::array({"a|2025-13-01"})}}).text, QStringLiteral("日期不存在：2025-13-01"));
    EXPECT_EQ(store->all<Goal>().size(), 2);
    // A goal and its steps are written by a single save: two goals created, two saves.
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(run("list_goals").text,
              QStringLiteral("#1 学英语（0/4） 目标日期 2025-06-30\n"
                             "  ○ [步骤#1] 背单词 截止 2025-03-31\n  ○ [步骤#2] 听力练习\n  ○ [步骤#3] 2025-04-01\n"
                             "  ○ [步骤#4] 复习 截止 2025-03-02\n\n#2 跑步（0/0）\n"));

    for (int step = 1; step <= 3; ++step)
        run("update_goal_step", {{"step_id", JSON::number(step)}, {"done", JSON::boolean(true)}});
    // Leaving out done means the step is finished. This was the last open one, so the goal reaches
    // 4/4 and drops out of the list of active goals.
    EXPECT_EQ(run("update_goal_step", {{"step_id", "4"}}).text, QStringLiteral("已更新，进度 4/4"));
    EXPECT_FALSE(run("list_goals").text.contains(QStringLiteral("学英语")));
    // Reopening a step makes the goal active again, so it returns to the list.
    EXPECT_EQ(run("update_goal_step", {{"step_id", JSON::number(2)}, {"done", JSON::boolean(false)}}).text, QStringLiteral("已更新，进度 3/4"));
    EXPECT_TRUE(run("list_goals").text.contains(QStringLiteral("学英语（3/4）")));
    EXPECT_EQ(run("update_goal_step", {{"step_id", JSON::number(99)}}).text, QStringLiteral("步骤不存在"));
    EXPECT_EQ(callLine("update_goal_step", {{"done", JSON::boolean(false)}}), QStringLiteral("目标步骤 #? → 未完成"));
}

TEST_F(RecordToolsTest, FailedSavesOfNewRecordsLeaveNothing)
{
    // Nothing has been recorded yet, so the counter's next mood number is 1, the number taken
    // here. The goal below is blocked in the same way.
    blockNextNumber<MoodRecord>(1, 3, "", *Day::make(2025, 1, 1), QDateTime());
    EXPECT_EQ(run("log_mood", {{"score", JSON::number(5)}}).text, kSaveFailed);
    blockNextNumber<Goal>(1, "旧", "", "active", std::nullopt, QDateTime());
    EXPECT_EQ(run("create_goal", {{"title", "新"}, {"steps", JSON::array({"一"})}}).text, kSaveFailed);
    // The total counts completed saves only, so both failed attempts leave it at zero.
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(store->save());
    EXPECT_EQ(store->all<MoodRecord>().size(), 1);
    // The step was created together with the goal that failed, so it must be gone as well.
    EXPECT_EQ(store->all<GoalStep>().size(), 0);
}
