/*
 * Tests how health records become texts, sections, charts and a BMI, and how the screen shows
 * them. Records go into the store through record() or insert(), are saved, and are then grouped by
 * kind in a HealthScreenModel, which the tests read directly or through a loaded scene. Kinds can
 * arrive in steps: from the newest records, from a further look for older kinds, and page by page
 * as the window scrolls. The tests therefore differ in when they look: at once where a section
 * must already be there, after a wait where it comes later.
 */
#include "RecordFixture.h"

#include "Eventually.h"
#include "HealthRecord.h"
#include "HealthScreenModel.h"
#include "HealthTexts.h"

#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

class HealthTest : public RecordTest
{
protected:
    // Inserts a record without saving it; the caller saves. The time is counted back from the
    // fixture's clock, so a larger minutesAgo means an older record and the default of 0 is the
    // newest. The unit is left empty.
    void record(qint64 id, const QString &kind, double value, std::optional<double> value2 = std::nullopt,
                const QString &note = QString(), int minutesAgo = 0)
    {
        insert(std::make_shared<HealthRecord>(id, kind, value, value2, QString(), note, clock.addSecs(-60 * minutesAgo)));
    }
    // The kinds of the sections shown, in order.
    static QStringList keys(const HealthScreenModel &model)
    {
        QStringList out;
        for (const QVariant &section : model.sections())
            out << section.toMap().value("key").toString();
        return out;
    }
};

TEST(HealthTexts, NumbersAndSources)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    // Whole numbers are written without decimals, others with one. The choice is made before
    // rounding: 9.96 becomes "10.0", not "10". Negative zero loses its sign as a whole number, but
    // -0.04 rounds to "-0.0". Infinite values and ones as large as 1e300 give a dash.
    const struct
    {
        double value;
        QString text;
    } cases[] = {
        {72.0, "72"}, {-3.0, "-3"}, {0.0, "0"}, {-0.0, "0"}, {72.5, "72.5"}, {9.96, "10.0"},
        {0.04, "0.0"}, {-0.04, "-0.0"}, {70.26, "70.3"}, {1e300, "—"}, {std::numeric_limits<double>::infinity(), "—"},
        {-std::numeric_limits<double>::infinity(), "—"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(healthNumberText(c.value), c.text);
    }
    EXPECT_EQ(healthSourceLabel(QStringLiteral("apple_health")), QStringLiteral("来自 Apple 健康"));
    EXPECT_EQ(healthSourceLabel(QStringLiteral("health_connect")), QStringLiteral("来自 Health Connect"));
    // Source names match exactly: with a leading space or other capitals the text is shown as it
    // stands.
    EXPECT_EQ(healthSourceLabel(QStringLiteral(" apple_health")), QStringLiteral(" apple_health"));
    EXPECT_EQ(healthSourceLabel(QStringLiteral("Apple_Health")), QStringLiteral("Apple_Health"));
}

TEST(HealthBmi, CategoriesAndBadHeights)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    ASSERT_TRUE(HealthScreenModel::bmi(70, QStringLiteral("175")));
    // The height is in centimetres: 70 / (1.75 * 1.75) is 22.857, shown as 22.9.
    EXPECT_EQ(QString::number(*HealthScreenModel::bmi(70, QStringLiteral("175")), 'f', 1), QStringLiteral("22.9"));
    // Heights that give no BMI: not a number, zero, negative, with a leading space, or infinite.
    // 1e308 is a valid double, but its square overflows even after conversion to metres.
    for (const char *height : {"", "abc", "0", "-170", " 175", "1e308", "inf"})
        EXPECT_FALSE(HealthScreenModel::bmi(70, QString::fromUtf8(height))) << height;
    EXPECT_FALSE(HealthScreenModel::bmi(std::nullopt, QStringLiteral("175")));
    // A limit belongs to the category above it: 18.4 is still 偏瘦 and 18.5 is already 正常, and
    // likewise 24 and 28 open the next two.
    EXPECT_EQ(HealthScreenModel::bmiCategory(18.4), QStringLiteral("偏瘦"));
    EXPECT_EQ(HealthScreenModel::bmiCategory(18.5), QStringLiteral("正常"));
    EXPECT_EQ(HealthScreenModel::bmiCategory(24), QStringLiteral("超重"));
    EXPECT_EQ(HealthScreenModel::bmiCategory(28), QStringLiteral("肥胖"));
}

