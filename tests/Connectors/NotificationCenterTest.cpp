/*
 * Follows notices from the request through waiting, delivery and the user's answer, with a fake
 * desktop and a clock the tests set. A NotificationCenter keeps pending and delivered notices in
 * one file, a Notifier on top of it turns desktop events into signals, and ScheduledKeys remembers
 * what was scheduled. Tests restart by dropping the center and opening another on the same file,
 * then run the event loop so that overdue notices come out. Moving now changes the time for the
 * open center too.
 */
#include "TestClock.h"
#include "Notifier.h"

#include "AppDefaults.h"
#include "AppLanguage.h"
#include "FakeDesktop.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

namespace {

// The identifier doubles as the title, so the titles on the fake desktop tell which requests were
// shown. The prompt and inbox number 7 are fixed, for tests to recognise when a notice is opened.
NotificationRequest request(const QString &id, std::optional<QDateTime> at)
{
    NotificationRequest n;
    n.identifier = id;
    n.title = id;
    n.body = QStringLiteral("早上好");
    n.prompt = QStringLiteral("看看我今天的简报");
    n.inboxId = 7;
    n.at = at;
    return n;
}

} // namespace

class NotificationCenterTest : public OndravaTest
{
protected:
    // Each center uses the same file. At a restart the old one has to be reset before this is
    // called, so that its last state is written before the new one reads it.
    std::unique_ptr<NotificationCenter> open()
    {
        auto center = std::make_unique<NotificationCenter>(env.path(QStringLiteral("notifications.json")), desktop, clock);
        return center;
    }

    TestClock clock{QDateTime(QDate(2026, 12, 15), QTime(8, 0))};
    // A reference into the clock, so assigning to now moves the time that an open center sees. It
    // has to be declared after clock.
    QDateTime &now = clock.at;
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
};

TEST_F(NotificationCenterTest, LaterRequestsWaitForTheirTimeAndSurviveARestart)
{
    auto center = open();
    const QDateTime nine = now.addSecs(3600);
    EXPECT_FALSE(center->add(request(QStringLiteral("brief:2026-12-15"), nine)));
    // The same identifier replaces the pending request.
    EXPECT_FALSE(center->add(request(QStringLiteral("brief:2026-12-15"), nine)));
    EXPECT_EQ(center->pending().size(), 1);
    // It is still 8:00 and the request is for 9:00, so nothing may be shown.
    center->deliverDue();
    EXPECT_TRUE(desktop->titles.isEmpty());

    // The program was not running at 9:00: the request comes at the next start.
    center.reset();
    now = nine.addSecs(5);
    center = open();
    // What fell due while closed is delivered from the event loop, not by the constructor; without
    // this call the desktop would still be empty.
    QCoreApplication::processEvents();
    EXPECT_EQ(desktop->titles, QStringList{"brief:2026-12-15"});
    EXPECT_TRUE(center->pending().isEmpty());
    ASSERT_EQ(center->delivered().size(), 1);
    EXPECT_EQ(center->delivered()[0].inboxId, 7);

    // A second restart shows that the file also took the move from pending to delivered.
    center.reset();
    center = open();
    QCoreApplication::processEvents();
    EXPECT_EQ(desktop->titles.size(), 1); // delivered once only
}

