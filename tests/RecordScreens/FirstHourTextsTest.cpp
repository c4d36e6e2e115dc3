/*
 * Drives record screens as a new user would and checks the words and layout that come out. Two
 * tests read a screen model's labels or rows directly, and the others load a screen into an
 * offscreen window, find items by object name and click or type into them. Models are built over
 * the fixture's store and environment, so records are inserted and saved before the model that
 * reads them. Where a WarningCollector is used, it is read last, once the scene's block has ended,
 * so that warnings during teardown count too.
 */
#include "RecordFixture.h"

#include "Eventually.h"
#include "FinanceScreenModel.h"
#include "FindItem.h"
#include "MoodScreenModel.h"
#include "PeopleScreenModel.h"
#include "PersonScreenModel.h"
#include "Records.h"
#include "RemindersScreenModel.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

// What the record screens say and how they lay out, as a new user reads and clicks them.
namespace {

// Types `text` into the window's focused item, one key event per character.
inline void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text) {
        // Qt's key codes for ASCII letters and digits equal the uppercase character code, so 's'
        // becomes 'S', 0x53, which is Qt::Key_S. Other characters have no such code and go as
        // Key_unknown; the text sent with the event still carries the character in its own case.
        const Qt::Key key = c.unicode() < 0x80 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window, key, QString(c), Qt::NoModifier);
    }
}

