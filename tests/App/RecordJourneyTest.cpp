// The record screens as a user meets them in the real window: a record is added, opened again
// from its list, from a chat card and from a search hit showing what was saved, edited in place
// (never stored twice) and left with back.
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppLanguage.h"
#include "TestSettings.h"
#include "DataStore.h"
#include "Day.h"
#include "Document.h"
#include "ExpenseRecord.h"
#include "Goal.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "SidebarNavigation.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "Note.h"
#include "OndravaApplication.h"
#include "Person.h"
#include "ProfileEntry.h"
#include "Region.h"
#include "Reminder.h"
#include "StandInAuthenticator.h"

#include <QQuickWindow>

using namespace Journey;

namespace {

class RecordJourneyTest : public MainWindowJourney
{
protected:
    void SetUp() override
    {
        AppContainer::Deps environment;
        environment.ownerAuthenticator = owner;
        auto container = onboarded(inMemoryContainer(environment));
        ASSERT_TRUE(container);
        store = &container->store();
        open(std::move(container));
    }

    SidebarNavigation &navigation() { return *app->screens().sidebarNavigation(); }
    Navigator &nav() { return *app->screens().navigator(); }
    QQuickItem *waitText(const QString &text)
    {
        QQuickItem *item = nullptr;
        (void)QTest::qWaitFor([&] { return (item = shownText(window, text)) != nullptr; }, 3000);
        return item;
    }

    LanguageOverride chinese{QStringLiteral("zh")};
    std::shared_ptr<StandInAuthenticator> owner = std::make_shared<StandInAuthenticator>();
    DataStore *store = nullptr;
};

bool chipSelected(QQuickWindow *window, const QString &name)
{
    QQuickItem *chip = shown(window, name);
    return chip && chip->property("selected").toBool();
}

} // namespace

TEST_F(RecordJourneyTest, ADocumentWithAnExpiryOpensAgainWithItsFieldsAndSavesInPlace)
{
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("sidebar-vault"))));
    ASSERT_TRUE(click(window, waitText(QStringLiteral("添加证件"))));
    ASSERT_NE(waitShown(QStringLiteral("doc-save")), nullptr);
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("option-证件类型-护照"))));
    ASSERT_EVENTUALLY(chipSelected(window, QStringLiteral("option-证件类型-护照")));
    ASSERT_TRUE(fill(window, shown(window, QStringLiteral("field-号码")), QStringLiteral("E12345678")));
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("doc-expiry"))));
    // The day picker starts on today: taken as it is.
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("date-accept"))));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("doc-save"))));

    // Saved, the form leaves for the list, which now lists it.
    ASSERT_EVENTUALLY(store->all<Document>().size() == 1);
    const auto saved = store->all<Document>().constFirst();
    EXPECT_EQ(saved->type(), QStringLiteral("passport"));
    EXPECT_EQ(saved->number(), QStringLiteral("E12345678"));
    ASSERT_TRUE(saved->expiryDay());
    EXPECT_EQ(*saved->expiryDay(), Day::fromLocal(QDateTime::currentDateTime()));
    const QString row = QStringLiteral("doc-row-%1").arg(saved->id());
    ASSERT_NE(waitShown(row), nullptr);
    EXPECT_TRUE(navigation().currentPath().isEmpty());

    // Opened from its list, it shows what was saved.
    const auto showsSaved = [&](const QString &number) {
        return chipSelected(window, QStringLiteral("option-证件类型-护照"))
            && fieldText(window, QStringLiteral("号码")) == number
            && shown(window, QStringLiteral("doc-expiry"))
            && !shown(window, QStringLiteral("doc-expiry"))->property("value").isNull()
            && shown(window, QStringLiteral("doc-delete"));
    };
    // Its number shows masked until the owner proves who they are, once for the run.
    ASSERT_TRUE(click(window, waitShown(row)));
    QQuickItem *masked = waitShown(QStringLiteral("doc-number-masked"));
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(masked->property("text").toString(), QStringLiteral("尾号 5678"));
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("doc-number-reveal"))));
    ASSERT_EVENTUALLY(showsSaved(QStringLiteral("E12345678")), 3000);
    EXPECT_EQ(owner->asked, 1);

    // Edited and saved there, it is the same record.
    ASSERT_TRUE(fill(window, shown(window, QStringLiteral("field-号码")), QStringLiteral("E87654321")));
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("doc-save"))));
    ASSERT_EVENTUALLY(navigation().currentPath().isEmpty());
    ASSERT_EQ(store->all<Document>().size(), 1);
    EXPECT_EQ(store->all<Document>().constFirst()->number(), QStringLiteral("E87654321"));

    // From a chat card (the chat column opens a record through the navigator) and from a search
    // hit it opens the same way; back returns to where it was opened from.
    nav().setChatPresented(true);
    nav().goTo(QStringLiteral("doc"), saved->id());
    ASSERT_EVENTUALLY(showsSaved(QStringLiteral("E87654321")), 3000);
    ASSERT_TRUE(clickBack(window));
    ASSERT_EVENTUALLY(navigation().currentPath().isEmpty());
    nav().setChatPresented(false);

    // A search hit opens its record in the entry that owns it, over the entry's list.
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("sidebar-home"))));
    navigation().open(SidebarItem::vault, Route::numbered(Route::Case::doc, saved->id()));
    ASSERT_EVENTUALLY(showsSaved(QStringLiteral("E87654321")), 3000);
    ASSERT_TRUE(pressCtrlBracket(window));
    ASSERT_EVENTUALLY(navigation().currentPath().isEmpty());
    EXPECT_NE(waitShown(row), nullptr);
    EXPECT_EQ(store->all<Document>().size(), 1);
}

