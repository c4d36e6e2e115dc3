/*
 * Covers the diet screen from its calculations up to the loaded QML. The fixture links a local
 * fake LLM server through a real OpenAIClient to the questions object, so estimates take the whole
 * request path with replies queued by the test. Meals and the calorie target live in the store,
 * and the models pick up changes once they are saved. The later tests drive the scene with clicks
 * and require that loading and using it raises no warnings.
 */
#include "RecordFixture.h"

#include "OneShotQuestions.h"
#include "DietScreenModel.h"
#include "Eventually.h"
#include "FakeLLMServer.h"
#include "HealthRecord.h"
#include "LocalImage.h"
#include "Meal.h"
#include "OpenAIClient.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// Members are destroyed in reverse order, so the questions object and its client go before the
// network manager the client points to, and that goes before the server.
class DietTest : public RecordTest
{
protected:
    DietTest()
    {
        // Fatal assertions cannot be used in a constructor because they return from the function,
        // hence EXPECT here.
        EXPECT_TRUE(server.start());
        LLMConfig config{server.baseURL(), QStringLiteral("sk-test"), QStringLiteral("test-model"), QStringLiteral("测试服务")};
        auto client = std::make_shared<OpenAIClient>(&network, OpenAIClient::fixedConfig(config));
        questions = std::make_unique<OneShotQuestions>(client, client);
    }
    // Adds the questions client, an API key and consent to the basic environment. Tests that need
    // no estimate use environment() directly.
    RecordDeps dietEnvironment()
    {
        RecordDeps env = environment();
        env.questions = questions.get();
        env.hasApiKey = [] { return true; };
        env.aiConsent = [] { return true; };
        return env;
    }
    // Inserts a meal without saving it. The id is added to the timestamp in seconds, so on the
    // same day a higher id is the later meal, which decides the order in the lists. A negative
    // daysAgo puts the meal in the future.
    std::shared_ptr<Meal> meal(qint64 id, int daysAgo, int calories, const QString &desc = QStringLiteral("面"),
                               const std::optional<QString> &image = std::nullopt)
    {
        const Day day = Day::fromLocal(clock).adding(-daysAgo);
        auto record = insert(std::make_shared<Meal>(id, desc, calories, QStringLiteral("lunch"), image, day,
                                                    clock.addSecs(-daysAgo * 86400 + id)));
        record->setUid(QStringLiteral("meal-%1").arg(id));
        return record;
    }
    // Queues one assistant message as the server's answer. Call it before starting the estimate
    // that is to receive it.
    void reply(const std::string &content)
    {
        server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", content}}));
    }

    FakeLLMServer server;
    QNetworkAccessManager network;
    std::unique_ptr<OneShotQuestions> questions;
};