TEST_F(HealthTest, SectionsChartTheNewestTwentyAndListFive)
{
    // Values and times rise together: record 1 is 61 from 24 minutes ago and record 25 is 85 from
    // now. The newest weight is therefore 85.
    for (int i = 1; i <= 25; ++i)
        record(i, QStringLiteral("weight"), 60 + i, std::nullopt, QString(), 25 - i);
    record(30, QStringLiteral("blood_pressure"), 120, 80, QStringLiteral("apple_health"));
    // A kind the screen does not know. It gets no section, so two are expected from three kinds.
    record(31, QStringLiteral("mystery"), 1);
    store->setProfile(QStringLiteral("height_cm"), QStringLiteral("175"));
    store->setProfile(QStringLiteral("allergies"), QStringLiteral("花粉"));
    ASSERT_TRUE(store->save());
    HealthScreenModel model(environment());
    EXPECT_EQ(model.weightValue(), QStringLiteral("85"));
    // 85 / (1.75 * 1.75) is about 27.8, between the limits 24 and 28.
    EXPECT_EQ(model.bmiLabel(), QStringLiteral("BMI · 超重"));
    EXPECT_EQ(model.profileLines(), QStringList{QStringLiteral("过敏：花粉")});
    ASSERT_EQ(model.sections().size(), 2);
    const QVariantMap weight = model.sections().first().toMap();
    const QVariantList chart = weight.value("chart").toList();
    ASSERT_EQ(chart.size(), HealthScreenModel::chartLimit);
    // The chart runs from old to new over the newest twenty of the 25 weights: records 6 to 25, so
    // 66 to 85.
    EXPECT_DOUBLE_EQ(chart.first().toDouble(), 66);
    EXPECT_DOUBLE_EQ(chart.last().toDouble(), 85);
    EXPECT_EQ(weight.value("rows").toList().size(), HealthScreenModel::rowLimit);
    const QVariantMap pressure = model.sections().last().toMap();
    EXPECT_TRUE(pressure.value("chart").toList().isEmpty());
    // The record's note was apple_health, and it comes out as a source label after the two values.
    EXPECT_EQ(pressure.value("rows").toList().first().toMap().value("text").toString(),
              QStringLiteral("120/80 · 来自 Apple 健康"));

    // Takes the record's id. With its only record gone, the section goes too.
    model.remove(30);
    EXPECT_EQ(model.sections().size(), 1);
}

// A kind measured only long ago, behind hundreds of newer records of others, still has its
// section; a record changed to another kind and not saved yet ends the look for kinds too.
TEST_F(HealthTest, AKindMeasuredOnlyLongAgoKeepsItsSection)
{
    for (int i = 1; i <= 300; ++i)
        record(i, QStringLiteral("weight"), 70, std::nullopt, QString(), i);
    // Older than the 300 weights, which reach back only 300 minutes, so a look at the newest
    // records alone could miss this kind.
    const auto sleep = insert(std::make_shared<HealthRecord>(400, QStringLiteral("sleep"), 7.5, std::nullopt, QString(),
                                                             QString(), clock.addDays(-100)));
    ASSERT_TRUE(store->save());
    {
        HealthScreenModel model(environment());
        EXPECT_EQ(keys(model), (QStringList{QStringLiteral("weight"), QStringLiteral("sleep")}));
        EXPECT_EQ(model.sections().last().toMap().value("value").toString(), QStringLiteral("7.5"));
    }

    // Holding saves keeps the changed kind in memory while the stored row still says sleep. A new
    // model built in this state shows neither sleep nor steps.
    store->context().holdSaves();
    sleep->setKind(QStringLiteral("steps"));
    HealthScreenModel held(environment());
    EXPECT_EQ(keys(held), QStringList{QStringLiteral("weight")});
    // Ends the hold before the test is over, so it does not reach into the fixture's teardown.
    store->context().releaseSaves();
}

// Over a store in a file the look for kinds behind the newest records runs on a worker: the
// section of a kind measured only long ago comes when it has looked, and stays on a reload.
TEST_F(HealthTest, AKindMeasuredOnlyLongAgoInAFileComesFromTheWorker)
{
    QTemporaryDir dir;
    QString why;
    // Replaces the fixture's store before the first record is inserted and before environment() is
    // called, so the records and the model use the file.
    store = DataStore::open(dir.filePath(QStringLiteral("store.sqlite")), &why);
    ASSERT_TRUE(store) << why.toStdString();
    for (int i = 1; i <= 300; ++i)
        record(i, QStringLiteral("weight"), 70, std::nullopt, QString(), i);
    insert(std::make_shared<HealthRecord>(400, QStringLiteral("sleep"), 7.5, std::nullopt, QString(), QString(),
                                          clock.addDays(-100)));
    ASSERT_TRUE(store->save());
    HealthScreenModel model(environment());
    // The weights are there at once; only the older kind has to be waited for.
    EXPECT_FALSE(model.empty());
    const auto sleepShown = [&model] {
        return model.sections().size() == 2
               && model.sections().last().toMap().value("key").toString() == QStringLiteral("sleep");
    };
    ASSERT_EVENTUALLY(sleepShown());
    record(301, QStringLiteral("weight"), 71);
    ASSERT_TRUE(store->save());
    // Checked without waiting: the sleep section must stay through the reload that the new weight
    // causes, not vanish until a worker has looked again.
    EXPECT_TRUE(sleepShown());
}