TEST_F(RecordJourneyTest, APersonWithALunarBirthdayOpensAgainWithItAndSavesInPlace)
{
    // The region of the settings: the form offers a lunar birthday in China.
    auto region = std::make_shared<ProfileEntry>(QStringLiteral("app_region"), QStringLiteral("cn"));
    region->setUid(QStringLiteral("region"));
    store->context().insert(region);
    ASSERT_TRUE(store->save());
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("sidebar-people"))));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("people-add"))));
    ASSERT_NE(waitShown(QStringLiteral("person-save")), nullptr);
    ASSERT_TRUE(fill(window, shown(window, QStringLiteral("field-昵称")), QStringLiteral("妈妈")));
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("relation-chip-0"))));
    QQuickItem *lunarRow = shown(window, QStringLiteral("lunar-toggle"));
    ASSERT_NE(lunarRow, nullptr);
    ASSERT_TRUE(click(window, findVisibleItem(lunarRow, QStringLiteral("toggle-switch"))));
    // The field comes in below the switch; once the form has settled, it opens the sheet.
    ASSERT_NE(waitShown(QStringLiteral("lunar-date")), nullptr);
    QTest::qWait(300);
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("lunar-date"))));
    // 八月十五 from the two lists of the sheet (the down key steps through a list).
    QQuickItem *month = waitShown(QStringLiteral("lunar-month"));
    ASSERT_NE(month, nullptr);
    month->forceActiveFocus();
    for (int i = 1; i < 8; ++i)
        QTest::keyClick(window, Qt::Key_Down);
    QQuickItem *day = shown(window, QStringLiteral("lunar-day"));
    ASSERT_NE(day, nullptr);
    day->forceActiveFocus();
    for (int i = 1; i < 15; ++i)
        QTest::keyClick(window, Qt::Key_Down);
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("lunar-accept"))));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("person-save"))));

    ASSERT_EVENTUALLY(store->all<Person>().size() == 1);
    const auto saved = store->all<Person>().constFirst();
    EXPECT_EQ(saved->name(), QStringLiteral("妈妈"));
    EXPECT_TRUE(saved->lunarBirthday());
    EXPECT_EQ(saved->birthMonth(), 8);
    EXPECT_EQ(saved->birthDay(), 15);
    const QString row = QStringLiteral("person-row-%1").arg(saved->id());
    ASSERT_NE(waitShown(row), nullptr);

    const auto showsSaved = [&](const QString &name) {
        QQuickItem *lunar = shown(window, QStringLiteral("birthday-lunar"));
        return fieldText(window, QStringLiteral("昵称")) == name && lunar && lunar->property("month").toInt() == 8
            && lunar->property("day").toInt() == 15 && shown(window, QStringLiteral("person-gift"));
    };
    ASSERT_TRUE(click(window, waitShown(row)));
    ASSERT_EVENTUALLY(showsSaved(QStringLiteral("妈妈")), 3000);
    ASSERT_TRUE(fill(window, shown(window, QStringLiteral("field-昵称")), QStringLiteral("老妈")));
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("person-save"))));
    ASSERT_EVENTUALLY(store->all<Person>().constFirst()->name() == QStringLiteral("老妈"));
    EXPECT_EQ(store->all<Person>().size(), 1);
    EXPECT_TRUE(store->all<Person>().constFirst()->lunarBirthday());

    // From a chat card: the person's page, and back to the list it was opened over.
    ASSERT_EVENTUALLY(navigation().currentPath().isEmpty());
    nav().goTo(QStringLiteral("person"), saved->id());
    ASSERT_EVENTUALLY(showsSaved(QStringLiteral("老妈")), 3000);
    ASSERT_TRUE(clickBack(window));
    ASSERT_EVENTUALLY(navigation().currentPath().isEmpty());
    EXPECT_NE(waitShown(row), nullptr);
    EXPECT_EQ(store->all<Person>().size(), 1);
}

