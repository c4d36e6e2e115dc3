/*
 * Draws four record screens offscreen over a handful of records, each in the light and the dark
 * theme, and grabs a picture of both. There are no reference pictures to compare with: a picture
 * only has to show enough colours, and the two of one screen have to differ. The theme is switched
 * on the page already loaded, so the test also covers a change of theme while a page is open.
 */
#include "RecordFixture.h"

#include "DietScreenModel.h"
#include "Document.h"
#include "ExpenseRecord.h"
#include "FinanceScreenModel.h"
#include "Meal.h"
#include "Person.h"
#include "PersonScreenModel.h"
#include "VaultScreenModel.h"

#include <QImage>
#include <QQmlComponent>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// More than a handful of colours in a sparse sample: something was drawn besides the background.
bool hasContent(const QImage &image)
{
    // Takes every seventh pixel both ways, about 100 by 129 points for an image of 700 by 900.
    // Nine different colours are the least that pass, and an empty image gives none.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size() > 8;
}

class RecordThemesTest : public RecordTest
{
};

} // namespace

// The screens most records show on, over a small store, drawn in both themes.
TEST_F(RecordThemesTest, ScreensDrawInLightAndDark)
{
    auto person = insert(std::make_shared<Person>(1, QStringLiteral("阿甲"), QStringLiteral("妈妈"), 5, 12, 1960,
                                                  QStringLiteral("13800000000"), QStringLiteral("爱喝茶"), clock, QString(),
                                                  QString(), QString(), QString(), false, QString()));
    person->setUid(QStringLiteral("p-1"));
    // The last argument makes person 1 the owner, so the document belongs to the person whose
    // screen is drawn as well as to the vault. It expires 90 days after 10 March, on 8 June.
    auto document = insert(std::make_shared<Document>(1, QStringLiteral("passport"), QString(), QStringLiteral("E12345678"),
                                                      QString(), std::nullopt, Day::fromLocal(clock).adding(90).dayNumber(),
                                                      QString(), std::nullopt, clock, clock, 1));
    document->setUid(QStringLiteral("d-1"));
    insert(std::make_shared<ExpenseRecord>(1, 45.5, QStringLiteral("餐饮"), QStringLiteral("午饭"), Day::fromLocal(clock), clock));
    insert(std::make_shared<ExpenseRecord>(2, 120, QStringLiteral("交通"), QString(), Day::fromLocal(clock), clock));
    insert(std::make_shared<Meal>(1, QStringLiteral("米饭和青菜"), 520, QStringLiteral("lunch"), std::nullopt,
                                  Day::fromLocal(clock), clock));
    ASSERT_TRUE(store->save());
    // Set on the same preferences object that environment() passes to the models, before they are
    // made. The two expenses come to 165.5 of this 1000.
    settings->setMonthlyBudget(1000);

    WarningCollector warnings;
    VaultScreenModel vault(environment());
    PersonScreenModel personScreen(environment(), 1, false);
    FinanceScreenModel finance(environment());
    DietScreenModel diet(environment());
    const std::pair<const char *, QObject *> screens[] = {
        {"VaultScreen", &vault}, {"PersonScreen", &personScreen}, {"FinanceScreen", &finance}, {"DietScreen", &diet}};
    for (const auto &[page, model] : screens) {
        SCOPED_TRACE(page);
        auto scene = load(QString::fromLatin1(page), model, QSize(700, 900));
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        // Declared after scene, so whatever it holds is destroyed before the scene and its engine.
        std::unique_ptr<QObject> themeHolder;
        QObject *theme = kitTheme(scene->engine, &themeHolder);
        ASSERT_TRUE(theme);
        QImage shots[2];
        // The flag doubles as the index: light goes to shots[0], dark to shots[1].
        for (const bool dark : {false, true}) {
            theme->setProperty("dark", dark);
            // Has to stand between the switch and the grab, so that the picture shows the theme
            // just set.
            scene->settle(60);
            shots[dark] = scene->window->grabWindow();
            ASSERT_FALSE(shots[dark].isNull());
            EXPECT_TRUE(hasContent(shots[dark])) << (dark ? "dark" : "light");
        }
        EXPECT_NE(shots[0], shots[1]);
        theme->setProperty("dark", false);
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}