TEST_F(NotificationCenterTest, ADamagedFileKeepsOnlyReadableEntries)
{
    QFile file(env.path(QStringLiteral("notifications.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first entry has no identifier and the second is no object, so both are dropped. The
    // third has an identifier but a time of the wrong type, and is kept without a time. A
    // delivered list that is an object counts as empty.
    file.write(R"({"pending":[{"title":"no id","at":1}, 5, {"identifier":"ok","at":"soon"}],"delivered":{}})");
    file.close();
    auto center = open();
    QCoreApplication::processEvents();
    // Without a time the readable entry is due at once.
    EXPECT_EQ(desktop->titles, QStringList{""});
    EXPECT_EQ(center->delivered().at(0).identifier, u"ok");
}

TEST_F(NotificationCenterTest, ScheduledKeys)
{
    ScheduledKeys keys(appDefaults());
    // Clearing with nothing stored and nothing pending stores an empty list.
    EXPECT_TRUE(keys.takeFired(QStringLiteral("plan:"), {}).isEmpty());
    EXPECT_TRUE(appDefaults().contains(QStringLiteral("scheduled_keys")));

    keys.insert(QStringLiteral("plan:A"));
    keys.insert(QStringLiteral("plan:B"));
    // Keys form a set: the repeat adds nothing, so four inserts leave three keys.
    keys.insert(QStringLiteral("plan:B"));
    keys.insert(QStringLiteral("brief:2026-12-15"));
    EXPECT_EQ(keys.all().size(), 3);
    // Takes every key under the prefix out of the store and returns those no longer pending. Of
    // plan:A and plan:B the second is still pending, so only plan:A has fired, yet both are gone
    // afterwards; the brief key has another prefix and stays.
    EXPECT_EQ(keys.takeFired(QStringLiteral("plan:"), {QStringLiteral("plan:B")}), QSet<QString>{"plan:A"});
    EXPECT_EQ(keys.all(), QSet<QString>{"brief:2026-12-15"});

    // A damaged value reads as empty and is replaced on the next write.
    appDefaults().setValue(QStringLiteral("scheduled_keys"), 42);
    EXPECT_TRUE(keys.all().isEmpty());
    keys.insert(QStringLiteral("plan:C"));
    EXPECT_EQ(keys.all(), QSet<QString>{"plan:C"});
}

TEST_F(NotificationCenterTest, ClearingAPrefixDeliversWhatIsDueInsteadOfWithdrawingIt)
{
    auto center = open();
    Notifier notifier(*center, appDefaults());
    center->add(request(QStringLiteral("plan:rem:1:2026-12-15"), now.addSecs(3600)));
    center->add(request(QStringLiteral("plan:rem:2:2026-12-16"), now.addDays(1)));
    center->add(request(QStringLiteral("brief:2026-12-15"), now.addSecs(3600)));
    // The requests went straight to the center, so the test records their keys itself;
    // clearPending() works out from the keys which ones fired.
    notifier.keys().insert(QStringLiteral("plan:rem:1:2026-12-15"));
    notifier.keys().insert(QStringLiteral("plan:rem:2:2026-12-16"));

    // The machine slept through 9:00; the first pass after the wake comes before the timer.
    now = now.addSecs(7200);
    // What is due has to be delivered before the prefix is withdrawn, or the 9:00 notice would be
    // lost. At 10:00 the first plan and the brief are both due and shown; the second plan, due at
    // 8:00 the next day, is withdrawn.
    const QSet<QString> fired = notifier.clearPending(QStringLiteral("plan:"));
    EXPECT_EQ(desktop->titles, (QStringList{"plan:rem:1:2026-12-15", "brief:2026-12-15"}));
    // The brief was delivered as well, but lies outside the prefix and is not reported.
    EXPECT_EQ(fired, QSet<QString>{"plan:rem:1:2026-12-15"});
    ASSERT_EQ(center->pending().size(), 0);
    EXPECT_TRUE(notifier.keys().all().isEmpty());
}

TEST_F(NotificationCenterTest, ResponsesComeBackOnlyForNoticesThisProcessShowed)
{
    auto center = open();
    Notifier notifier(*center, appDefaults());
    QList<std::pair<QString, std::optional<qint64>>> opened;
    QList<std::pair<QString, QString>> filed;
    QObject::connect(&notifier, &Notifier::opened,
                     [&](const QString &prompt, std::optional<qint64> inbox) { opened.append({prompt, inbox}); });
    QObject::connect(&notifier, &Notifier::filingAnswered,
                     [&](const QString &path, const QString &action) { filed.append({path, action}); });

    NotificationRequest scheduled = request(QStringLiteral("plan:rem:1"), std::nullopt);
    // Zero means no inbox item: opening this notice later gives the prompt with an empty inbox
    // number.
    scheduled.inboxId = 0;
    center->add(scheduled);                                          // id 1
    center->add(request(QStringLiteral("plan:rem:2:now"), std::nullopt)); // id 2
    NotificationRequest filing = request(QStringLiteral("filing-a.pdf"), std::nullopt);
    filing.filingPath = QStringLiteral("/home/u/Downloads/a.pdf");
    center->add(filing);                                             // id 3
    NotificationRequest alarm;
    alarm.identifier = QStringLiteral("alarm:1");
    alarm.sound = QStringLiteral("alarm-clock-elapsed");
    center->add(alarm);                                              // id 4
    EXPECT_EQ(desktop->sounds.last(), u"alarm-clock-elapsed");

    // The fake desktop numbers notices from 1 in the order shown, and these events refer to them
    // by that number.
    desktop->events.invoked(1, QStringLiteral("default"));
    desktop->events.invoked(2, QStringLiteral("default"));
    desktop->events.invoked(4, QStringLiteral("default"));
    desktop->events.invoked(99, QStringLiteral("default")); // unknown id: ignored
    desktop->events.closed(2, 1);                            // expired, not an answer
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0], (std::pair<QString, std::optional<qint64>>{"看看我今天的简报", std::nullopt}));
    EXPECT_EQ(opened[1].second, 7);
    // The alarm has neither prompt nor inbox item, but opening it is still reported, with empty
    // values.
    EXPECT_EQ(opened[2], (std::pair<QString, std::optional<qint64>>{"", std::nullopt}));

    desktop->events.invoked(3, QStringLiteral("filing.file"));
    desktop->events.invoked(3, QStringLiteral("default"));
    // Close reason 2 means that the user dismissed the notice. For a filing offer this is an
    // answer, unlike the expiry with reason 1 above.
    desktop->events.closed(3, 2);
    EXPECT_EQ(filed, (QList<std::pair<QString, QString>>{{"/home/u/Downloads/a.pdf", "filing.file"},
                                                         {"/home/u/Downloads/a.pdf", "default"},
                                                         {"/home/u/Downloads/a.pdf", "dismiss"}}));
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(NotificationCenterTest, AServiceThatNeverAnswersDoesNotHoldTheCaller)
{
    desktop->silent = true;
    auto center = open();
    // A real timer, which hides the fixture's clock in this test.
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(center->add(request(QStringLiteral("care:2026-12-15"), std::nullopt)));
    EXPECT_LT(clock.elapsed(), 500);
    // The notice counts as delivered without waiting for the service to answer.
    EXPECT_EQ(center->delivered().size(), 1);
    // A late refusal loses only that notice.
    desktop->pending.front()(QStringLiteral("timed out"));
    Notifier notifier(*center, appDefaults());
    EXPECT_TRUE(notifier.isAuthorized());
    desktop->present = false;
    EXPECT_FALSE(notifier.isAuthorized());
}

// Of the many notices one run delivers (what fell due while the program was closed, a pass's
// catch-up), the desktop shows the last three whose items the inbox keeps and one summary of the
// rest, which opens the inbox; alarms and filing offers still show each. The list keeps them all.
TEST_F(NotificationCenterTest, ARunOfManyNoticesShowsTheLastThreeAndASummary)
{
    const LanguageOverride chinese(QStringLiteral("zh"));
    {
        auto center = open();
        for (int i = 1; i <= 10; ++i)
            center->add(request(QStringLiteral("brief:%1").arg(i), now.addSecs(60 * i)));
        NotificationRequest scheduled = request(QStringLiteral("plan:rem:1"), now.addSecs(3600));
        scheduled.inboxId = 0;
        // Without an inbox number, this flag is what lets the notice be folded into the summary
        // like the briefs.
        scheduled.inInbox = true;
        center->add(scheduled);
        NotificationRequest alarm;
        alarm.identifier = QStringLiteral("alarm:1");
        alarm.title = QStringLiteral("起床");
        alarm.at = now.addSecs(30);
        center->add(alarm);
    }
    now = now.addSecs(7200);
    auto center = open();
    Notifier notifier(*center, appDefaults());
    int inboxOpened = 0;
    int opened = 0;
    // Connected before the event loop runs, so that signals from the first delivery would be
    // counted too.
    QObject::connect(&notifier, &Notifier::inboxOpened, [&] { ++inboxOpened; });
    QObject::connect(&notifier, &Notifier::opened, [&] { ++opened; });
    QCoreApplication::processEvents();
    // Ten briefs and the plan make eleven notices that may be folded: the last three are shown and
    // the summary counts the other eight. The alarm is due first and stands apart, which gives
    // twelve in the delivered list.
    EXPECT_EQ(desktop->titles,
              (QStringList{"起床", "brief:9", "brief:10", "plan:rem:1", "另有 8 条提醒，已放入消息"}));
    EXPECT_EQ(center->delivered().size(), 12);

    // The summary was shown last, so lastId is its number.
    desktop->events.invoked(desktop->lastId, QStringLiteral("default"));
    EXPECT_EQ(inboxOpened, 1);
    EXPECT_EQ(opened, 0);

    // Held, a scheduler's pass delivers the same way; a filing offer among them shows at once.
    desktop->titles.clear();
    {
        // While this object lives, notices that may be folded are held back; they come out when it
        // goes at the end of the block. Four are held, so three are shown and one is counted.
        const NotificationCenter::Hold pass(*center);
        for (int i = 1; i <= 4; ++i)
            center->add(request(QStringLiteral("plan:doc:%1:now").arg(i), std::nullopt));
        NotificationRequest filing = request(QStringLiteral("filing-a.pdf"), std::nullopt);
        filing.filingPath = QStringLiteral("/home/u/Downloads/a.pdf");
        center->add(filing);
        EXPECT_EQ(desktop->titles, QStringList{"filing-a.pdf"});
    }
    EXPECT_EQ(desktop->titles, (QStringList{"filing-a.pdf", "plan:doc:2:now", "plan:doc:3:now", "plan:doc:4:now",
                                            "另有 1 条提醒，已放入消息"}));
    // Three or fewer need no summary.
    desktop->titles.clear();
    center->add(request(QStringLiteral("care:1"), std::nullopt));
    EXPECT_EQ(desktop->titles, QStringList{"care:1"});
}