TEST_F(HealthTest, OnlyUnknownKindsIsNotEmptyAndNoRecordsShowDashes)
{
    {
        HealthScreenModel none(environment());
        // empty() is about records, not sections. With none it is true and the values are dashes;
        // one record of an unknown kind makes it false, though there is still no section to show.
        EXPECT_TRUE(none.empty());
        EXPECT_EQ(none.bmiValue(), QStringLiteral("—"));
        EXPECT_EQ(none.bmiLabel(), QStringLiteral("BMI（需身高与体重）"));
        EXPECT_EQ(none.weightValue(), QStringLiteral("—"));
    }
    record(1, QStringLiteral("mystery"), 1);
    ASSERT_TRUE(store->save());
    HealthScreenModel model(environment());
    EXPECT_FALSE(model.empty());
    EXPECT_TRUE(model.sections().isEmpty());
}

TEST_F(HealthTest, SavingKeepsTheSecondValueOnlyForBloodPressure)
{
    HealthScreenModel model(environment());
    model.setAdding(true);
    model.setKind(QStringLiteral("blood_pressure"));
    // Entered for blood pressure and left over when the kind changes to weight. The saved weight
    // must not carry this 80.
    model.setV2(QStringLiteral("80"));
    model.setKind(QStringLiteral("weight"));
    // Texts that block saving. " 70" is refused for its leading space, and 1e300 and nan although
    // they can be read as doubles.
    for (const char *text : {"", "abc", " 70", "1e300", "nan"}) {
        model.setV1(QString::fromUtf8(text));
        EXPECT_FALSE(model.canSave()) << text;
    }
    model.setV1(QStringLiteral("70.5"));
    model.save();
    // Saving closes the sheet and empties both values but keeps the kind for the next entry.
    EXPECT_FALSE(model.adding());
    EXPECT_TRUE(model.v1().isEmpty());
    EXPECT_TRUE(model.v2().isEmpty());
    EXPECT_EQ(model.kind(), QStringLiteral("weight"));
    const auto saved = store->first<HealthRecord>(HealthRecord::q(HealthRecord::f_kind) == QStringLiteral("weight"));
    ASSERT_TRUE(saved);
    EXPECT_DOUBLE_EQ(saved->value(), 70.5);
    EXPECT_FALSE(saved->value2());
    // Nobody typed a unit; the model fills in kg for a weight.
    EXPECT_EQ(saved->unit(), QStringLiteral("kg"));

    model.setKind(QStringLiteral("blood_pressure"));
    model.setV1(QStringLiteral("120"));
    // An unreadable second value does not block saving: the record is stored with 120 alone.
    model.setV2(QStringLiteral("x"));
    model.save();
    const auto pressure =
        store->first<HealthRecord>(HealthRecord::q(HealthRecord::f_kind) == QStringLiteral("blood_pressure"));
    ASSERT_TRUE(pressure);
    EXPECT_FALSE(pressure->value2());

    model.askForReview();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("结合我的健康档案")));
}

