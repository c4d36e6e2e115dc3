// The one notice of changed records is the store's save: the reminder scheduler and the
// screens follow the saves of the records they read, whoever wrote them, and leave the saves of
// other records alone. Over the application as the program makes it.
#include "AppScreens.h"
#include "ActionLog.h"
#include "AppContainer.h"
#include "AppLanguage.h"
#include "DataStore.h"
#include "Eventually.h"
#include "Goal.h"
#include "InMemoryAppTest.h"
#include "InboxItem.h"
#include "MainWindowShell.h"
#include "NotificationCenter.h"
#include "OndravaApplication.h"
#include "Person.h"
#include "RecordNumbers.h"
#include "RecordScreens.h"
#include "Reminder.h"
#include "RemindersScreenModel.h"
#include "SyncEngine.h"
#include "Tool.h"
#include "Uid.h"
#include "UserCard.h"

#include <QAbstractItemModel>
#include <QSignalSpy>

#include <optional>

#include <gtest/gtest.h>

namespace {

class RecordSavesWiringTest : public InMemoryAppTest
{
protected:
    LanguageOverride chinese{QStringLiteral("zh")};
    std::unique_ptr<OndravaApplication> app = std::make_unique<OndravaApplication>(inMemoryContainer(), nullptr);

    AppContainer &container() const { return app->container(); }
    DataStore &store() const { return container().store(); }
    QObject *window(const char *name) const
    {
        return app->screens().property(name).value<QObject *>();
    }
    // The scheduler's notifications waiting to be shown.
    int planned() const
    {
        int count = 0;
        for (const auto &request : container().notifications().pending())
            count += request.identifier.startsWith(QStringLiteral("plan:")) ? 1 : 0;
        return count;
    }
};

QString dayText(const Day &day)
{
    return QString::asprintf("%04d-%02d-%02d", int(day.year), day.month, day.day);
}

} // namespace

// A reminder for tomorrow morning from the assistant's tool, the reminders sheet or another
// device is planned as a notification and shows on the home and reminders screens.
TEST_F(RecordSavesWiringTest, AReminderFromAnyWriterIsPlannedAndShown)
{
    auto *screens = qobject_cast<RecordScreens *>(window("recordScreens"));
    ASSERT_NE(screens, nullptr);
    auto *reminders = qobject_cast<RemindersScreenModel *>(screens->reminders());
    ASSERT_NE(reminders, nullptr);
    QObject *home = window("homeModel");
    ASSERT_NE(home, nullptr);
    const Day tomorrow = Day::fromLocal(QDateTime::currentDateTime()).adding(1);

    const struct
    {
        const char *writer;
        std::function<void(const QString &title)> write;
    } cases[] = {
        {"tool",
         [&](const QString &title) {
             const Tool *tool = container().registry().byName(QStringLiteral("create_reminder"));
             ASSERT_NE(tool, nullptr);
             const QString answer = runTool(*tool, {{QStringLiteral("title"), JSON(title)},
                                                    {QStringLiteral("date"), JSON(dayText(tomorrow))},
                                                    {QStringLiteral("time"), JSON(QStringLiteral("09:00"))}});
             ASSERT_FALSE(answer.contains(QStringLiteral("失败"))) << answer.toStdString();
         }},
        {"sheet",
         [&](const QString &title) {
             reminders->setAdding(true);
             reminders->setTitle(title);
             reminders->setDate(
                 QVariantMap{{"year", qint64(tomorrow.year)}, {"month", tomorrow.month}, {"day", tomorrow.day}});
             reminders->setTime(9 * 60);
             reminders->add();
         }},
        {"sync",
         [&](const QString &title) {
             SyncDataSource &source = container().personalSyncSource();
             ASSERT_TRUE(source.beginApplying());
             source.apply(SyncChange::upsert(QStringLiteral("reminders"), newUid(),
                                             {{QStringLiteral("title"), SyncValue::string(title)},
                                              {QStringLiteral("date"), SyncValue::string(dayText(tomorrow))},
                                              {QStringLiteral("time"), SyncValue::integer(9 * 60)}},
                                             true));
             ASSERT_TRUE(source.finishApplying(true));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.writer);
        const QString title = QStringLiteral("交房租 ") + QString::fromLatin1(c.writer);
        const int before = planned();
        QSignalSpy homeChanged(home, SIGNAL(changed()));
        c.write(title);
        ASSERT_EVENTUALLY_EQ(planned(), before + 1);
        ASSERT_EVENTUALLY(homeChanged.count() > 0);
        QStringList shown;
        for (const QVariant &row : reminders->rows())
            shown << row.toMap().value(QStringLiteral("title")).toString();
        EXPECT_TRUE(shown.contains(title)) << shown.join(u',').toStdString();
    }
}

// Each tab screen reloads after a save of records it shows, and not after one of records it
// does not (an action-log entry, which none of them shows).
TEST_F(RecordSavesWiringTest, AScreenReloadsOnlyOnSavesOfWhatItShows)
{
    const QDateTime now = QDateTime::currentDateTime();
    const struct
    {
        const char *screen;
        std::function<void()> shownSave;
    } cases[] = {
        {"homeModel",
         [&] {
             store().context().insert(std::make_shared<Reminder>(nextRecordNumber<Reminder>(), QStringLiteral("买菜"),
                                                                 QString(), Day::fromLocal(now).dayNumber(),
                                                                 QStringLiteral("NONE"), false, std::nullopt, now));
         }},
        {"goalsModel",
         [&] {
             auto goal = std::make_shared<Goal>(nextRecordNumber<Goal>(), QStringLiteral("跑步"), QString(),
                                               QStringLiteral("active"), std::nullopt, now);
             store().context().insert(goal);
         }},
        {"exploreModel",
         [&] {
             // The first launch put the default cards on the home: one of them goes.
             const auto cards = store().all<UserCard>();
             ASSERT_FALSE(cards.isEmpty());
             store().context().remove(cards.first());
         }},
        {"inboxModel",
         [&] {
             store().context().insert(std::make_shared<InboxItem>(nextRecordNumber<InboxItem>(), QStringLiteral("k1"),
                                                                  QStringLiteral("reminder"), QStringLiteral("提醒"),
                                                                  QString(), 0, QString(), false, false, now));
         }},
        {"meModel",
         [&] {
             store().context().insert(std::make_shared<Person>(
                 nextRecordNumber<Person>(), QStringLiteral("外婆"), QString(), std::nullopt, std::nullopt,
                 std::nullopt, QString(), QString(), now, QString(), QString(), QString(), QString(), false, QString()));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screen);
        QObject *screen = window(c.screen);
        ASSERT_NE(screen, nullptr);
        // A screen whose rows are a model of their own (the inbox) shows a new row through that
        // model, and only while it is shown.
        if (screen->metaObject()->indexOfProperty("active") >= 0)
            screen->setProperty("active", true);
        auto *rows = qobject_cast<QAbstractItemModel *>(screen->property("items").value<QObject *>());
        std::optional<QSignalSpy> inserted;
        if (rows)
            inserted.emplace(rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(screen, SIGNAL(changed()));
        const auto reloaded = [&] { return int(changed.count()) + (inserted ? int(inserted->count()) : 0); };
        ActionLog action;
        action.tool = QStringLiteral("create_reminder");
        action.title = QStringLiteral("创建提醒");
        action.status = QStringLiteral("done");
        ASSERT_TRUE(store().logAction(action));
        QCoreApplication::processEvents();
        EXPECT_EQ(reloaded(), 0);
        c.shownSave();
        ASSERT_TRUE(store().save());
        ASSERT_EVENTUALLY(reloaded() > 0);
    }
}