TEST_F(DietTest, AutomaticTarget)
{
    auto weight = std::make_shared<HealthRecord>(1, QStringLiteral("weight"), 65, std::nullopt, QStringLiteral("kg"),
                                                 QString(), clock);
    const QList<std::shared_ptr<HealthRecord>> weights{weight};
    const Day day = *Day::make(2025, 6, 1);
    auto profile = [](const char *height, const char *year, const char *sex) {
        return QHash<QString, QString>{{QStringLiteral("height_cm"), QString::fromUtf8(height)},
                                       {QStringLiteral("birth_year"), QString::fromUtf8(year)},
                                       {QStringLiteral("sex"), QString::fromUtf8(sex)}};
    };
    const struct
    {
        QHash<QString, QString> profile;
        bool weighed;
        std::optional<qint64> target;
    } cases[] = {
        {profile("170", "1990", "男"), true, 2121},
        {profile("170", "1990", "女"), true, 1893},
        {profile("170", "1990", "男性"), true, 2121},
        {profile("170", "1990", "male"), true, 1893},
        {profile("170cm", "1990", "男"), true, 2000},
        {profile("170", "1990x", "男"), true, 2000},
        {profile("170", "1990", "男"), false, 2000},
        {{}, true, 2000},
        {profile("1e308", "1990", "男"), true, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DietScreenModel::autoTarget(c.profile, c.weighed ? weights : QList<std::shared_ptr<HealthRecord>>(), day),
                  c.target)
            << c.profile.value("height_cm").toStdString() << c.profile.value("sex").toStdString();
}

TEST_F(DietTest, TodayRecentDaysAndTarget)
{
    // Meals 1 and 2 are today's and add up to 1500. Meals 3 and 4 share yesterday, meal 5 lies on
    // the last day the recent list covers, meal 6 is one day too old, and meal 7 is tomorrow's and
    // counts nowhere.
    meal(1, 0, 600);
    meal(2, 0, 900, QStringLiteral("饭"));
    meal(3, 1, 300, QStringLiteral("早"));
    meal(4, 1, 200, QStringLiteral("晚"));
    meal(5, 7, 100);
    meal(6, 8, 100);
    meal(7, -1, 100);
    store->setProfile(QStringLiteral("calorie_target"), QStringLiteral("1200"));
    ASSERT_TRUE(store->save());
    DietScreenModel model(dietEnvironment());
    EXPECT_EQ(model.totalText(), QStringLiteral("1500"));
    // Eating 1500 against a target of 1200 leaves 0, not −300, and the fraction stops at 1.0; the
    // excess shows in over().
    EXPECT_EQ(model.remainingText(), QStringLiteral("0"));
    EXPECT_EQ(model.remainingLabel(), QStringLiteral("还可摄入 · 目标 1200"));
    EXPECT_TRUE(model.over());
    EXPECT_DOUBLE_EQ(model.fraction(), 1.0);
    ASSERT_EQ(model.todayMeals().size(), 2);
    EXPECT_EQ(model.todayMeals().first().toMap().value("title").toString(), QStringLiteral("饭"));
    ASSERT_EQ(model.recentDays().size(), 2);
    const QVariantMap yesterday = model.recentDays().first().toMap();
    // The later meal comes first: meal 4 has a timestamp one second after meal 3.
    EXPECT_EQ(yesterday.value("subtitle").toString(), QStringLiteral("晚、早"));
    EXPECT_EQ(yesterday.value("trailing").toString(), QStringLiteral("500 kcal"));
    EXPECT_EQ(yesterday.value("title").toString(), QStringLiteral("3月9日"));
    EXPECT_EQ(model.recentDays().last().toMap().value("title").toString(), QStringLiteral("3月3日"));

    // Equal to the target is not over; stored targets that do not read fall back to the estimate.
    store->setProfile(QStringLiteral("calorie_target"), QStringLiteral("1500"));
    ASSERT_TRUE(store->save());
    EXPECT_FALSE(model.over());
    for (const QString &unreadable : {QStringLiteral("18 00"), QStringLiteral("abc"), QStringLiteral("1e3")}) {
        store->setProfile(QStringLiteral("calorie_target"), unreadable);
        ASSERT_TRUE(store->save());
        // The profile has no height or birth year, so the estimate is the default of 2000.
        EXPECT_EQ(model.target(), 2000) << unreadable.toStdString();
    }
    // Zero reads as a number and is kept as the target instead of falling back; the progress then
    // counts as full.
    store->setProfile(QStringLiteral("calorie_target"), QStringLiteral("0"));
    ASSERT_TRUE(store->save());
    EXPECT_EQ(model.target(), 0);
    EXPECT_DOUBLE_EQ(model.fraction(), 1.0);
}

TEST_F(DietTest, MealTypeByHourAndCaloriesReading)
{
    const struct
    {
        int hour, minute;
        // The cases sit on the edges of the meal times: breakfast starts at 5:00 and ends before
        // 10:00, dinner still holds at 20:59, and the gaps between meals and the night count as
        // snacks.
        const char *type;
    } hours[] = {{5, 0, "breakfast"}, {9, 59, "breakfast"}, {10, 0, "lunch"}, {15, 30, "snack"},
                 {16, 30, "snack"},   {20, 59, "dinner"},   {21, 0, "snack"}, {4, 59, "snack"}};
    for (const auto &h : hours)
        EXPECT_EQ(AddMealSheetModel::defaultMealType(QDateTime(QDate(2025, 3, 10), QTime(h.hour, h.minute))),
                  QString::fromLatin1(h.type))
            << h.hour;
    const struct
    {
        const char *text;
        // The whole text must be an integer that fits an int: spaces are not trimmed, and
        // 4294967296 gives nothing rather than wrapping to 0. A sign is accepted, so a caller can
        // receive a negative value.
        std::optional<int> value;
    } cals[] = {{"", std::nullopt},     {" 300", std::nullopt}, {"300 ", std::nullopt}, {"12.5", std::nullopt},
                {"3五", std::nullopt},  {"+300", 300},          {"-5", -5},             {"4294967296", std::nullopt},
                {"1e20", std::nullopt}, {"0", 0}};
    for (const auto &c : cals)
        EXPECT_EQ(AddMealSheetModel::readCalories(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST_F(DietTest, AddMealSheetSavesAndEstimates)
{
    DietScreenModel model(dietEnvironment());
    model.setAdding(true);
    AddMealSheetModel *sheet = model.addSheet();
    EXPECT_EQ(sheet->type(), QStringLiteral("lunch")); // 10:00
    EXPECT_FALSE(sheet->canSave());
    EXPECT_FALSE(sheet->canEstimate());
    sheet->setDesc(QStringLiteral("牛肉面"));

    // An impossible estimate changes nothing.
    reply(R"({"description":"面","calories":1e20})");
    sheet->startEstimate();
    ASSERT_EVENTUALLY(!sheet->busy());
    EXPECT_EQ(sheet->desc(), QStringLiteral("牛肉面"));
    EXPECT_TRUE(sheet->cal().isEmpty());
    ASSERT_EQ(toasts.shown.size(), 1);
    EXPECT_TRUE(toasts.last().contains(QStringLiteral("未能识别食物"))) << toasts.last().toStdString();

    // A negative value also leaves the calories empty, but it is reported as a failed estimate
    // instead of unrecognised food.
    reply(R"({"description":"面","calories":-300})");
    sheet->startEstimate();
    ASSERT_EVENTUALLY(!sheet->busy());
    EXPECT_TRUE(sheet->cal().isEmpty());
    EXPECT_EQ(toasts.shown.size(), 2);
    EXPECT_TRUE(toasts.last().startsWith(QStringLiteral("估算失败："))) << toasts.last().toStdString();

    reply(R"({"description":"牛肉面一碗","calories":650,"advice":"多吃蔬菜"})");
    sheet->startEstimate();
    // The sheet is busy as soon as startEstimate() returns; the results can be read once that
    // ends.
    EXPECT_TRUE(sheet->busy());
    ASSERT_EVENTUALLY(!sheet->busy());
    EXPECT_EQ(sheet->desc(), QStringLiteral("牛肉面一碗"));
    EXPECT_EQ(sheet->cal(), QStringLiteral("650"));
    EXPECT_EQ(sheet->advice(), QStringLiteral("多吃蔬菜"));

    sheet->setDesc(QString());
    sheet->save();
    EXPECT_FALSE(model.adding());
    const auto meals = store->all<Meal>();
    ASSERT_EQ(meals.size(), 1);
    EXPECT_EQ(meals.first()->desc(), QStringLiteral("一餐"));
    EXPECT_EQ(meals.first()->calories(), 650);
    EXPECT_EQ(meals.first()->date(), Day::fromLocal(clock).dayNumber());
    EXPECT_EQ(model.totalText(), QStringLiteral("650"));
}

TEST_F(DietTest, TargetSheetAndDeletingMeals)
{
    DietScreenModel model(dietEnvironment());
    model.setEditingTarget(true);
    CalorieTargetSheetModel *sheet = model.targetSheet();
    EXPECT_EQ(sheet->placeholder(), QStringLiteral("2000"));
    // setText() keeps only the digits, so separators and units may be typed along with the number;
    // text without digits leaves the field empty.
    sheet->setText(QStringLiteral("1,800 kcal"));
    EXPECT_EQ(sheet->text(), QStringLiteral("1800"));
    sheet->setText(QStringLiteral("abc"));
    EXPECT_TRUE(sheet->text().isEmpty());
    sheet->setText(QStringLiteral("1800"));
    sheet->save();
    EXPECT_FALSE(model.editingTarget());
    EXPECT_EQ(store->profileValues().value(QStringLiteral("calorie_target")), QStringLiteral("1800"));
    EXPECT_EQ(model.target(), 1800);
    model.setEditingTarget(true);
    // Opening the editor again fills the same sheet from the stored target.
    EXPECT_EQ(sheet->text(), QStringLiteral("1800"));
    sheet->setText(QStringLiteral("900"));
    // Going back to the automatic target ignores the 900 still in the field and removes the stored
    // value altogether, so target() returns to the estimate.
    sheet->restoreAuto();
    EXPECT_FALSE(store->profileValues().contains(QStringLiteral("calorie_target")));
    EXPECT_EQ(model.target(), 2000);

    const QDir images(LocalImage::directory());
    for (const char *name : {"own.jpg", "shared.jpg"}) {
        QFile file(images.filePath(QString::fromLatin1(name)));
        // Empty files are enough, since the test looks only at whether they exist. Each one is
        // closed when file goes out of scope.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    meal(1, 0, 500, QStringLiteral("a"), QStringLiteral("own.jpg"));
    meal(2, 0, 500, QStringLiteral("b"), QStringLiteral("shared.jpg"));
    meal(3, 1, 500, QStringLiteral("c"), QStringLiteral("shared.jpg"));
    ASSERT_TRUE(store->save());
    // Deleting a meal also deletes its photo unless another meal uses it: shared.jpg must outlive
    // meal 2 because yesterday's meal 3 refers to it.
    model.deleteMeal(1);
    model.deleteMeal(2);
    EXPECT_EQ(model.totalText(), QStringLiteral("0"));
    EXPECT_FALSE(images.exists(QStringLiteral("own.jpg")));
    EXPECT_TRUE(images.exists(QStringLiteral("shared.jpg")));
}

TEST_F(DietTest, ATargetThatCouldNotBeSavedIsNotWrittenByTheNextSave)
{
    struct Case
    {
        std::optional<QString> stored;
        QString typed; // empty: back to the automatic target
    } cases[] = {{QStringLiteral("1500"), QStringLiteral("1800")}, {std::nullopt, QStringLiteral("1800")}, {QStringLiteral("1500"), QString()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("none")).toStdString() + " → " + c.typed.toStdString());
        // Setting an empty value stands for having no target: the contains() check further down
        // expects the key to be absent in that case.
        store->setProfile(QStringLiteral("calorie_target"), c.stored.value_or(QString()));
        ASSERT_TRUE(store->save());
        meal(1, 0, 500);
        ASSERT_TRUE(store->save());
        // A record that cannot be written waits in the store: the next save fails.
        auto clash = meal(1, 1, 300);
        DietScreenModel model(dietEnvironment());
        model.setEditingTarget(true);
        if (c.typed.isEmpty()) {
            model.targetSheet()->restoreAuto();
        } else {
            model.targetSheet()->setText(c.typed);
            model.targetSheet()->save();
        }
        // After the failed save the editor stays open, so the entry can be tried again.
        EXPECT_TRUE(model.editingTarget());
        EXPECT_EQ(toasts.last(), QStringLiteral("保存失败：数据暂时无法写入，请稍后再试"));
        // With the clash out of the way the next save succeeds. It would also write a target left
        // pending by the failed attempt, so the old value must already be back by now.
        store->context().remove(clash);
        ASSERT_TRUE(store->save());
        EXPECT_EQ(store->profileValues().value(QStringLiteral("calorie_target")), c.stored.value_or(QString()));
        // value() gives an empty string for a missing key as well, so contains() is needed to tell
        // no target from an empty one.
        EXPECT_EQ(store->profileValues().contains(QStringLiteral("calorie_target")), c.stored.has_value());
        // Frees id 1 for the next round, which inserts it again.
        store->context().remove(store->first<Meal>(Meal::q(Meal::f_id) == 1));
        ASSERT_TRUE(store->save());
    }
}

TEST_F(DietTest, ScreenAndSheetsLoadWithoutWarnings)
{
    meal(1, 0, 600);
    meal(2, 2, 300);
    meal(3, 0, 200);
    meal(4, 0, 100);
    ASSERT_TRUE(store->save());
    // Declared ahead of the scenes, whose blocks end before the final check, so warnings raised
    // while a scene is torn down are caught too.
    WarningCollector warnings;
    {
        // Uses the basic environment, without the questions client set up by the fixture; the
        // screen has to load in that state as well.
        DietScreenModel empty(environment());
        auto scene = load(QStringLiteral("DietScreen"), &empty);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
    }
    DietScreenModel model(dietEnvironment());
    {
        auto scene = load(QStringLiteral("DietScreen"), &model);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        EXPECT_TRUE(scene->find(QStringLiteral("meal-row-1")));
        // Today's meals share one menu: the row right-clicked is the one deleted.
        ASSERT_TRUE(scene->click(QStringLiteral("meal-row-3"), Qt::RightButton));
        ASSERT_EVENTUALLY(scene->shown(QStringLiteral("meal-delete")));
        scene->click(QStringLiteral("meal-delete"));
        ASSERT_EVENTUALLY(!scene->find(QStringLiteral("meal-row-3")));
        EXPECT_TRUE(scene->find(QStringLiteral("meal-row-1")));
        EXPECT_TRUE(scene->find(QStringLiteral("meal-row-4")));
        model.setAdding(true);
        scene->settle();
        EXPECT_TRUE(scene->find(QStringLiteral("meal-estimate")));
        model.setAdding(false);
        model.setEditingTarget(true);
        scene->settle();
        EXPECT_TRUE(scene->find(QStringLiteral("calorie-target-auto")));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// The photo button asks again after every way the picker closed (cancelled, or a photo taken
// from the clipboard), and each photo picked shows.
TEST_F(DietTest, EveryPhotoPickedInTheMealSheetShows)
{
    WarningCollector warnings;
    DietScreenModel model(environment());
    {
        auto scene = load(QStringLiteral("DietScreen"), &model);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        model.setAdding(true);
        AddMealSheetModel *sheet = model.addSheet();
        // Clicks the photo button and waits up to two seconds for the source sheet. It returns a
        // bool so that the caller can make the failure fatal.
        const auto ask = [&] {
            EXPECT_TRUE(scene->click(QStringLiteral("meal-pick-photo")));
            return QTest::qWaitFor([&] { return scene->shown(QStringLiteral("image-source-sheet")); }, 2000);
        };
        ASSERT_EVENTUALLY(scene->shown(QStringLiteral("meal-pick-photo")));
        ASSERT_TRUE(ask());
        ASSERT_TRUE(scene->click(QStringLiteral("image-source-cancel")));
        ASSERT_EVENTUALLY(!scene->shown(QStringLiteral("image-source-sheet")));
        QString before;
        for (const Qt::GlobalColor colour : {Qt::darkGreen, Qt::darkRed}) {
            QImage picture(16, 12, QImage::Format_RGB32);
            picture.fill(colour);
            // The picture goes onto the clipboard before the sheet is opened, which then offers to
            // paste it.
            QGuiApplication::clipboard()->setImage(picture);
            ASSERT_TRUE(ask()) << "asked again after the picker closed";
            ASSERT_EVENTUALLY(scene->shown(QStringLiteral("image-source-paste")));
            ASSERT_TRUE(scene->click(QStringLiteral("image-source-paste")));
            // Comparing with the previous name makes the second round wait for its own photo, as
            // the first one's name is still set when it begins.
            ASSERT_EVENTUALLY(!sheet->imageName().isEmpty() && sheet->imageName() != before);
            before = sheet->imageName();
            ASSERT_EVENTUALLY(scene->shown(QStringLiteral("meal-photo")));
            EXPECT_EQ(scene->find(QStringLiteral("meal-photo"))->property("name").toString(), before);
            // Wait for the sheet to close, or the next round could take the one still closing for
            // a newly opened one.
            ASSERT_EVENTUALLY(!scene->shown(QStringLiteral("image-source-sheet")));
        }
    }
    // The clipboard is shared by the whole application, so the picture must not be left for other
    // tests.
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