TEST_F(HealthTest, ScreenAndSheetLoadWithoutWarnings)
{
    record(1, QStringLiteral("weight"), 70);
    record(2, QStringLiteral("weight"), 71, std::nullopt, QString(), 60);
    // A third row of another kind, to show that deleting row 2 leaves the other section untouched.
    record(3, QStringLiteral("blood_pressure"), 120, 80);
    ASSERT_TRUE(store->save());
    WarningCollector warnings;
    HealthScreenModel model(environment());
    {
        auto scene = load(QStringLiteral("HealthScreen"), &model);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        EXPECT_TRUE(scene->find(QStringLiteral("health-section-weight")));
        // The rows share one menu: the row right-clicked is the one deleted.
        ASSERT_TRUE(scene->click(QStringLiteral("health-row-2"), Qt::RightButton));
        // The menu opens some time after the click, so its entry is waited for before it is
        // clicked.
        ASSERT_EVENTUALLY(scene->shown(QStringLiteral("health-row-delete")));
        scene->click(QStringLiteral("health-row-delete"));
        ASSERT_EVENTUALLY(!scene->find(QStringLiteral("health-row-2")));
        EXPECT_TRUE(scene->find(QStringLiteral("health-row-1")));
        EXPECT_TRUE(scene->find(QStringLiteral("health-row-3")));
        model.setAdding(true);
        scene->settle();
        EXPECT_TRUE(scene->find(QStringLiteral("health-save")));
        // Changes the kind while the sheet is open, so warnings from that change are collected
        // too.
        model.setKind(QStringLiteral("blood_pressure"));
        scene->settle();
        model.setAdding(false);
        scene->settle();
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// Sections below the window are made as it scrolls towards them; the weight heads the screen
// from the first page, and a window with room asks for the rest at once.
TEST_F(HealthTest, SectionsBelowTheWindowComeAsItScrolls)
{
    const QStringList kinds{QStringLiteral("weight"), QStringLiteral("blood_pressure"), QStringLiteral("heart_rate"),
                            QStringLiteral("sleep"), QStringLiteral("steps")};
    // Ids run from 1 to 40 over five kinds with eight records each. Here the values rise with age:
    // i = 0 is the newest, so the weight shown is 60, not 67.
    qint64 id = 0;
    for (const QString &kind : kinds)
        for (int i = 0; i < 8; ++i)
            record(++id, kind, 60 + i, kind == u"blood_pressure" ? std::optional<double>(80) : std::nullopt, QString(), i);
    ASSERT_TRUE(store->save());
    WarningCollector warnings;
    {
        HealthScreenModel model(environment());
        EXPECT_EQ(keys(model), kinds.mid(0, HealthScreenModel::sectionsPerPage));
        EXPECT_TRUE(model.hasMore());
        EXPECT_EQ(model.weightValue(), QStringLiteral("60"));
        auto scene = load(QStringLiteral("HealthScreen"), &model, QSize(700, 800));
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        scene->settle(20);
        // Loading alone must not bring the next page: at a height of 800 the first one is enough
        // until the user scrolls.
        EXPECT_EQ(model.sections().size(), HealthScreenModel::sectionsPerPage);
        QObject *flick = scene->findObject(QStringLiteral("health-list"));
        ASSERT_TRUE(flick);
        // Each pass moves the end of the content to the lower edge of the window: with a
        // contentHeight of 2000, contentY becomes 1200. The height is read again each time because
        // new sections extend it. The limit of four passes ends the loop if further pages never
        // come.
        for (int pass = 0; pass < 4 && model.hasMore(); ++pass) {
            flick->setProperty("contentY", flick->property("contentHeight").toReal() - 800);
            scene->settle(20);
        }
        EXPECT_EQ(keys(model), kinds);
        EXPECT_FALSE(model.hasMore());
        EXPECT_TRUE(scene->find(QStringLiteral("health-section-steps")));
    }
    {
        HealthScreenModel tall(environment());
        // Tall enough to have room below the first page, so the remaining sections must come
        // without scrolling.
        auto scene = load(QStringLiteral("HealthScreen"), &tall, QSize(700, 4000));
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        scene->settle(50);
        EXPECT_EQ(keys(tall), kinds);
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// The sheet's kinds wrap over lines inside its width: none is cut at the edge ("其他").
TEST_F(HealthTest, EveryKindOfTheSheetIsInSight)
{
    HealthScreenModel model(environment());
    auto scene = load(QStringLiteral("HealthScreen"), &model);
    ASSERT_TRUE(scene->root) << scene->errors.toStdString();
    model.setAdding(true);
    scene->settle();
    QQuickItem *kinds = scene->find(QStringLiteral("health-kinds"));
    ASSERT_TRUE(kinds);
    const QRectF area = kinds->mapRectToScene(QRectF(0, 0, kinds->width(), kinds->height()));
    QList<QQuickItem *> chips;
    // A std::function, because the lambda has to call itself. It walks down the item tree and
    // takes an item with a selected property and a text for a chip. It does not look inside a
    // chip, so one with similar children is counted once.
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        for (QQuickItem *child : item->childItems()) {
            if (child->metaObject()->indexOfProperty("selected") >= 0 && child->property("text").isValid())
                chips << child;
            else
                collect(child);
        }
    };
    collect(kinds);
    // Comes before the check of the edges: a chip that was not found would otherwise go unnoticed.
    ASSERT_EQ(chips.size(), model.kinds().size());
    for (QQuickItem *chip : std::as_const(chips)) {
        SCOPED_TRACE(chip->property("text").toString().toStdString());
        const QRectF rect = chip->mapRectToScene(QRectF(0, 0, chip->width(), chip->height()));
        // Only left and right are compared, since the chips wrap downwards and would be cut at the
        // sides. Half a pixel allows for rounding.
        EXPECT_GE(rect.left(), area.left() - 0.5);
        EXPECT_LE(rect.right(), area.right() + 0.5);
    }
}

} // namespace
