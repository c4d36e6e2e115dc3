/*
 * Checks that notices are delivered at their time, kept across restarts and reported when refused.
 * The fixture's open() builds a NoticeCenter on a fixed file with a replaceable time and a
 * delivery function that records identifiers, so destroying the center and opening another plays a
 * program restart. Requests that are already due arrive only once the event loop has run, hence
 * the processEvents calls. The last test swaps the delivery function for a notifier that never
 * answers.
 */
#include "NoticeCenter.h"

#include "AppDefaults.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

namespace {

// Only the identifier and the time vary. Without a time the notice is for immediate delivery.
ProactiveNotification notice(const QString &id, std::optional<QDateTime> at)
{
    ProactiveNotification n;
    n.identifier = id;
    n.title = QStringLiteral("今日简报");
    n.body = QStringLiteral("早上好");
    n.prompt = QStringLiteral("看看我今天的简报");
    n.inboxId = 7;
    n.at = at;
    return n;
}

} // namespace

class NoticeCenterTest : public OndravaTest
{
protected:
    std::unique_ptr<NoticeCenter> open()
    {
        // The delivery function answers with nothing on success and with a text on refusal, and
        // add() hands that text on. So EXPECT_FALSE on add() means the notice was accepted.
        auto center = std::make_unique<NoticeCenter>(env.path(QStringLiteral("notifications.json")),
                                                     [this](const ProactiveNotification &n) -> std::optional<QString> {
                                                         if (refuse)
                                                             return QStringLiteral("没有通知服务");
                                                         shown << n.identifier;
                                                         return std::nullopt;
                                                     });
        // The clock is replaced only after construction and reads the fixture's now each time. A
        // test can therefore move time forward by assigning now, without opening a new center.
        center->clock = [this] { return now; };
        return center;
    }

    QDateTime now = QDateTime(QDate(2026, 12, 15), QTime(8, 0));
    QStringList shown;
    bool refuse = false;
};

TEST_F(NoticeCenterTest, LaterRequestsWaitForTheirTimeAndSurviveARestart)
{
    auto center = open();
    const QDateTime nine = now.addSecs(3600);
    EXPECT_FALSE(center->add(notice(QStringLiteral("brief:2026-12-15"), nine)));
    // The same identifier replaces the pending request.
    EXPECT_FALSE(center->add(notice(QStringLiteral("brief:2026-12-15"), nine)));
    EXPECT_EQ(center->pending().size(), 1);
    // It is still 8:00 and the request is for 9:00, so checking again must show nothing.
    center->recheck();
    EXPECT_TRUE(shown.isEmpty());

    // The program was not running at 9:00: the request comes at the next start.
    center.reset();
    // Five seconds past nine the request is overdue. The old center is gone by now, so the new one
    // knows of it only through the file.
    now = nine.addSecs(5);
    center = open();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, QStringList{"brief:2026-12-15"});
    EXPECT_TRUE(center->pending().isEmpty());
    ASSERT_EQ(center->delivered().size(), 1);
    EXPECT_EQ(center->delivered()[0].inboxId, 7);
    EXPECT_EQ(center->delivered()[0].prompt, QStringLiteral("看看我今天的简报"));

    center.reset();
    center = open();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), 1); // delivered once only
    EXPECT_EQ(center->delivered().size(), 1);
}

// The reason for a refusal comes back from add() itself. The refused notice isn't listed as
// delivered, so the count stays at the one shown before.
TEST_F(NoticeCenterTest, ImmediateRequestsReportARefusal)
{
    auto center = open();
    EXPECT_FALSE(center->add(notice(QStringLiteral("care:2026-12-15"), std::nullopt)));
    EXPECT_EQ(shown, QStringList{"care:2026-12-15"});
    refuse = true;
    EXPECT_EQ(center->add(notice(QStringLiteral("care:2026-12-15:1"), std::nullopt)), QStringLiteral("没有通知服务"));
    EXPECT_EQ(center->delivered().size(), 1);
}

TEST_F(NoticeCenterTest, ScheduledKeysAndADamagedFile)
{
    auto center = open();
    EXPECT_TRUE(center->scheduledKeys().isEmpty());
    // Keys are kept in the application defaults in the order they were added, and adding one twice
    // leaves a single entry.
    center->addScheduledKey(QStringLiteral("brief:2026-12-15"));
    center->addScheduledKey(QStringLiteral("brief:2026-12-15"));
    center->addScheduledKey(QStringLiteral("care:2026-12-15"));
    EXPECT_EQ(appDefaults().stringList(QStringLiteral("scheduled_keys")),
              (QStringList{"brief:2026-12-15", "care:2026-12-15"}));
    center.reset();

    QFile file(env.path(QStringLiteral("notifications.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The entries lack an identifier, aren't an object, or have a time that isn't a number, and
    // "delivered" is an object where a list belongs. The center is closed before this write, so it
    // can't save over the file.
    file.write(R"({"pending":[{"title":"no id","at":1}, 5, {"identifier":"ok","at":"soon"}],"delivered":{}})");
    file.close();
    center = open();
    QCoreApplication::processEvents();
    // Only the readable entry is kept; without a time it is delivered at once.
    EXPECT_EQ(shown, QStringList{"ok"});
}

namespace {
// A notification service that takes the call and never answers, or that is not there.
class SilentNotifier : public DesktopNotifier
{
public:
    // False means that no service took the notice, and done is then dropped uncalled. Otherwise
    // done is stored, so the test can answer later or not at all.
    bool show(const Notice &notice, Done done) override
    {
        if (!present)
            return false;
        titles << notice.title;
        pending.push_back(std::move(done));
        return true;
    }
    bool isRunning() override { return present; }

    bool present = true;
    QStringList titles;
    std::vector<Done> pending;
};
} // namespace

TEST_F(NoticeCenterTest, AServiceThatNeverAnswersDoesNotHoldTheCaller)
{
    // Shared ownership lets the test read the titles and call the stored answers while the center
    // delivers through the same notifier.
    auto notifier = std::make_shared<SilentNotifier>();
    NoticeCenter center(env.path(QStringLiteral("notifications.json")), NoticeCenter::deliverThrough(notifier));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(center.add(notice(QStringLiteral("care:2026-12-15"), std::nullopt)));
    // An add that waited for an answer would hang here, as none comes. The limit of half a second
    // shows that it returns without one.
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(notifier->titles, QStringList{"今日简报"});
    // The notice counts as delivered as soon as the service takes it, before any answer.
    EXPECT_EQ(center.delivered().size(), 1);
    // A late refusal loses only that notice.
    notifier->pending.front()(QStringLiteral("timed out"));

    // With the service absent the refusal is known at once, so add() reports it and the delivered
    // list doesn't grow.
    notifier->present = false;
    EXPECT_TRUE(center.add(notice(QStringLiteral("care:2026-12-15:1"), std::nullopt)));
    EXPECT_EQ(center.delivered().size(), 1);
}