class FirstHourTextsTest : public RecordTest
{
protected:
    // Clicks the centre of the item, mapped to scene coordinates because mouseClick takes a
    // position in the window. The item must not be null: its size is read first. The scene settles
    // before returning, so callers can check the effect directly.
    static void click(OffscreenScene &scene, QQuickItem *item)
    {
        QTest::mouseClick(scene.window.get(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        scene.settle(20);
    }
};

} // namespace

// The relation chips of the person editor name the choices in words, in both languages.
TEST_F(FirstHourTextsTest, RelationChipsShowWordsNotKeys)
{
    for (const char *language : {"zh", "en"}) {
        SCOPED_TRACE(language);
        // Lives for one pass of the loop and is made before the model, so the labels are built in
        // the forced language.
        LanguageOverride forced{QString::fromLatin1(language)};
        PersonScreenModel model(environment(), 0, false);
        QStringList labels;
        for (const QVariant &option : model.relationOptions())
            labels << option.toMap().value(QStringLiteral("label")).toString();
        // An empty list would slip through this loop; the checks for particular words below fail
        // in that case.
        for (const QString &label : labels)
            EXPECT_FALSE(label.startsWith(QStringLiteral("relation."))) << label.toStdString();
        // Wrapped in QLatin1String to compare the characters; two plain char pointers would
        // compare addresses.
        if (QLatin1String(language) == QLatin1String("zh")) {
            EXPECT_TRUE(labels.contains(QStringLiteral("父母")));
            EXPECT_TRUE(labels.contains(QStringLiteral("祖父母")));
        } else {
            EXPECT_TRUE(labels.contains(QStringLiteral("Parents")));
        }
    }
}

// A lunar birthday is listed as lunar, a solar one as before.
TEST_F(FirstHourTextsTest, PeopleListSaysWhenABirthdayIsLunar)
{
    // Both people have month 8 and day 15. The flag before the last argument is true here and
    // false for the second person, and that is what turns 8/15 into 八月十五 or 8月15日.
    insert(std::make_shared<Person>(1, QStringLiteral("奶奶"), QString(), 8, 15, std::nullopt, QString(), QString(), clock,
                                    QString(), QString(), QString(), QString(), true, QString()));
    insert(std::make_shared<Person>(2, QStringLiteral("小雨"), QString(), 8, 15, std::nullopt, QString(), QString(), clock,
                                    QString(), QString(), QString(), QString(), false, QString()));
    ASSERT_TRUE(store->save());
    PeopleScreenModel model(environment());
    // Keyed by id so the checks don't depend on the order of the rows. A missing person reads as
    // an empty string and fails the comparison.
    QMap<qint64, QString> subtitles;
    for (const QVariant &row : model.rows())
        subtitles.insert(row.toMap().value("id").toLongLong(), row.toMap().value("subtitle").toString());
    EXPECT_EQ(subtitles.value(1), QStringLiteral("农历八月十五"));
    EXPECT_EQ(subtitles.value(2), QStringLiteral("8月15日"));
}

// The hints of empty screens point to the chat as it is called here.
TEST_F(FirstHourTextsTest, EmptyScreensPointToTheChatThatExists)
{
    WarningCollector warnings;
    FinanceScreenModel finance(environment());
    RemindersScreenModel reminders(environment());
    // The pair type is spelled out because the two models have different classes and must both
    // become QObject pointers for one loop.
    for (const auto &[type, model] : {std::pair<QString, QObject *>{QStringLiteral("FinanceScreen"), &finance},
                                      std::pair<QString, QObject *>{QStringLiteral("RemindersScreen"), &reminders}}) {
        SCOPED_TRACE(type.toStdString());
        auto scene = load(type, model);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        const QStringList texts = shownTexts(scene->window->contentItem());
        // filter() keeps the texts that contain the phrase, so it may stand anywhere within a
        // longer hint.
        EXPECT_FALSE(texts.filter(QStringLiteral("在对话里")).isEmpty()) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.filter(QStringLiteral("嗨")).isEmpty());
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// All eleven categories of 记一笔 are inside the sheet and take a click.
TEST_F(FirstHourTextsTest, ExpenseCategoriesWrapInsideTheSheet)
{
    WarningCollector warnings;
    FinanceScreenModel model(environment());
    {
        auto scene = load(QStringLiteral("FinanceScreen"), &model);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        model.setAdding(true);
        QQuickItem *categories = nullptr;
        // The assignment runs again at each poll, so the pointer is set when the wait succeeds.
        // The width is part of the condition because an item found before its layout has an empty
        // area that no chip could fit.
        ASSERT_EVENTUALLY((categories = scene->find(QStringLiteral("expense-categories"))) && categories->width() > 0);
        // The area is measured once and the chips after it, so the sheet has to be at rest first
        // or the rectangles would not belong together.
        scene->settle(100);
        const QRectF area = categories->mapRectToScene(QRectF(0, 0, categories->width(), categories->height()));
        const QVariantList options = model.addSheet()->property("categories").toList();
        ASSERT_EQ(options.size(), 11);
        for (const QVariant &option : options) {
            const QString key = option.toMap().value("value").toString();
            SCOPED_TRACE(key.toStdString());
            QQuickItem *chip = scene->find(QStringLiteral("expense-category-") + key);
            ASSERT_TRUE(chip);
            const QRectF rect = chip->mapRectToScene(QRectF(0, 0, chip->width(), chip->height()));
            // Half a pixel of slack on each side absorbs rounding in the layout: with a right edge
            // at 320, a chip ending at 320.4 passes and one ending at 321 fails.
            EXPECT_TRUE(area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect))
                << rect.x() << "+" << rect.width() << " outside " << area.x() << "+" << area.width();
        }
        click(*scene, scene->find(QStringLiteral("expense-category-还款")));
        EXPECT_EQ(model.addSheet()->category(), QStringLiteral("还款"));
        // The sheet is closed while the scene still exists, so warnings from closing it are
        // collected as well.
        model.setAdding(false);
        scene->settle();
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// A saved mood leaves an empty note field for the next one.
TEST_F(FirstHourTextsTest, TheMoodNoteIsClearedOnceSaved)
{
    WarningCollector warnings;
    MoodScreenModel model(environment());
    {
        auto scene = load(QStringLiteral("MoodScreen"), &model);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        scene->window->requestActivate();
        // Typed keys go to the window's focused item, which needs an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(scene->window.get()));
        click(*scene, scene->find(QStringLiteral("mood-score-4")));
        QQuickItem *note = scene->find(QStringLiteral("mood-note"));
        ASSERT_TRUE(note);
        QQuickItem *input = note->property("input").value<QQuickItem *>();
        ASSERT_TRUE(input);
        click(*scene, input);
        typeText(scene->window.get(), QStringLiteral("sunny"));
        // Proves that the typing reached the model. Without it, the empty fields checked after
        // saving could simply never have been filled.
        ASSERT_EQ(model.note(), QStringLiteral("sunny"));
        click(*scene, scene->find(QStringLiteral("mood-save")));
        ASSERT_EQ(store->all<MoodRecord>().size(), 1);
        EXPECT_EQ(store->all<MoodRecord>().first()->note(), QStringLiteral("sunny"));
        // The note field and its inner input each have a text property, so both are checked: one
        // could be cleared while the other still shows the old note.
        EXPECT_EQ(note->property("text").toString(), QString());
        EXPECT_EQ(input->property("text").toString(), QString());
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}