TEST_F(RecordJourneyTest, ANoteIsWrittenReopenedEditedAndKeptOnce)
{
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("sidebar-notes"))));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("notes-add"))));
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("note-title")), QStringLiteral("买菜")));
    ASSERT_TRUE(fill(window, shown(window, QStringLiteral("note-content")), QStringLiteral("鸡蛋 牛奶")));
    // The editor keeps what was written when it is left.
    ASSERT_TRUE(clickBack(window));
    ASSERT_EVENTUALLY(store->all<Note>().size() == 1);
    const auto saved = store->all<Note>().constFirst();
    EXPECT_EQ(saved->title(), QStringLiteral("买菜"));
    const QString row = QStringLiteral("note-row-%1").arg(saved->id());

    ASSERT_TRUE(click(window, waitShown(row)));
    ASSERT_EVENTUALLY(shown(window, QStringLiteral("note-content"))
                          && shown(window, QStringLiteral("note-content"))->property("text").toString()
                                 == QStringLiteral("鸡蛋 牛奶"));
    EXPECT_EQ(shown(window, QStringLiteral("note-title"))->property("text").toString(), QStringLiteral("买菜"));
    ASSERT_TRUE(fill(window, shown(window, QStringLiteral("note-content")), QStringLiteral("鸡蛋 牛奶 面包")));
    ASSERT_TRUE(pressCtrlBracket(window));
    ASSERT_EVENTUALLY(navigation().currentPath().isEmpty());
    ASSERT_EQ(store->all<Note>().size(), 1);
    EXPECT_EQ(store->all<Note>().constFirst()->content(), QStringLiteral("鸡蛋 牛奶 面包"));
}

// A click anywhere in the body's box, also below its first line, puts the cursor there: what is
// typed next goes into the body, not into the title that held the keyboard before.
TEST_F(RecordJourneyTest, AClickAnywhereInANotesBodyWritesThere)
{
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("sidebar-notes"))));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("notes-add"))));
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("note-title")), QStringLiteral("买菜")));
    QQuickItem *body = shown(window, QStringLiteral("note-content"));
    ASSERT_TRUE(body);
    // In the box below its first line, in its padding, and on the page below it.
    for (const QPointF at : {QPointF(body->width() / 2, body->height() - 4), QPointF(30, body->height() - 20),
                             QPointF(body->width() / 2, body->height() + 60)}) {
        QTest::mouseClick(window, Qt::LeftButton, {}, body->mapToScene(at).toPoint());
        type(window, QStringLiteral("牛奶"));
    }
    ASSERT_TRUE(clickBack(window));
    ASSERT_EVENTUALLY(store->all<Note>().size() == 1);
    EXPECT_EQ(store->all<Note>().constFirst()->title(), QStringLiteral("买菜"));
    EXPECT_EQ(store->all<Note>().constFirst()->content(), QStringLiteral("牛奶牛奶牛奶"));
}

TEST_F(RecordJourneyTest, AGoalIsSetWithAStepAndOpensAgain)
{
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("sidebar-goals"))));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("goals-add"))));
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("field-想达成什么")), QStringLiteral("学会游泳")));
    ASSERT_TRUE(fill(window, shown(window, QStringLiteral("goal-manual")), QStringLiteral("报名游泳课")));
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("goal-add-step"))));
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("goal-create"))));
    ASSERT_EVENTUALLY(store->all<Goal>().size() == 1);
    ASSERT_EVENTUALLY(navigation().currentPath().isEmpty());

    ASSERT_TRUE(click(window, waitText(QStringLiteral("学会游泳"))));
    ASSERT_EVENTUALLY(shownText(window, QStringLiteral("报名游泳课")) != nullptr);
    EXPECT_NE(shown(window, QStringLiteral("goal-delete")), nullptr);
    ASSERT_TRUE(clickBack(window));
    ASSERT_EVENTUALLY(navigation().currentPath().isEmpty());
    EXPECT_EQ(store->all<Goal>().size(), 1);
}

TEST_F(RecordJourneyTest, AReminderAndAnExpenseAreAddedAndListed)
{
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("sidebar-reminders"))));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("reminders-add"))));
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("reminder-title")), QStringLiteral("交电费")));
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("reminder-save"))));
    ASSERT_EVENTUALLY(store->all<Reminder>().size() == 1);
    EXPECT_EQ(store->all<Reminder>().constFirst()->title(), QStringLiteral("交电费"));
    EXPECT_NE(waitShown(QStringLiteral("reminder-row-%1").arg(store->all<Reminder>().constFirst()->id())), nullptr);

    ASSERT_TRUE(click(window, shown(window, QStringLiteral("sidebar-finance"))));
    ASSERT_TRUE(click(window, waitShown(QStringLiteral("finance-add"))));
    ASSERT_TRUE(fill(window, waitShown(QStringLiteral("expense-amount")), QStringLiteral("23.5")));
    ASSERT_TRUE(click(window, shown(window, QStringLiteral("expense-save"))));
    ASSERT_EVENTUALLY(store->all<ExpenseRecord>().size() == 1);
    EXPECT_NE(waitShown(QStringLiteral("expense-row-%1").arg(store->all<ExpenseRecord>().constFirst()->id())), nullptr);
}
